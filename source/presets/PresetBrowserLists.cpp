// The browser's lists: bank and category rows with their counts, the filtered and sorted presets,
// the search, and the orderings the library uses everywhere.
#include "PresetBrowser.h"

#include <algorithm>

namespace torvel
{
namespace
{
int compareNaturally (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false);
}
} // namespace

bool PresetBrowser::passesBankFilter (const PresetEntry& entry) const
{
    if (selectedBank == allPresetsName)
        return true;
    if (selectedBank == favouritesName)
        return entry.favourite;
    return entry.bank == selectedBank;
}

PresetBrowser::PresetEntry PresetBrowser::entryAt (int index) const
{
    return juce::isPositiveAndBelow (index, presetEntries.size()) ? presetEntries.getReference (index) : PresetEntry {};
}

void PresetBrowser::rebuildBankRows()
{
    juce::StringArray names { allPresetsName, favouritesName };
    for (const auto& root : roots)
        if (root.isBank && root.bankName.isNotEmpty())
            names.addIfNotAlreadyThere (root.bankName);
    for (const auto& entry : folderEntries)
        if (entry.bank.isNotEmpty())
            names.addIfNotAlreadyThere (entry.bank);
    for (const auto& entry : presetEntries)
        if (entry.bank.isNotEmpty())
            names.addIfNotAlreadyThere (entry.bank);

    bankRows.clearQuick();
    for (const auto& name : names)
    {
        int count = 0;
        for (const auto& entry : presetEntries)
            if (name == allPresetsName || (name == favouritesName ? entry.favourite : entry.bank == name))
                ++count;
        bankRows.add ({ name, count });
    }

    if (selectedBank.isNotEmpty() && names.contains (selectedBank))
        return;

    if (currentPresetFile.isNotEmpty())
    {
        PresetEntry current;
        current.file = juce::File (currentPresetFile);
        assignBankAndCategory (current);
        if (current.bank.isNotEmpty() && names.contains (current.bank))
        {
            selectedBank = current.bank;
            return;
        }
    }
    selectedBank = names.contains (factoryBankName) ? juce::String (factoryBankName) : juce::String (allPresetsName);
}

void PresetBrowser::filterAndSortLists()
{
    juce::StringArray categories;
    for (const auto& entry : folderEntries)
        if (entry.hasCategory && (selectedBank == allPresetsName || (selectedBank != favouritesName && entry.bank == selectedBank)))
            categories.addIfNotAlreadyThere (entry.category);
    for (const auto& entry : presetEntries)
        if (passesBankFilter (entry) && entry.category != allPresetsName)
            categories.addIfNotAlreadyThere (entry.category);
    categories.sortNatural();

    if (selectedCategory.isNotEmpty() && ! categories.contains (selectedCategory))
        selectedCategory.clear();

    categoryRows.clearQuick();
    for (const auto& category : categories)
    {
        int count = 0;
        for (const auto& entry : presetEntries)
            if (passesBankFilter (entry) && entry.category == category)
                ++count;
        categoryRows.add ({ category, count });
    }

    visiblePresets.clearQuick();
    const auto search = searchText.trim();
    for (int i = 0; i < presetEntries.size(); ++i)
    {
        const auto& entry = presetEntries.getReference (i);
        const bool shown = search.isEmpty()
                               ? passesBankFilter (entry) && (selectedCategory.isEmpty() || entry.category == selectedCategory)
                               : entry.name.containsIgnoreCase (search) || entry.bank.containsIgnoreCase (search) || entry.category.containsIgnoreCase (search) || entry.tags.containsIgnoreCase (search) || entry.author.containsIgnoreCase (search);
        if (shown)
            visiblePresets.add (i);
    }
    std::stable_sort (visiblePresets.begin(), visiblePresets.end(), [this] (int a, int b) { return comparePresetEntries (a, b); });

    selectedPresetRow = -1;
    for (int row = 0; row < visiblePresets.size(); ++row)
    {
        if (presetEntries.getReference (visiblePresets[row]).file.getFullPathName() == currentPresetFile && currentPresetFile.isNotEmpty())
        {
            selectedPresetRow = row;
            break;
        }
    }
}

