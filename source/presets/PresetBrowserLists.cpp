// The browser's lists: bank and category rows with their counts, the filtered and sorted presets,
// the search, and the orderings the library uses everywhere.
#include "PresetBrowser.h"

#include "../core/DiskPaths.h"

#include <algorithm>

namespace torvel
{
namespace
{
// Ignores case and compares runs of digits as numbers, so "Pad 2" comes before "pad 10".
int compareNaturally (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false);
}
} // namespace

// The two fixed names are tested first, so selecting one of them never filters by a bank that
// bears the same name.
bool PresetBrowser::passesBankFilter (const PresetEntry& entry) const
{
    if (selectedBank == allPresetsName)
        return true;
    if (selectedBank == favouritesName)
        return entry.favourite;
    return entry.bank == selectedBank;
}

// Returns an empty entry for an index out of range, so callers need no check of their own. The
// reference points into presetEntries and must not be kept across a change of that array.
const PresetBrowser::PresetEntry& PresetBrowser::entryAt (int index) const
{
    static const PresetEntry emptyEntry;
    return juce::isPositiveAndBelow (index, presetEntries.size()) ? presetEntries.getReference (index) : emptyEntry;
}

// Builds the bank rows and then makes sure a bank is selected. The fixed rows come first, then
// banks from the roots, the folders and the presets. Roots and folders are included so that a bank
// without presets still gets a row, with the count 0.
void PresetBrowser::rebuildBankRows()
{
    // Names in order of first appearance, each once; counts through a map, so a refresh costs
    // one pass over the presets however many banks there are.
    juce::StringArray names;
    juce::HashMap<juce::String, int> counts;
    auto addName = [&] (const juce::String& name) {
        if (name.isNotEmpty() && ! counts.contains (name))
        {
            counts.set (name, 0);
            names.add (name);
        }
    };
    addName (allPresetsName);
    addName (favouritesName);
    for (const auto& root : roots)
        if (root.isBank)
            addName (root.bankName);
    for (const auto& entry : folderEntries)
        addName (entry.bank);
    int favouriteCount = 0;
    for (const auto& entry : presetEntries)
    {
        addName (entry.bank);
        // A preset without a bank is counted only in the fixed rows.
        if (entry.bank.isNotEmpty())
            counts.set (entry.bank, counts[entry.bank] + 1);
        favouriteCount += entry.favourite ? 1 : 0;
    }
    // The fixed rows count all presets and the favourites, also when a bank bears their name.
    counts.set (allPresetsName, presetEntries.size());
    counts.set (favouritesName, favouriteCount);

    bankRows.clearQuick();
    for (const auto& name : names)
        bankRows.add ({ name, counts[name] });

    // The selection is kept while its row exists. Otherwise the current preset's bank is tried,
    // then the factory bank, and last the row of all presets.
    if (selectedBank.isNotEmpty() && names.contains (selectedBank))
        return;

    // The processor's "(Init)" state names no file and so no bank.
    if (DiskPaths::isAbsolute (currentPresetFile))
    {
        // The bank is worked out from the path alone, so the preset need not be among the scanned
        // entries.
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

// Builds the category rows and the visible presets for the selected bank, category and search.
// visiblePresets holds indices into presetEntries, so this has to run again whenever that array
// changes.
void PresetBrowser::filterAndSortLists()
{
    juce::StringArray categories;
    juce::HashMap<juce::String, int> counts;
    auto addCategory = [&] (const juce::String& category) {
        if (! counts.contains (category))
        {
            counts.set (category, 0);
            categories.add (category);
        }
    };
    // Folders add categories that hold no presets yet. They are left out for the favourites, where
    // only categories of favourite presets are listed.
    for (const auto& entry : folderEntries)
        if (entry.hasCategory && (selectedBank == allPresetsName || (selectedBank != favouritesName && entry.bank == selectedBank)))
            addCategory (entry.category);
    for (const auto& entry : presetEntries)
    {
        if (passesBankFilter (entry) && entry.category != allPresetsName)
        {
            addCategory (entry.category);
            counts.set (entry.category, counts[entry.category] + 1);
        }
    }
    categories.sortNatural();

    // Must happen before the presets are filtered: a category the bank doesn't have would
    // otherwise leave the list empty.
    if (selectedCategory.isNotEmpty() && ! counts.contains (selectedCategory))
        selectedCategory.clear();

    categoryRows.clearQuick();
    for (const auto& category : categories)
        categoryRows.add ({ category, counts[category] });

    visiblePresets.clearQuick();
    // A search looks through all banks and categories and ignores both selections; text of blanks
    // only counts as no search.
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
    // A stable sort, so presets that compare equal keep their order from presetEntries.
    std::stable_sort (visiblePresets.begin(), visiblePresets.end(), [this] (int a, int b) { return comparePresetEntries (a, b); });

    // The row can only be found after sorting. It stays -1 when there is no current preset or the
    // filter hides it.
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

// True if entry a belongs before b. Equal values are ordered by name, and descending order turns
// that around as well. Full ties stay at 0 and give false both ways, as the sort requires.
bool PresetBrowser::comparePresetEntries (int a, int b) const
{
    const auto& first = entryAt (a);
    const auto& second = entryAt (b);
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

// Carries the stored selection over to the list boxes, scrolling to each selected row. A name
// without a row clears that list's selection.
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

// The order matters: the bank rows settle selectedBank, which the filter reads, and the list boxes
// must learn their new row counts before rows are selected in them.
void PresetBrowser::refreshLists()
{
    rebuildBankRows();
    filterAndSortLists();
    for (auto* list : { &bankList, &categoryList, &presetList })
        list->updateContent();
    selectListRows();
    // Reads "12 presets" after a complete scan and "12 found..." while it is still running.
    libraryStatus = juce::String (presetEntries.size()) + (scanComplete ? " presets" : " found...");
    if (unlistableNames > 0)
        libraryStatus << " (" << leftOutNamesText (unlistableNames) << ")";
    updateStatusLine();
    repaint();
}

// An empty file clears the current preset and its name. The bank rows are left alone; only the
// visible presets and the selected row are worked out again.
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

// Leaves the old field before listening to the new one, so text changes in a replaced field no
// longer reach the search. Passing nullptr only detaches.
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

// The category is cleared because it was chosen among the categories of the bank selected before.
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

// Choosing the sorted column again reverses it; another column starts ascending.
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

// Stamps whose key starts with "preset:" come before the others, and each group is in natural
// order of its keys.
bool PresetBrowser::compareFileStamps (const FileStamp& a, const FileStamp& b)
{
    const bool aIsPreset = a.key.startsWith ("preset:");
    const bool bIsPreset = b.key.startsWith ("preset:");
    if (aIsPreset != bIsPreset)
        return aIsPreset;
    return compareNaturally (a.key, b.key) < 0;
}

// Only the file name counts, so files of the same name from different folders may end up in either
// order.
void PresetBrowser::sortFilesByName (juce::Array<juce::File>& files)
{
    std::sort (files.begin(), files.end(), compareFileNames);
}
} // namespace torvel
