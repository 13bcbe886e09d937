/*
 * Turns a folder tree into nested menus by recursion: addFolderContents opens a top folder,
 * addSubfolders descends into each child folder, and addPresetFiles then numbers the files found
 * there. They share openFolders, the real paths from the top folder down to the current one, and
 * the counters entriesLeft and nextId, which run on across top folders. Pass the same file list,
 * empty at first, to every call, or item ids stop matching its entries.
 */
#include "PresetFolderWalk.h"

#include "../core/DiskPaths.h"
#include "../core/FolderListing.h"

#include <algorithm>
#include <filesystem>

namespace torvel
{
namespace
{
const juce::String presetPattern = "*.qmp";

/** The folder's real path (links resolved), or empty when it cannot be resolved. */
std::string realPathOf (const juce::File& folder)
{
    std::error_code error;
    const auto real = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    return error ? std::string() : real.string();
}

/** folder's subfolders (wantFolders) or other entries whose names match pattern, letter case
    ignored; links count as what they point at. A name that is not UTF-8 is left out. */
juce::Array<juce::File> sortedChildren (const juce::File& folder, bool wantFolders, const juce::String& pattern)
{
    juce::Array<juce::File> children;
    for (const auto& entry : FolderListing (folder).getEntries())
        if (entry.isFolder == wantFolders && entry.name.matchesWildcard (pattern, true))
            children.add (entry.file);
    std::sort (children.begin(), children.end(), PresetFolderWalk::comesBefore);
    return children;
}
} // namespace

PresetFolderWalk::PresetFolderWalk (int maxEntries)
    : entriesLeft (maxEntries)
{
}

bool PresetFolderWalk::comesBefore (const juce::File& a, const juce::File& b)
{
    // "Bass 2.qmp" comes before "Bass 10.qmp", since runs of digits compare as numbers.
    return a.getFileName().compareNatural (b.getFileName(), false) < 0;
}

bool PresetFolderWalk::takeEntry()
{
    if (entriesLeft <= 0)
        return false;
    --entriesLeft;
    return true;
}

void PresetFolderWalk::addFolderContents (const juce::File& folder, juce::PopupMenu& menu, juce::StringArray& files)
{
    const auto realPath = realPathOf (folder);
    if (realPath.empty())
        return;

    // Erased again once the folder is done, so the set holds only the current branch: a folder
    // reached through two separate branches is listed in both.
    openFolders.insert (realPath);
    addSubfolders (folder, menu, files);
    addPresetFiles (folder, menu, files);
    openFolders.erase (realPath);
}

bool PresetFolderWalk::holdsPresets (const juce::File& folder) const
{
    // Looks one level down only: a folder whose presets all lie in deeper subfolders is hidden
    // together with them.
    const auto entries = FolderListing (folder).getEntries();
    return std::any_of (entries.begin(), entries.end(), [] (const auto& entry) { return entry.name.matchesWildcard (presetPattern, true); });
}

void PresetFolderWalk::addSubfolders (const juce::File& folder, juce::PopupMenu& menu, juce::StringArray& files)
{
    for (auto subfolder : sortedChildren (folder, true, "*"))
    {
        // Resolved before the checks, so the excluded names and the submenu's title go by the
        // target's name, while the sort order came from the link's.
        subfolder = DiskPaths::linkTarget (subfolder);

        if (! subfolder.isDirectory() || excludedFolderNames.contains (subfolder.getFileName()))
            continue;
        if (hideFoldersWithoutPresets && ! holdsPresets (subfolder))
            continue;

        // A folder the walk is already inside (reached again through a link) would never end.
        const auto realPath = realPathOf (subfolder);
        // takeEntry comes last because it spends an entry; a folder skipped for another reason
        // costs nothing.
        if (realPath.empty() || openFolders.count (realPath) > 0 || ! takeEntry())
            continue;

        juce::PopupMenu submenu;
        openFolders.insert (realPath);
        addSubfolders (subfolder, submenu, files);
        addPresetFiles (subfolder, submenu, files);
        openFolders.erase (realPath);
        // Added only once filled, as the menu takes its submenu by value.
        menu.addSubMenu (subfolder.getFileName(), submenu, true);
    }
}

void PresetFolderWalk::addPresetFiles (const juce::File& folder, juce::PopupMenu& menu, juce::StringArray& files)
{
    for (const auto& file : sortedChildren (folder, false, presetPattern))
    {
        if (! file.existsAsFile() || ! takeEntry())
            continue;

        // The id and the path advance together: with two files already listed, this one gets id 3
        // and entry 2.
        const int id = static_cast<int> (nextId++);
        menu.addItem (id, file.getFileNameWithoutExtension(), true, id == tickedItemId);
        files.add (file.getFullPathName());
    }
}
} // namespace torvel