bool PresetBrowser::comparePresetEntries (int a, int b) const
{
    const auto first = entryAt (a);
    const auto second = entryAt (b);
    int d = 0;
    switch (sortColumn)
    {
        case ratingColumn:
            d = first.rating - second.rating;
            break;
        case tagsColumn:
            d = compareNaturally (first.tags, second.tags);
            break;
        case authorColumn:
            d = compareNaturally (first.author, second.author);
            break;
        default:
            d = compareNaturally (first.name, second.name);
            break;
    }
    if (d == 0)
        d = compareNaturally (first.name, second.name);
    if (! sortAscending)
        d = -d;
    return d < 0;
}

void PresetBrowser::selectListRows()
{
    auto selectNamed = [] (juce::ListBox& list, const juce::Array<FilterRow>& rows, const juce::String& name) {
        for (int row = 0; row < rows.size(); ++row)
        {
            if (rows.getReference (row).name == name)
            {
                list.selectRow (row, false, true);
                return;
            }
        }
        list.deselectAllRows();
    };
    selectNamed (bankList, bankRows, selectedBank);
    selectNamed (categoryList, categoryRows, selectedCategory);
    if (selectedPresetRow >= 0)
        presetList.selectRow (selectedPresetRow, false, true);
    else
        presetList.deselectAllRows();
}

void PresetBrowser::refreshLists()
{
    rebuildBankRows();
    filterAndSortLists();
    for (auto* list : { &bankList, &categoryList, &presetList })
        list->updateContent();
    selectListRows();
    statusLabel.setText (juce::String (presetEntries.size()) + (scanComplete ? " presets" : " found..."), juce::dontSendNotification);
    repaint();
}

void PresetBrowser::setCurrentPresetFile (const juce::File& file)
{
    currentPresetFile = file.getFullPathName();
    currentPresetName = currentPresetFile.isEmpty() ? juce::String() : file.getFileNameWithoutExtension();
    filterAndSortLists();
    if (selectedPresetRow >= 0)
        presetList.selectRow (selectedPresetRow, false, true);
    else
        presetList.deselectAllRows();
}

void PresetBrowser::setSearchField (juce::TextEditor* field)
{
    if (searchField != nullptr)
        searchField->removeListener (this);
    searchField = field;
    if (searchField != nullptr)
        searchField->addListener (this);
}

void PresetBrowser::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == searchField)
        setSearchText (editor.getText());
}

void PresetBrowser::setSearchText (const juce::String& text)
{
    searchText = text;
    refreshLists();
}

void PresetBrowser::setSelectedBank (const juce::String& bank)
{
    selectedBank = bank;
    selectedCategory.clear();
    refreshLists();
}

void PresetBrowser::setSelectedCategory (const juce::String& category)
{
    selectedCategory = category;
    refreshLists();
}

void PresetBrowser::sortByColumn (int column)
{
    if (column == sortColumn)
    {
        sortAscending = ! sortAscending;
    }
    else
    {
        sortColumn = column;
        sortAscending = true;
    }
    refreshLists();
}

bool PresetBrowser::compareFilePaths (const juce::File& a, const juce::File& b)
{
    return compareNaturally (a.getFullPathName(), b.getFullPathName()) < 0;
}

bool PresetBrowser::compareFileNames (const juce::File& a, const juce::File& b)
{
    return compareNaturally (a.getFileName(), b.getFileName()) < 0;
}

bool PresetBrowser::compareFileStamps (const FileStamp& a, const FileStamp& b)
{
    const bool aIsPreset = a.key.startsWith ("preset:");
    const bool bIsPreset = b.key.startsWith ("preset:");
    if (aIsPreset != bIsPreset)
        return aIsPreset;
    return compareNaturally (a.key, b.key) < 0;
}

void PresetBrowser::sortFilesByName (juce::Array<juce::File>& files)
{
    std::sort (files.begin(), files.end(), compareFileNames);
}
} // namespace torvel
