// Changes to single presets at the user's request: the applied inline edits (rename, tags,
// author), deleting, moving through the "Move To..." menu and showing a preset in the file manager.
#include "PresetBrowser.h"

#include "../controls/DesktopServices.h"
#include "../controls/Dialogs.h"
#include "NoReplaceMove.h"
#include "PresetFavouritesFile.h"
#include "PresetPathRules.h"

#include <filesystem>

namespace torvel
{
namespace
{
// Added to a location's position in moveTargets to form its menu id. It has to stay above 0, the
// result a popup menu gives when it is dismissed without a choice.
constexpr int firstMoveTargetId = 2000;
constexpr int maximumNameLength = 128;

/** The typed name as a preset name: trimmed, without the characters no preset name holds, at most
    128 characters. */
juce::String cleanPresetName (const juce::String& text)
{
    // Trimmed a second time because removing characters or cutting at the limit can leave a space
    // at the end: "Pad ?" becomes "Pad " and then "Pad".
    return text.trim().removeCharacters ("\"@,;:<>*^|?\\/").substring (0, maximumNameLength).trim();
}

/** The file name a cleaned name gives: what follows its last dot makes way for extension. */
juce::String presetFileName (const juce::String& cleanedName, const juce::String& extension)
{
    // "Bass.old" with ".qmp" gives "Bass.qmp"; a name without a dot is kept whole.
    const int lastDot = cleanedName.lastIndexOfChar ('.');
    return (lastDot >= 0 ? cleanedName.substring (0, lastDot) : cleanedName) + extension;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    // Asks the disk whether both paths lead to one file, so two spellings that differ in case
    // count as the same where the disk ignores case. The error code keeps a missing file from
    // throwing; the answer is then false.
    std::error_code error;
    return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error) && ! error;
}
} // namespace

// Deleting, moving and showing a preset call this before they look up the selection: a rename
// applied afterwards would leave them with a path that no longer exists.
void PresetBrowser::finishPendingEdits()
{
    commitInlineEdit (true);
    commitLocationEdit (false);
}

void PresetBrowser::applyInlineEdit (int entryIndex, int kind, const juce::String& text)
{
    if (! juce::isPositiveAndBelow (entryIndex, presetEntries.size()))
        return;
    auto& entry = presetEntries.getReference (entryIndex);
    if (! entry.editable)
    {
        showMessage ("Factory presets cannot be edited");
        return;
    }

    if (kind == nameColumn)
    {
        // A name lives in the file's name, not in its metadata, so it takes its own path and
        // returns before the metadata is written.
        const auto result = renamePreset (entryIndex, text);
        if (result.failed())
            showMessage (result.getErrorMessage());
        return;
    }

    if (kind == tagsColumn)
        entry.tags = text.trim();
    else if (kind == authorColumn)
        entry.author = text.trim();
    else
        return;
    // Shows a failure and puts back what the file holds.
    writeEntryMetadata (entryIndex);
}

