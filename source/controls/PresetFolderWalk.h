#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <string>

namespace torvel
{
/** Builds the preset box's menu from preset folders on disk: one submenu per folder (deeper
    folders first, then the folder's own presets), one item per "*.qmp" file, names in natural
    order ignoring case. Items are numbered 1, 2, 3 ... depth first; the file behind item n is
    entry n - 1 of the file list.

    The folders are outside input: a symbolic link to a folder stands for its target, a link back
    to a folder the walk is already inside is left out (no loop), vanished or unreadable folders
    add nothing, a file or folder whose name is not UTF-8 is left out (FolderListing: no text
    could name it), and the walk stops adding once it has made maxEntries entries (folders and
    presets together), so item numbers stay below any id the owner reserves above maxEntries. */
class PresetFolderWalk
{
public:
    /** The box's limit: its "Open presets folder" item has the id 99999. */
    static constexpr int defaultMaxEntries = 99998;

    explicit PresetFolderWalk (int maxEntries = defaultMaxEntries);

    /** Folder names (case-sensitive) left out at every level. */
    juce::StringArray excludedFolderNames;
    /** Leaves out folders without a direct child matching "*.qmp". */
    bool hideFoldersWithoutPresets = false;
    /** The item drawn ticked. */
    int tickedItemId = -1;

    /** Adds folder's subfolders, then its own presets, to the top level of menu; files receives
        the full path of each item added. Call once per top folder, in order. */
    void addFolderContents (const juce::File& folder, juce::PopupMenu& menu, juce::StringArray& files);

    /** The id the next item would get: one more than the items added so far. */
    int nextItemId() const noexcept { return static_cast<int> (nextId); }

    /** The preset-name order: natural comparison of the file names (extension included), case ignored. */
    static bool comesBefore (const juce::File& a, const juce::File& b);

private:
    void addSubfolders (const juce::File& folder, juce::PopupMenu& menu, juce::StringArray& files);
    void addPresetFiles (const juce::File& folder, juce::PopupMenu& menu, juce::StringArray& files);
    bool holdsPresets (const juce::File& folder) const;
    bool takeEntry();

    int entriesLeft;
    long nextId = 1;
    /** Real paths of the folders the walk is inside. */
    std::set<std::string> openFolders;
};
} // namespace torvel
