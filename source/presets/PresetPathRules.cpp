#include "PresetPathRules.h"

#include "../core/DiskPaths.h"
#include "../core/OutsideText.h"

#include <filesystem>

namespace torvel
{
namespace
{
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
    if (utf8 == nullptr || numBytes == 0 || numBytes > maxNameBytes)
        return false;
    const auto name = OutsideText::fromUtf8 (static_cast<const char*> (utf8), numBytes);
    return name.has_value() && isSinglePathComponent (*name);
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
    const auto realFolder = DiskPaths::resolved (folder);
    const auto realParent = DiskPaths::resolved (file.getParentDirectory());
    if (realFolder.isEmpty() || realParent.isEmpty())
        return false;
    return realParent == realFolder || pathLiesBelow (realParent, realFolder);
}

bool PresetPathRules::somethingExistsAt (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::symlink_status (file.getFullPathName().toStdString(), error).type() != std::filesystem::file_type::not_found && ! error;
}

juce::String PresetPathRules::shortenedName (const juce::String& name, int maxBytes)
{
    if (static_cast<int> (name.getNumBytesAsUTF8()) <= maxBytes)
        return name;

    constexpr int maxExtensionLength = 12;
    const int dot = name.lastIndexOfChar ('.');
    const bool keepsExtension = dot > 0 && name.length() - dot <= maxExtensionLength;
    const auto extension = keepsExtension ? name.substring (dot) : juce::String();
    const auto stemBytes = static_cast<std::size_t> (juce::jmax (0, maxBytes - static_cast<int> (extension.getNumBytesAsUTF8())));
    // Whole characters only: the count is of UTF-8 bytes, the cut of characters.
    int stemLength = 0;
    std::size_t bytes = 0;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++stemLength)
    {
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (p.getAndAdvance());
        if (bytes > stemBytes)
            break;
    }
    auto stem = name.substring (0, keepsExtension ? juce::jmin (stemLength, dot) : stemLength);
    while (stem.endsWithChar (' ') || stem.endsWithChar ('.'))
        stem = stem.dropLastCharacters (1);
    return stem + extension;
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
