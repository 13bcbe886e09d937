// Recovery of what an interrupted bank replacement leaves behind, run before each scan.
#include "PresetBrowser.h"

#include "../core/FolderListing.h"
#include "PresetPathRules.h"

#include <cstdio>

namespace torvel
{
namespace
{
constexpr const char* backupSuffix = ".backup";
} // namespace

void PresetBrowser::restoreLeftBackups()
{
    // An interrupted bank replacement leaves the old bank as ".torvel-<bank>.backup" beside the
    // root's banks. When no bank of that name came back, the backup goes back in its place; when
    // one did (or the name cannot be a bank), the backup is left alone and reported once. A plain
    // rename: unlike a move that deletes its target first, it cannot replace a bank holding anything.
    for (const auto& root : roots)
    {
        if (root.isBank || ! root.editable || ! root.folder.isDirectory())
            continue;

        const auto backupPattern = juce::String (PresetPathRules::workingPrefix) + "*" + backupSuffix;
        for (const auto& entry : FolderListing (root.folder).getEntries())
        {
            if (! entry.isFolder || entry.isLink || ! entry.name.matchesWildcard (backupPattern, true))
                continue;

            const auto& backup = entry.file;
            const auto& fileName = entry.name;
            const auto bankName = fileName.substring (juce::String (PresetPathRules::workingPrefix).length(), fileName.length() - juce::String (backupSuffix).length());
            const auto bankFolder = root.folder.getChildFile (bankName);
            if (PresetPathRules::isSinglePathComponent (bankName) && PresetPathRules::isDirectChildOf (bankFolder, root.folder) && ! PresetPathRules::somethingExistsAt (bankFolder) && std::rename (backup.getFullPathName().toRawUTF8(), bankFolder.getFullPathName().toRawUTF8()) == 0)
                continue;

            if (! reportedBackups.contains (backup.getFullPathName()))
            {
                reportedBackups.add (backup.getFullPathName());
                showMessage ("A backup of bank \"" + bankName + "\" was kept at " + backup.getFullPathName());
            }
        }
    }
}
} // namespace torvel