// Checks first, then moves the file, then brings the entry, current preset, favourites and stamps
// over to the new path. The entry is not touched until the move has succeeded, so a failure leaves
// it naming the old file.
juce::Result PresetBrowser::renamePreset (int entryIndex, const juce::String& newName)
{
    if (! juce::isPositiveAndBelow (entryIndex, presetEntries.size()))
        return juce::Result::fail ("Preset file does not exist");
    auto& entry = presetEntries.getReference (entryIndex);
    if (! entry.editable)
        return juce::Result::fail ("Factory presets cannot be renamed");

    // A typed "/" would be cleaned away and join two names into one: refused, not repaired.
    if (newName.containsChar ('/') || newName.containsChar (0))
        return juce::Result::fail ("Preset name is not valid");
    const auto cleaned = cleanPresetName (newName);
    if (cleaned.isEmpty())
        return juce::Result::fail ("Preset name cannot be empty");
    // An unchanged name counts as success without any work on disk.
    if (cleaned == entry.name)
        return juce::Result::ok();

    const auto oldFile = entry.file;
    const auto folder = oldFile.getParentDirectory();
    // One literal file name in the preset's own folder: never "..", a hidden or working name or a
    // name that leads anywhere else.
    if (! PresetPathRules::isSinglePathComponent (cleaned) || cleaned.startsWithChar ('.'))
        return juce::Result::fail ("Preset name is not valid");
    // The extension comes from the old file, so a typed one cannot change the file's type.
    const auto fileName = presetFileName (cleaned, oldFile.getFileExtension());
    if (fileName == oldFile.getFileExtension())
        return juce::Result::fail ("Preset name cannot be empty");
    // Checked again because this is not the text that passed above: the part after a dot is gone
    // and the extension has been added.
    if (! PresetPathRules::isSinglePathComponent (fileName))
        return juce::Result::fail ("Preset name is not valid");
    const auto target = folder.getChildFile (fileName);
    if (! PresetPathRules::isDirectChildOf (target, folder) || ! liesInLibrary (target) || ! liesInLibrary (oldFile))
        return juce::Result::fail ("Preset is not in the preset library");
    if (! oldFile.existsAsFile())
        return juce::Result::fail ("Preset file does not exist");

    // On a case-sensitive disk "Organ" next to "organ" is another preset, which must survive.
    const bool caseOnly = target.getFullPathName().equalsIgnoreCase (oldFile.getFullPathName());
    // Renaming "organ" to "Organ" on a disk that ignores case finds something at the target, but
    // it is the preset itself and no obstacle.
    const bool targetIsAnother = PresetPathRules::somethingExistsAt (target) && ! isSameFile (target, oldFile);
    if (targetIsAnother)
        return juce::Result::fail ("A preset with this name already exists");

    // Taken while the preset is still at its old path. A key counts as a favourite when either the
    // list in memory or the favourites file holds it.
    const auto oldKey = entry.key.isNotEmpty() ? entry.key : favouriteKey (oldFile);
    const bool wasFavourite = favourites.contains (oldKey) || PresetFavouritesFile::read (getFavouritesFile()).contains (oldKey);
    const bool wasCurrent = currentPresetFile == oldFile.getFullPathName();

    if (caseOnly)
    {
        // Where the disk ignores case, the new spelling already leads to this very file, and a
        // move that never replaces could be refused there. Going through a working name frees the
        // spelling first.
        const auto intermediate = PresetPathRules::temporarySiblingFile (oldFile, ".renaming");
        if (NoReplaceMove::move (oldFile, intermediate) != NoReplaceMove::Outcome::moved)
            return juce::Result::fail ("Could not rename preset");
        const auto outcome = NoReplaceMove::move (intermediate, target);
        if (outcome != NoReplaceMove::Outcome::moved)
        {
            // Tries to give the preset its old name back, which is the one the entry still holds.
            NoReplaceMove::move (intermediate, oldFile);
            return juce::Result::fail (outcome == NoReplaceMove::Outcome::targetExists ? "A preset with this name already exists" : "Could not rename preset");
        }
    }
    else
    {
        // The move itself also refuses an existing target, which covers a file that appeared after
        // the check above.
        const auto outcome = NoReplaceMove::move (oldFile, target);
        if (outcome == NoReplaceMove::Outcome::targetExists)
            return juce::Result::fail ("A preset with this name already exists");
        if (outcome != NoReplaceMove::Outcome::moved)
            return juce::Result::fail ("Could not rename preset");
    }

    const auto newKey = favouriteKey (target);
    // The shown name is read back from the file, so it is what the disk holds: typing "Bass.old"
    // shows "Bass".
    entry.file = target;
    entry.name = target.getFileNameWithoutExtension();
    entry.key = newKey;

    if (wasCurrent)
        setCurrentPresetFile (target);
    if (wasFavourite)
    {
        removeFavourite (oldKey);
        addFavourite (newKey);
        saveFavourites();
    }

    // The preset's stamp follows it to the new key and is refreshed from the renamed file. A
    // changed key can break the order that compareFileStamps defines, hence the new sort. Before a
    // complete scan the stamps are left alone.
    if (hasCompleteScan)
    {
        for (auto& stamp : lastStamps)
            if (stamp.key == "preset:" + oldKey)
                stamp.key = "preset:" + newKey;
        refreshStampsAfterWrite (target);
        if (lastStamps.size() >= 2)
            std::sort (lastStamps.begin(), lastStamps.end(), compareFileStamps);
    }

    refreshLists();
    // Comes last, so whoever is told finds the entry, favourites and lists already up to date.
    if (wasCurrent)
        notifyCurrentPresetChanged();
    return juce::Result::ok();
}

void PresetBrowser::notifyCurrentPresetChanged()
{
    callPresetLoaded();
}

// A selected visible row wins. Without one, the current preset is looked up by its path among all
// entries, so it is found even when the visible list does not show it. The result indexes
// presetEntries, not the rows; -1 means neither was found.
int PresetBrowser::selectedPresetEntryIndex() const
{
    if (juce::isPositiveAndBelow (selectedPresetRow, visiblePresets.size()))
        return entryIndexOfRow (selectedPresetRow);
    if (currentPresetFile.isNotEmpty())
        for (int i = 0; i < presetEntries.size(); ++i)
            if (presetEntries.getReference (i).file.getFullPathName() == currentPresetFile)
                return i;
    return -1;
}

