#include "PresetPathRules.h"

#include "../core/XmlStructureCheck.h"

#include <cstring>
#include <filesystem>

#include <dirent.h>

namespace torvel
{
namespace
{
/** The path with every link resolved, or empty when it cannot be resolved. */
juce::String resolvedPath (const juce::File& file)
{
    std::error_code error;
    const auto real = std::filesystem::canonical (file.getFullPathName().toStdString(), error);
    return error ? juce::String() : juce::String (real.string());
}

bool pathLiesBelow (const juce::String& path, const juce::String& folderPath)
{
    return folderPath.isNotEmpty() && path.startsWith (folderPath + "/") && path.length() > folderPath.length() + 1;
}
} // namespace

bool PresetPathRules::isSinglePathComponent (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    if (name.containsChar ('/') || name.startsWithChar ('~'))
        return false;
    return ! isWorkingName (name);
}

bool PresetPathRules::isSinglePathComponent (const void* utf8, std::size_t numBytes)
{
    // No file system takes a name component above 255 bytes; 1024 leaves room and keeps the
    // length far inside an int.
    constexpr std::size_t maxNameBytes = 1024;
    if (utf8 == nullptr || numBytes == 0 || numBytes > maxNameBytes || std::memchr (utf8, 0, numBytes) != nullptr)
        return false;
    const auto* text = static_cast<const char*> (utf8);
    if (! isStrictUtf8 (text, numBytes))
        return false;
    return isSinglePathComponent (juce::String::fromUTF8 (text, static_cast<int> (numBytes)));
}

bool PresetPathRules::isWorkingName (const juce::String& name)
{
    return name.startsWith (workingPrefix);
}

bool PresetPathRules::isDirectChildOf (const juce::File& child, const juce::File& parent)
{
    const auto parentPath = parent.getFullPathName();
    const auto childPath = child.getFullPathName();
    if (parentPath.isEmpty() || ! childPath.startsWith (parentPath + "/"))
        return false;
    return isSinglePathComponent (childPath.substring (parentPath.length() + 1));
}

bool PresetPathRules::liesInside (const juce::File& file, const juce::File& folder)
{
    const auto folderPath = folder.getFullPathName();
    if (! pathLiesBelow (file.getFullPathName(), folderPath))
        return false;

    // The file itself may not exist yet (or may be a link that a rename replaces); its folder
    // must, and must resolve to a place inside the resolved library folder.
    const auto realFolder = resolvedPath (folder);
    const auto realParent = resolvedPath (file.getParentDirectory());
    if (realFolder.isEmpty() || realParent.isEmpty())
        return false;
    return realParent == realFolder || pathLiesBelow (realParent, realFolder);
}

int PresetPathRules::countNamesThatAreNotUtf8 (const juce::File& folder)
{
    DIR* const listing = ::opendir (folder.getFullPathName().toRawUTF8());
    if (listing == nullptr)
        return 0;

    int count = 0;
    while (const auto* entry = ::readdir (listing))
        count += isStrictUtf8 (entry->d_name, std::strlen (entry->d_name)) ? 0 : 1;
    ::closedir (listing);
    return count;
}

bool PresetPathRules::isListableEntry (const juce::File& folder, const juce::File& entry)
{
    // The paths' own bytes, never their characters.
    const auto path = entry.getFullPathName().toStdString();
    const auto prefix = folder.getFullPathName().toStdString() + "/";
    if (path.size() <= prefix.size() || path.compare (0, prefix.size(), prefix) != 0)
        return false;
    const auto* name = path.data() + prefix.size();
    const auto nameBytes = path.size() - prefix.size();
    return std::memchr (name, '/', nameBytes) == nullptr && isStrictUtf8 (name, nameBytes) && somethingExistsAt (entry);
}

bool PresetPathRules::somethingExistsAt (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::symlink_status (file.getFullPathName().toStdString(), error).type() != std::filesystem::file_type::not_found && ! error;
}

juce::File PresetPathRules::temporarySiblingFile (const juce::File& file, const juce::String& suffix)
{
    auto candidate = file.getSiblingFile (juce::String (workingPrefix) + file.getFileName() + suffix);
    if (! somethingExistsAt (candidate))
        return candidate;

    // getNonexistentSibling tests with exists(), which misses a dangling link: go on numbering
    // by hand from where it stops.
    const auto stem = candidate.getFileNameWithoutExtension();
    const auto extension = candidate.getFileExtension();
    const auto separator = (stem.isNotEmpty() && juce::CharacterFunctions::isDigit (stem.getLastCharacter())) ? "_" : "";
    for (int number = 2;; ++number)
    {
        candidate = file.getSiblingFile (stem + separator + juce::String (number) + extension);
        if (! somethingExistsAt (candidate))
            return candidate;
    }
}
} // namespace torvel
