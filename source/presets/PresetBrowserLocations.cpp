// Adding banks and categories through the name field over the column title, and removing them
// with everything in them after one or two confirmations.
#include "PresetBrowser.h"

#include "../controls/Dialogs.h"
#include "../core/DiskPaths.h"
#include "../core/FolderListing.h"
#include "PresetFavouritesFile.h"
#include "PresetPathRules.h"

namespace torvel
{
namespace
{
// The values of locationEditMode while the name field is open; 0 means that no edit is under way.
constexpr int newBankMode = 1;
constexpr int newCategoryMode = 2;

/** Every preset file below folder with its favourite key; links are neither followed nor listed
    as folders to enter. */
juce::Array<juce::File> presetFilesBelow (const juce::File& folder)
{
    juce::Array<juce::File> files;
    for (const auto& entry : FolderListing::filesBelow (folder))
        if (entry.name.matchesWildcard ("*.qmp", false))
            files.add (entry.file);
    return files;
}
} // namespace

// Opens the shared name field over the bank column's title. Any edit still open is finished first,
// because the field and locationEditMode serve one edit at a time. The mode set here later tells
// commitLocationEdit what to create.
void PresetBrowser::beginNewBank()
{
    finishPendingEdits();
    locationEditMode = newBankMode;
    locationNameField.setText ({}, false);
    locationNameField.setPlaceholder ("New Bank", palette.placeholder());
    locationNameField.setTextToShowWhenEmpty ({}, juce::Colours::transparentBlack);
    const auto label = banksLabel.getBounds();
    const int bx = addBankButton.getX();
    // The field ends 4 pixels before the add button. In the normal layout that button stands 89
    // pixels into the column, so the field is 85 wide and covers the label exactly; the minimums
    // and maximums hold when the column is squeezed.
    locationNameField.setBounds (juce::jmin (label.getX(), bx - 4), label.getY() + 1, juce::jmax (0, bx - 4 - label.getX()), juce::jmax (0, label.getHeight() - 2));
    locationNameField.setVisible (true);
    locationNameField.toFront (true);
    locationNameField.grabKeyboardFocus();
    locationNameField.selectAll();
}

// Works like beginNewBank over the category title, but needs an editable bank to put the category
// in. That is tested before the mode is set, so a refusal opens no edit.
void PresetBrowser::beginNewCategory()
{
    finishPendingEdits();
    if (selectedBank.isEmpty() || ! isEditableBank (selectedBank))
    {
        showMessage ("Select an editable bank first");
        return;
    }
    locationEditMode = newCategoryMode;
    locationNameField.setText ({}, false);
    locationNameField.setPlaceholder ("New Category", palette.placeholder());
    locationNameField.setTextToShowWhenEmpty ({}, juce::Colours::transparentBlack);
    const auto label = categoriesLabel.getBounds();
    const int bx = addCategoryButton.getX();
    locationNameField.setBounds (juce::jmin (label.getX(), bx - 4), label.getY() + 1, juce::jmax (0, bx - 4 - label.getX()), juce::jmax (0, label.getHeight() - 2));
    locationNameField.setVisible (true);
    locationNameField.toFront (true);
    locationNameField.grabKeyboardFocus();
    locationNameField.selectAll();
}

// Closes the name field and, if apply is set, creates the bank or category typed into it. Blank
// text counts as cancelling. Without an open edit it does nothing, so it may be called at any
// time.
void PresetBrowser::commitLocationEdit (bool apply)
{
    if (locationEditMode == 0)
        return;
    const auto text = locationNameField.getText().trim();
    // The mode is reset before the field is hidden. Hiding takes the keyboard focus away, and a
    // second commit started by that would return at the test above instead of creating the
    // location twice.
    const int mode = std::exchange (locationEditMode, 0);
    locationNameField.setVisible (false);
    if (! apply || text.isEmpty())
        return;

    // The typed name becomes one folder name: "..", "a/b", "~x" or a hidden working name never
    // reach the disk.
    if (! PresetPathRules::isSinglePathComponent (text) || text.startsWithChar ('.'))
    {
        showMessage ("Preset location is not valid");
        return;
    }

    if (mode == newBankMode)
    {
        // The resolved bank name is selected below, not the typed text, because the two may differ
        // and the rows carry the resolved one.
        const auto location = resolveLocation (text, {});
        const auto result = createLocation (location, true, true);
        if (result.failed())
        {
            showMessage (result.getErrorMessage());
            return;
        }
        selectedBank = location.bank;
        selectedCategory.clear();
        // createLocation has reloaded the library already, but with the old selection; this shows
        // the new one.
        refreshLists();
        return;
    }

    // Asked again because the selected bank may have changed since the field was opened.
    if (selectedBank.isEmpty() || ! isEditableBank (selectedBank))
    {
        showMessage ("Select an editable bank first");
        return;
    }
    const auto location = resolveLocation (selectedBank, text);
    const auto result = createLocation (location, true, true);
    if (result.failed())
    {
        showMessage (result.getErrorMessage());
        return;
    }
    selectedCategory = location.category;
    refreshLists();
}

// Creates the folder of a bank or, if the location has a category, of that category. An existing
// folder is an error or a success depending on failIfExists, and neither case reloads the library.
// Nothing is added to folderEntries unless the folder was really created.
juce::Result PresetBrowser::createLocation (const PresetLocation& location, bool failIfExists, bool reload)
{
    if (location.bank.isEmpty() || location.folder == juce::File())
        return juce::Result::fail ("Preset location is not valid");
    if (location.bank == allPresetsName || location.bank == favouritesName)
        return juce::Result::fail ("Preset location cannot be edited");
    if (PresetPathRules::somethingExistsAt (location.folder))
        return failIfExists ? juce::Result::fail ("Preset location already exists") : juce::Result::ok();
    if (! liesInLibrary (location.folder) || PresetPathRules::isWorkingName (location.folder.getFileName()))
        return juce::Result::fail ("Preset location is not valid");
    // Missing parent folders are created as well.
    if (! location.folder.createDirectory())
        return juce::Result::fail ("Could not create preset location");

    // The picture knows the new folder at once, so that selecting it survives the rescan.
    FolderEntry entry;
    // rebuildBankRows and filterAndSortLists take rows from folderEntries too. Without this entry
    // a new, empty bank would have no row and its selection would be dropped at the next refresh.
    entry.folder = location.folder;
    entry.relativePath = relativePathInLocation (location.folder);
    entry.bank = location.bank;
    entry.category = location.category;
    entry.hasCategory = location.category.isNotEmpty();
    folderEntries.add (entry);
    if (reload)
        reloadLibrary();
    return juce::Result::ok();
}

void PresetBrowser::removeSelectedBank()
{
    finishPendingEdits();
    if (selectedBank.isEmpty() || ! isEditableBank (selectedBank))
    {
        showMessage ("Select an editable bank first");
        return;
    }
    confirmDeletePresetLocation (resolveLocation (selectedBank, {}), "Bank", selectedBank, false);
}

void PresetBrowser::removeSelectedCategory()
{
    finishPendingEdits();
    // Stays empty unless one of the cases below finds an editable category; the test after them
    // turns an empty location into the message.
    PresetLocation location;
    if (selectedCategory.isEmpty())
    {
    }
    else if (selectedBank.isNotEmpty() && isEditableBank (selectedBank))
    {
        location = resolveLocation (selectedBank, selectedCategory);
    }
    else if (selectedBank == allPresetsName)
    {
        // With all presets shown, one category name may stand for folders in several banks. It is
        // resolved only if exactly one editable folder matches: with "Bass" in two banks matches
        // is 2 and nothing is deleted. The pointer is read only when there was a single match.
        const FolderEntry* only = nullptr;
        int matches = 0;
        for (const auto& entry : folderEntries)
        {
            if (entry.hasCategory && entry.category == selectedCategory && entry.editable)
            {
                only = &entry;
                ++matches;
            }
        }
        if (matches == 1)
            location = resolveLocation (only->bank, only->category);
    }

    if (location.bank.isEmpty() || location.folder == juce::File())
    {
        showMessage ("Select an editable category first");
        return;
    }
    confirmDeletePresetLocation (location, "Category", selectedCategory, false);
}

// Tells whether the folder may be deleted as things are on disk now. It runs before the user is
// asked and again right before the deletion, and it changes nothing itself.
juce::Result PresetBrowser::checkDeletableLocation (const PresetLocation& location) const
{
    if (location.bank.isEmpty() || location.folder == juce::File())
        return juce::Result::fail ("Preset location is not valid");
    if (! location.folder.isDirectory() || location.folder.isSymbolicLink())
        return juce::Result::fail ("Preset location does not exist");
    // Only a folder the scan found under exactly this name is removed: a folder built from a
    // cleaned name ("Jazz#1" to "Jazz1") may be another bank.
    if (! location.foundByScan || ! liesInLibrary (location.folder))
        return juce::Result::fail ("Preset location is not valid");
    // A root folder itself is refused even if it is editable, and so is everything inside a root
    // that is not.
    for (const auto& root : roots)
        if (root.folder == location.folder || (! root.editable && PresetPathRules::liesInside (location.folder, root.folder)))
            return juce::Result::fail ("Preset location cannot be edited");
    return juce::Result::ok();
}

// Asks once for an empty folder and twice for one with contents. The first answer calls this
// method again with skipEmptyCheck set, which repeats the checks and the listing, so the second
// question fits what is in the folder by then.
void PresetBrowser::confirmDeletePresetLocation (const PresetLocation& location, const juce::String& kind, const juce::String& name, bool skipEmptyCheck)
{
    if (const auto check = checkDeletableLocation (location); check.failed())
    {
        showMessage (check.getErrorMessage());
        return;
    }

    const FolderListing listing (location.folder);
    // Names the listing had to leave out count as contents, so a folder holding nothing else is
    // not called empty.
    const auto entries = listing.getEntries().size() + static_cast<std::size_t> (listing.getNumNamesLeftOut());
    if (entries == 0 || skipEmptyCheck)
    {
        const auto message = juce::String (entries == 0 ? "Delete empty " : "Delete ") + kind.toLowerCase() + " \"" + name + "\"?";
        // The callback holds copies of location and kind, so it doesn't depend on the caller's
        // references, which may be gone when the user answers.
        Dialogs::confirm (*this, "Delete " + kind, message, [this, location, kind] {
            const auto result = deletePresetLocation (location, kind);
            if (result.failed())
                showMessage (result.getErrorMessage());
        });
        return;
    }

    Dialogs::confirm (*this, kind + " Not Empty", "This " + kind.toLowerCase() + " contains presets or folders. Delete it and all contents?", [this, location, kind, name] {
        confirmDeletePresetLocation (location, kind, name, true);
    });
}

// Deletes the folder with everything in it and then brings the favourites, the current preset and
// the lists into line with what is left on disk. After a partial deletion it still does so, but
// returns a failure and keeps the selection.
juce::Result PresetBrowser::deletePresetLocation (const PresetLocation& location, const juce::String& kind)
{
    // The disk is looked at again: the folder may have changed while the user was asked.
    if (const auto check = checkDeletableLocation (location); check.failed())
        return check;

    // The favourites are collected before the deletion, since the files can't be listed
    // afterwards. Keys found only in the favourites file count too, not just those in memory.
    const auto onDisk = PresetFavouritesFile::read (getFavouritesFile());
    juce::Array<juce::File> favouriteFiles;
    juce::StringArray favouriteKeys;
    for (const auto& file : presetFilesBelow (location.folder))
    {
        const auto key = favouriteKey (file);
        if (favourites.contains (key) || onDisk.contains (key))
        {
            favouriteFiles.add (file);
            favouriteKeys.add (key);
        }
    }

    // With the slash at the end "Lib/Jazz/" doesn't match a preset in "Lib/Jazz 2/". Both paths
    // use forward slashes for the comparison, and case is ignored.
    const auto folderPath = location.folder.getFullPathName().replaceCharacter ('\\', '/') + "/";
    const bool currentInside = currentPresetFile.isNotEmpty() && currentPresetFile.replaceCharacter ('\\', '/').startsWithIgnoreCase (folderPath);

    // The result is only kept here and reported after the cleanup, which is needed in either case.
    const bool deleted = DiskPaths::removeTree (location.folder);

    // Whatever went, its favourites go too, also when only part of the folder could be deleted.
    if (currentInside && ! juce::File (currentPresetFile).existsAsFile())
        setCurrentPresetFile ({});
    bool favouritesChanged = false;
    for (int i = 0; i < favouriteFiles.size(); ++i)
    {
        // Each file is looked up again, so presets that survived a partial deletion keep their
        // favourite.
        if (! PresetPathRules::somethingExistsAt (favouriteFiles.getReference (i)))
        {
            removeFavourite (favouriteKeys[i]);
            favouritesChanged = true;
        }
    }
    if (favouritesChanged)
        saveFavourites();
    reloadLibrary();

    if (! deleted)
        return juce::Result::fail ("Could not delete preset location");
    // An empty bank selection makes rebuildBankRows choose a new one: the current preset's bank,
    // the factory bank or all presets.
    if (kind == "Bank")
        selectedBank.clear();
    selectedCategory.clear();
    // The reload above ran with the old selection, so the lists are built once more.
    refreshLists();
    return juce::Result::ok();
}
} // namespace torvel