void PresetBrowser::deleteSelectedPreset()
{
    finishPendingEdits();
    const int index = selectedPresetEntryIndex();
    if (index < 0)
    {
        showMessage ("Select a preset first");
        return;
    }
    const auto& entry = presetEntries.getReference (index);
    if (! entry.editable)
    {
        showMessage ("Factory presets cannot be deleted");
        return;
    }

    // Copied because the answer comes later, when a reload may have changed the entries and made
    // the index and the reference stale.
    const auto file = entry.file;
    Dialogs::confirm (*this, "Delete Preset", "Delete preset \"" + file.getFileNameWithoutExtension() + "\"?", [this, file] {
        const auto result = deletePresetFile (file);
        if (result.failed())
            showMessage (result.getErrorMessage());
    });
}

// Works from the path alone and repeats the checks, since the file or the roots may have changed
// while the question was open.
juce::Result PresetBrowser::deletePresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("Preset file does not exist");
    const int rootIndex = findRootForPath (file.getFullPathName());
    // A path under no known root gives a negative index and passes here; the library check below
    // decides about it.
    if (rootIndex >= 0 && ! roots.getReference (rootIndex).editable)
        return juce::Result::fail ("Factory presets cannot be deleted");
    if (! liesInLibrary (file) || PresetPathRules::isWorkingName (file.getFileName()))
        return juce::Result::fail ("Preset is not in the preset library");

    // Worked out before deletion, while the file still exists; the favourite itself is dropped
    // once the deletion has succeeded.
    const auto key = favouriteKey (file);
    const bool wasFavourite = favourites.contains (key) || PresetFavouritesFile::read (getFavouritesFile()).contains (key);
    if (! file.deleteFile())
        return juce::Result::fail ("Could not delete preset");

    if (currentPresetFile == file.getFullPathName())
        setCurrentPresetFile ({});
    if (wasFavourite)
    {
        removeFavourite (key);
        saveFavourites();
    }
    reloadLibrary();
    return juce::Result::ok();
}

// Fills moveTargets alongside the menu, and an item's id is tied to its position there. The list
// must therefore stay as it is until the choice has been handled; building the menu again
// renumbers the targets.
juce::PopupMenu PresetBrowser::buildMoveToMenu()
{
    moveTargets.clear();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("Move To...");

    auto addTarget = [this] (juce::PopupMenu& into, const juce::String& text, const PresetLocation& location) {
        // A location that could not be resolved gets neither an item nor a place in the list, so
        // the two stay in step.
        if (location.bank.isEmpty() || location.folder == juce::File())
            return;
        moveTargets.add (location);
        // The location was just added, so its position is the size less one: the third target gets
        // 2000 + 3 - 1 = 2002.
        into.addItem (firstMoveTargetId + moveTargets.size() - 1, text, true, false);
    };

    for (const auto& row : bankRows)
    {
        const auto& bank = row.name;
        if (bank == allPresetsName || bank == favouritesName || ! isEditableBank (bank))
            continue;

        // Collected from two sources: the folder entries bring categories that hold no presets,
        // the preset entries bring those not listed as folders. A category found in both appears
        // once.
        juce::StringArray categories;
        for (const auto& folder : folderEntries)
            if (folder.bank == bank && folder.hasCategory && folder.category.isNotEmpty())
                categories.addIfNotAlreadyThere (folder.category);
        for (const auto& entry : presetEntries)
            if (entry.bank == bank && entry.category.isNotEmpty() && entry.category != allPresetsName)
                categories.addIfNotAlreadyThere (entry.category);
        // Natural order puts "Pad 2" before "Pad 10".
        categories.sortNatural();

        // With nothing to choose inside it, the bank is a plain item leading to the same location
        // that "No Category" has in a submenu.
        if (categories.isEmpty())
        {
            addTarget (menu, bank, resolveLocation (bank, {}));
            continue;
        }
        juce::PopupMenu submenu;
        addTarget (submenu, "No Category", resolveLocation (bank, {}));
        submenu.addSeparator();
        for (const auto& category : categories)
            addTarget (submenu, category, resolveLocation (bank, category));
        menu.addSubMenu (bank, submenu, true);
    }
    return menu;
}

