/*
 * Checks which rows the browser lists for a given bank, category, search text and sort column. The
 * fixture writes a small library and scans it, then the tests change one setting after another and
 * compare the visible presets and the category counts as text. They share one browser per test, so
 * the order of the calls matters. Further tests cover how the selection follows the current
 * preset, how an attached search field filters, and the comparison functions behind the sorting.
 */
#include "PresetTestSupport.h"

namespace
{
/** A small library: two banks with categories, presets named alike in two banks, metadata. */
struct PresetListsFixture : presetstest::PresetLibraryFixture
{
    // Built at the end of the constructor, after the files are written, so that its first scan
    // sees the whole library.
    std::unique_ptr<torvel::PresetBrowser> browser;

    PresetListsFixture()
    {
        writePreset ("User/Pads/Warm Pad.qmp", "<PresetMetadata rating=\"3\" tags=\"soft\" author=\"Ann\"/>");
        writePreset ("User/Pads/Air.qmp", "<PresetMetadata rating=\"5\" tags=\"bright\" author=\"Bea\"/>");
        writePreset ("User/Leads/Lead 10.qmp", "<PresetMetadata rating=\"3\" tags=\"\" author=\"Cy\"/>");
        writePreset ("User/Lead 2.qmp", "<PresetMetadata rating=\"0\" tags=\"warm\" author=\"Ann\"/>");
        writePreset ("Jazz/Pads/Air.qmp", "<PresetMetadata rating=\"1\" tags=\"\" author=\"Dee\"/>");
        // The author is in capitals so that a search for "warm" has to ignore case to find this
        // preset.
        writePreset ("Jazz/Swing.qmp", "<PresetMetadata rating=\"2\" tags=\"\" author=\"WARMTH\"/>");
        // Has neither a category nor metadata, so it sorts as rating 0.
        writePreset ("Factory/(Init).qmp");
        // A folder without presets still gets a category row, with a count of 0.
        root.getChildFile ("User/Empty").createDirectory();
        browser = makeBrowser();
        scan (*browser);
    }

    /** The visible presets as bank/name, in display order. */
    juce::String visible() const
    {
        // getVisiblePresets() holds indices into getPresetEntries(), so the display order comes
        // from the first and the names from the second.
        juce::StringArray rows;
        for (auto index : browser->getVisiblePresets())
            rows.add (browser->getPresetEntries()[index].bank + "/" + browser->getPresetEntries()[index].name);
        return rows.joinIntoString (",");
    }

