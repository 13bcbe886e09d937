#include "OutsideEnvironment.h"

#include "DiskPaths.h"
#include "OutsideText.h"
#include "RegularFileReader.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

namespace torvel
{
namespace
{
// The user-dirs.dirs file holds a dozen short lines.
constexpr std::size_t maxUserDirsBytes = 64 * 1024;

/** The variable's value when it is an absolute path ("/" first, not blank). */
std::optional<juce::File> absoluteFolderIn (const char* name)
{
    const auto value = OutsideEnvironment::variable (name);
    if (! value.has_value() || value->trim().isEmpty() || ! DiskPaths::isAbsolute (*value))
        return std::nullopt;
    return juce::File (*value);
}

/** The folder the desktop's user-dirs.dirs file names for key ("XDG_DOCUMENTS_DIR"), with $HOME
    read from home; nothing when the file or the line is not there or not UTF-8. */
std::optional<juce::File> userDirectory (const char* key, const juce::File& home)
{
    const auto configHome = absoluteFolderIn ("XDG_CONFIG_HOME").value_or (home.getChildFile (".config"));
    const auto bytes = readRegularFile (configHome.getChildFile ("user-dirs.dirs"), maxUserDirsBytes);
    if (! bytes.has_value())
        return std::nullopt;
    const auto text = OutsideText::fromUtf8 (static_cast<const char*> (bytes->getData()), bytes->getSize());
    if (! text.has_value())
        return std::nullopt;

    // Lines of the form XDG_DOCUMENTS_DIR="$HOME/Documents".
    for (const auto& line : juce::StringArray::fromLines (*text))
    {
        const auto trimmed = line.trim();
        if (! trimmed.startsWith (juce::String (key) + "="))
            continue;
        const auto path = trimmed.fromFirstOccurrenceOf ("=", false, false).trim().unquoted().replace ("$HOME", home.getFullPathName());
        if (DiskPaths::isAbsolute (path))
            return juce::File (path);
    }
    return std::nullopt;
}
} // namespace

std::optional<juce::String> OutsideEnvironment::variable (const char* name)
{
    return OutsideText::fromUtf8 (std::getenv (name));
}

juce::File OutsideEnvironment::homeFolder()
{
    if (const auto home = absoluteFolderIn ("HOME"))
        return *home;

    if (const auto* entry = ::getpwuid (::getuid()); entry != nullptr)
        if (const auto folder = OutsideText::fromUtf8 (entry->pw_dir); folder.has_value() && DiskPaths::isAbsolute (*folder))
            return juce::File (*folder);

    return temporaryFolder();
}

juce::File OutsideEnvironment::dataHome()
{
    // XDG base directories must be absolute; a relative XDG_DATA_HOME is ignored.
    return absoluteFolderIn ("XDG_DATA_HOME").value_or (homeFolder().getChildFile (".local/share"));
}

juce::File OutsideEnvironment::temporaryFolder()
{
    return absoluteFolderIn ("TMPDIR").value_or (juce::File ("/tmp"));
}

juce::File OutsideEnvironment::documentsFolder()
{
    const auto home = homeFolder();
    if (const auto documents = userDirectory ("XDG_DOCUMENTS_DIR", home); documents.has_value() && documents->isDirectory())
        return *documents;
    const auto fallback = home.getChildFile ("Documents");
    return fallback.isDirectory() ? fallback : home;
}

bool OutsideEnvironment::isProgramPathText()
{
    std::vector<char> buffer (PATH_MAX);
    const auto numBytes = ::readlink ("/proc/self/exe", buffer.data(), buffer.size());
    if (numBytes >= 0)
        return static_cast<std::size_t> (numBytes) < buffer.size() && OutsideText::isText (buffer.data(), static_cast<std::size_t> (numBytes));

    // Without /proc, JUCE takes the file that holds its own code (dladdr) instead.
    Dl_info info {};
    return ::dladdr (reinterpret_cast<void*> (&OutsideEnvironment::isProgramPathText), &info) != 0 && OutsideText::isStrictUtf8 (info.dli_fname);
}
} // namespace torvel