void PresetBrowser::showAssignCategoryMenu()
{
    finishPendingEdits();
    const int index = selectedPresetEntryIndex();
    if (index < 0)
    {
        showMessage ("Select a preset first");
        return;
    }
    if (! presetEntries.getReference (index).editable)
    {
        showMessage ("Factory presets cannot be moved");
        return;
    }

    // The path is kept instead of the index, which may point to another preset by the time the
    // menu answers.
    const auto file = presetEntries.getReference (index).file;
    auto menu = buildMoveToMenu();
    if (moveTargets.isEmpty())
    {
        showMessage ("No editable preset locations");
        return;
    }

    constexpr int minimumMenuWidth = 150;
    constexpr int itemHeight = 24;
    // The menu answers after this method has returned, and the browser may be gone by then; the
    // pointer is null in that case.
    juce::Component::SafePointer<PresetBrowser> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&assignCategoryButton).withMinimumWidth (minimumMenuWidth).withStandardItemHeight (itemHeight),
                        [self, file] (int result) {
                            if (self == nullptr || result == 0)
                                return;
                            const auto outcome = self->movePreset (file, result);
                            if (outcome.failed())
                                self->showMessage (outcome.getErrorMessage());
                        });
}

juce::Result PresetBrowser::movePreset (const juce::File& file, int menuResult)
{
    // Undoes the numbering of buildMoveToMenu: 2002 gives index 2. A result outside the list moves
    // nothing and is no error.
    const int index = menuResult - firstMoveTargetId;
    if (! juce::isPositiveAndBelow (index, moveTargets.size()))
        return juce::Result::ok();
    if (! file.existsAsFile())
        return juce::Result::fail ("Preset file does not exist");
    const int rootIndex = findRootForPath (file.getFullPathName());
    if (rootIndex >= 0 && ! roots.getReference (rootIndex).editable)
        return juce::Result::fail ("Factory presets cannot be moved");
    if (! liesInLibrary (file))
        return juce::Result::fail ("Preset is not in the preset library");

    const auto location = moveTargets[index];
    if (location.bank.isEmpty() || location.folder == juce::File())
        return juce::Result::fail ("Preset location is not valid");
    if (location.bank == allPresetsName || location.bank == favouritesName)
        return juce::Result::fail ("Preset location cannot be edited");
    // The folder is checked on disk as it is now: a link put in its place cannot lead outside.
    if (! liesInLibrary (location.folder))
        return juce::Result::fail ("Preset location is not valid");
    // The folder may not exist yet, for instance when it was removed after the menu was built. It
    // is created after the library check, so no folder is made outside.
    if (! location.folder.isDirectory() && ! location.folder.createDirectory())
        return juce::Result::fail ("Could not create preset location");

    const auto destination = location.folder.getChildFile (file.getFileName());
    if (! liesInLibrary (destination))
        return juce::Result::fail ("Preset location is not valid");
    // Has to precede the check for an existing file, or a preset moved to where it already is
    // would be reported as its own duplicate.
    if (destination == file)
        return juce::Result::ok();
    if (PresetPathRules::somethingExistsAt (destination))
        return juce::Result::fail ("A preset with this name already exists");

    // Read before the move, as in a rename, because the key belongs to the old path.
    const auto oldKey = favouriteKey (file);
    const bool wasFavourite = favourites.contains (oldKey) || PresetFavouritesFile::read (getFavouritesFile()).contains (oldKey);
    const auto outcome = NoReplaceMove::move (file, destination);
    if (outcome == NoReplaceMove::Outcome::targetExists)
        return juce::Result::fail ("A preset with this name already exists");
    if (outcome != NoReplaceMove::Outcome::moved)
        return juce::Result::fail ("Could not move preset");

    if (currentPresetFile == file.getFullPathName())
        setCurrentPresetFile (destination);
    if (wasFavourite)
    {
        removeFavourite (oldKey);
        addFavourite (favouriteKey (destination));
        saveFavourites();
    }
    // Bank and category change with the folder, so the library is read again, whereas a rename
    // updates its entry in place.
    reloadLibrary();
    return juce::Result::ok();
}

void PresetBrowser::showSelectedPresetInFolder()
{
    finishPendingEdits();
    const int index = selectedPresetEntryIndex();
    // An entry whose file has vanished from disk is treated like no selection.
    if (index < 0 || ! presetEntries.getReference (index).file.existsAsFile())
    {
        showMessage ("Select a preset first");
        return;
    }
    // Started with an argument list: whatever the folder is called, it is only ever a path.
    DesktopServices::current().openFolder (presetEntries.getReference (index).file.getParentDirectory());
}
} // namespace torvel
