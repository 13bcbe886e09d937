// The save panel's bank and category boxes, filled from the folders on disk, and the names they
// give.
#include "PresetSaveWindow.h"

#include "../core/FolderListing.h"
#include "PresetBrowser.h"
#include "PresetPathRules.h"

namespace torvel
{
namespace
{
/** The names of folder's direct subfolders (links followed) in natural order ignoring case,
    without the library's working folders and without names that a save could not use. */
juce::StringArray subfolderNames (const juce::File& folder)
{
    juce::StringArray names;
    if (! folder.isDirectory())
        return names;
    juce::Array<juce::File> folders;
    for (const auto& entry : FolderListing (folder).getEntries())
        if (entry.isFolder)
            folders.add (entry.file);
    PresetBrowser::sortFilesByName (folders);
    for (const auto& child : folders)
    {
        const auto name = child.getFileName();
        if (PresetPathRules::isSinglePathComponent (name))
            names.add (name);
    }
    return names;
}
} // namespace

juce::File PresetSaveWindow::bankFolderFor (const juce::String& bank) const
{
    if (bank.equalsIgnoreCase (PresetBrowser::factoryBankName) && factoryFolder != juce::File())
        return factoryFolder;
    return presetRoot.getChildFile (bank);
}

void PresetSaveWindow::fillBankBox (const juce::String& selectedBank)
{
    const juce::StringArray fixedNames { "User", PresetBrowser::factoryBankName };
    juce::StringArray names (fixedNames);
    for (const auto& name : subfolderNames (presetRoot))
        if (! name.equalsIgnoreCase (PresetBrowser::factoryBankName) && ! fixedNames.contains (name, true) && ! names.contains (name))
            names.add (name);

    bankBox.clear (juce::dontSendNotification);
    newBankItemId = 1;
    bankBox.addItem ("New Bank...", newBankItemId);
    bankBox.addSeparator();
    for (int i = 0; i < names.size(); ++i)
        bankBox.addItem (names[i], userBankId + i);

    int selected = userBankId;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].equalsIgnoreCase (selectedBank))
            selected = userBankId + i;
    bankBox.setSelectedId (selected, juce::dontSendNotification);
}

void PresetSaveWindow::fillCategoryBox (const juce::String& bank, const juce::String& selectedCategory)
{
    juce::StringArray names;
    for (const auto& name : subfolderNames (bankFolderFor (bank)))
        if (! names.contains (name))
            names.add (name);
    // The current preset's category is offered even when its folder is gone.
    if (selectedCategory.isNotEmpty() && ! names.contains (selectedCategory) && PresetPathRules::isSinglePathComponent (selectedCategory))
        names.add (selectedCategory);

    categoryBox.clear (juce::dontSendNotification);
    categoryBox.addItem ("No Category", noCategoryId);
    newCategoryItemId = 2;
    categoryBox.addItem ("New Category...", newCategoryItemId);
    if (! names.isEmpty())
    {
        categoryBox.addSeparator();
        for (int i = 0; i < names.size(); ++i)
            categoryBox.addItem (names[i], firstCategoryNameId + i);
    }

    const int index = selectedCategory.isEmpty() ? -1 : names.indexOf (selectedCategory);
    categoryBox.setSelectedId (index < 0 ? noCategoryId : firstCategoryNameId + index, juce::dontSendNotification);
}

juce::String PresetSaveWindow::getBankName() const
{
    // An item of the box is a folder's own name (or a fixed one): a typed name is cleaned, a listed
    // one is taken as it is, so that "Jazz#1" on disk is never saved into as "Jazz1".
    if (newBankItemId != 0 && bankBox.getSelectedId() == newBankItemId)
        return cleanFolderName (newBankField.getText());
    return bankBox.getText();
}

juce::String PresetSaveWindow::getCategoryName() const
{
    const int id = categoryBox.getSelectedId();
    if (id == noCategoryId || id == 0)
        return {};
    if (id == newCategoryItemId)
        return cleanFolderName (newCategoryField.getText());
    return categoryBox.getText();
}

void PresetSaveWindow::updateSaveButton()
{
    const bool newCategoryChosen = newCategoryItemId != 0 && categoryBox.getSelectedId() == newCategoryItemId;
    saveButton.setEnabled (nameField.getText().trim().isNotEmpty() && getBankName().isNotEmpty() && (! newCategoryChosen || cleanFolderName (newCategoryField.getText()).isNotEmpty()));
}
} // namespace torvel