    static juce::String describeRows (const juce::Array<torvel::PresetBrowser::FilterRow>& rows)
    {
        juce::StringArray parts;
        for (const auto& row : rows)
            parts.add (row.name + ":" + juce::String (row.count));
        return parts.joinIntoString (",");
    }
};

TEST_F (PresetListsFixture, BankRowsCountAllPresetsAndTheFirstScanSettlesOnAllPresets)
{
    // The two rows that are not folders come first, then the banks by name. The counts of the
    // banks add up to the total: 1 + 2 + 4 = 7.
    EXPECT_EQ (describeRows (browser->getBankRows()), "All Presets:7,Favorites:0,Factory:1,Jazz:2,User:4");
    EXPECT_EQ (browser->getSelectedBank(), "All Presets");
    EXPECT_EQ (browser->getStatusText(), "7 presets");
    EXPECT_EQ (browser->getBankList().getSelectedRow(), 0);
}

struct ListCase
{
    const char* name;
    const char* bank;
    const char* category;
    const char* search;
    int sortColumn;
    bool ascending;
    const char* visible;
    const char* categories;
};

class FilteredList : public PresetListsFixture, public testing::WithParamInterface<ListCase>
{
};

TEST_P (FilteredList, ShowsThePresetsAndCategoriesOfTheFilterInSortOrder)
{
    // Both favourites are set in each case, though they matter only where the bank is Favorites.
    browser->addFavourite ("User/Pads/Air.qmp");
    browser->addFavourite ("Jazz/Swing.qmp");
    ASSERT_TRUE (browser->saveFavourites().wasOk());

    browser->setSelectedBank (GetParam().bank);
    // Set after the bank, because a category is judged against the selected bank: Favorites has no
    // preset in Leads, so that choice is dropped and both favourites stay listed.
    browser->setSelectedCategory (GetParam().category);
    // Sorting again by the current column reverses the direction, so the call is repeated until
    // column and direction both fit.
    while (browser->getSortColumn() != GetParam().sortColumn || browser->isSortAscending() != GetParam().ascending)
        browser->sortByColumn (GetParam().sortColumn);
    browser->setSearchText (GetParam().search);

    EXPECT_EQ (visible(), GetParam().visible);
    EXPECT_EQ (describeRows (browser->getCategoryRows()), GetParam().categories);
}

// The search text is trimmed and case is ignored: " warm " finds Lead 2 by its tag, Swing by its
// author WARMTH and Warm Pad by its name. It looks through all banks, while the category counts
// stay those of the selected bank. A preset without a category is found by "all presets". Sorting
// by rating downwards reverses names within a rating too, so Warm Pad comes before Lead 10, both
// rated 3.
INSTANTIATE_TEST_SUITE_P (
    Filters,
    FilteredList,
    testing::Values (
        ListCase { "AllPresetsByName", "All Presets", "", "", 0, true, "Factory/(Init),Jazz/Air,User/Air,User/Lead 2,User/Lead 10,Jazz/Swing,User/Warm Pad", "Empty:0,Leads:1,Pads:3" },
        ListCase { "BankAndCategory", "User", "Pads", "", 0, true, "User/Air,User/Warm Pad", "Empty:0,Leads:1,Pads:2" },
        ListCase { "FavouritesOnly", "Favorites", "", "", 0, true, "User/Air,Jazz/Swing", "Pads:1" },
        ListCase { "FavouritesClearACategoryTheyLack", "Favorites", "Leads", "", 0, true, "User/Air,Jazz/Swing", "Pads:1" },
        ListCase { "SearchIgnoresBankAndCategory", "User", "Pads", " warm ", 0, true, "User/Lead 2,Jazz/Swing,User/Warm Pad", "Empty:0,Leads:1,Pads:2" },
        ListCase { "SearchMatchesTheNoCategoryLiteral", "All Presets", "", "all presets", 0, true, "Factory/(Init),User/Lead 2,Jazz/Swing", "Empty:0,Leads:1,Pads:3" },
        ListCase { "RatingDescendingThenNameDescending", "All Presets", "", "", 1, false, "User/Air,User/Warm Pad,User/Lead 10,Jazz/Swing,Jazz/Air,User/Lead 2,Factory/(Init)", "Empty:0,Leads:1,Pads:3" },
        ListCase { "AuthorAscending", "User", "", "", 3, true, "User/Lead 2,User/Warm Pad,User/Air,User/Lead 10", "Empty:0,Leads:1,Pads:2" },
        ListCase { "TagsAscending", "Jazz", "", "", 2, true, "Jazz/Air,Jazz/Swing", "Pads:1" },
        ListCase { "SearchWithoutHits", "All Presets", "", "nothing", 0, true, "", "Empty:0,Leads:1,Pads:3" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (PresetListsFixture, TheCurrentPresetIsSelectedWhileVisibleAndAVanishedBankIsReplaced)
{
    browser->setSelectedBank ("Jazz");
    browser->setCurrentPresetFile (root.getChildFile ("Jazz/Swing.qmp"));
    // The bank lists Air and then Swing, so the current preset is in row 1.
    EXPECT_EQ (browser->getSelectedPresetRow(), 1);
    EXPECT_EQ (browser->getPresetList().getSelectedRow(), 1);
    EXPECT_EQ (browser->getCurrentPresetName(), "Swing");

    browser->setSelectedBank ("User");
    // The current preset is filtered out, so no row is selected, but it is still remembered: the
    // fallback to its bank further down relies on that.
    EXPECT_EQ (browser->getSelectedPresetRow(), -1);
    EXPECT_EQ (browser->getPresetList().getSelectedRow(), -1);

    // The selected bank's folder is gone: the current preset's bank takes its place.
    root.getChildFile ("User").deleteRecursively();
    scan (*browser);
    EXPECT_EQ (browser->getSelectedBank(), "Jazz");
    EXPECT_EQ (browser->getSelectedPresetRow(), 1);

    browser->setCurrentPresetFile ({});
    root.getChildFile ("Jazz").deleteRecursively();
    scan (*browser);
    // With no current preset to follow, the choice falls on Factory, the one bank folder left.
    EXPECT_EQ (browser->getSelectedBank(), "Factory");
}

TEST_F (PresetListsFixture, EverySearchKeystrokeRefilters)
{
    juce::TextEditor search;
    browser->setSearchField (&search);
    // The editor reports its changes asynchronously, as typing does.
    search.setText ("Ai", true);
    messagepump::drain();
    EXPECT_EQ (visible(), "Jazz/Air,User/Air");
    search.setText ("Air J", true);
    messagepump::drain();
    // The text is searched for as a whole. "Air" and "J" occur in the name and bank of Jazz/Air,
    // but no single field contains "Air J".
    EXPECT_EQ (visible(), "");
    search.setText ({}, true);
    messagepump::drain();
    EXPECT_EQ (browser->getVisiblePresets().size(), 7);
    // The browser belongs to the fixture and outlives the local text editor, so it has to let go
    // of the field before the editor is destroyed.
    browser->setSearchField (nullptr);
}

TEST (PresetOrderings, StampsPutPresetsFirstAndNamesCompareNaturallyIgnoringCase)
{
    using Browser = torvel::PresetBrowser;
    // The kind decides before the name: a preset comes before a folder although "folder" precedes
    // "preset" in the alphabet and A precedes Z.
    EXPECT_TRUE (Browser::compareFileStamps ({ "preset:Z/z.qmp", 0, 0 }, { "folder:A", 0, 0 }));
    EXPECT_FALSE (Browser::compareFileStamps ({ "folder:A", 0, 0 }, { "preset:Z/z.qmp", 0, 0 }));
    // Numbers compare by value, so p2 comes before p10, and a and A count as the same folder.
    EXPECT_TRUE (Browser::compareFileStamps ({ "preset:a/p2.qmp", 0, 0 }, { "preset:A/p10.qmp", 0, 0 }));

    // The folders are in a different order from the names, which shows that only the file name is
    // compared.
    juce::Array<juce::File> files { juce::File ("/x/p10.qmp"), juce::File ("/y/P2.qmp"), juce::File ("/a/p1.qmp") };
    Browser::sortFilesByName (files);
    EXPECT_EQ (files[0].getFileName(), "p1.qmp");
    EXPECT_EQ (files[1].getFileName(), "P2.qmp");
    EXPECT_EQ (files[2].getFileName(), "p10.qmp");
    EXPECT_TRUE (Browser::compareFilePaths (juce::File ("/a/b10"), juce::File ("/A/B11")));
}
} // namespace
