/*
 * Checks how a bank and category name typed by the user are turned into a folder.
 * resolveLocation() first looks for a folder the scan found under exactly that name; otherwise it
 * cleans the name for use as a file name and points to a folder that may not exist yet. Names that
 * are not one plain path component, rows such as Favorites, and banks of a read-only root give no
 * folder. The browser must have scanned its roots before it is asked.
 */
#include "PresetTestSupport.h"

namespace
{
// The expected names are checked even where no folder results, since a refused location still
// returns its cleaned names.
struct LocationCase
{
    const char* bank;
    const char* category;
    const char* expectedBank;
    const char* expectedCategory;
    const char* folder; // relative to the root; "-" for no folder
    bool foundByScan;
};

class ResolvedLocation : public presetstest::PresetLibraryFixture, public testing::WithParamInterface<LocationCase>
{
};

TEST_P (ResolvedLocation, NamesOneFolderDirectlyWhereItBelongsOrNone)
{
    writePreset ("Jazz#1/Swing.qmp");
    writePreset ("Jazz#1/Cool Cats/Blue.qmp");
    // Removing the # from "Jazz#1" gives "Jazz1", which is a folder here too. A lookup that
    // cleaned the name first would end up in the wrong bank.
    writePreset ("Jazz1/Other.qmp");
    writePreset ("User/a.qmp");
    const auto browser = makeBrowser();
    scan (*browser);

    const auto location = browser->resolveLocation (GetParam().bank, GetParam().category);
    EXPECT_EQ (location.bank, GetParam().expectedBank);
    EXPECT_EQ (location.category, GetParam().expectedCategory);
    const juce::String folder (GetParam().folder);
    // A default juce::File stands for no folder.
    if (folder == "-")
        EXPECT_EQ (location.folder, juce::File());
    else
        EXPECT_EQ (location.folder, root.getChildFile (folder));
    EXPECT_EQ (location.foundByScan, GetParam().foundByScan);
}

// foundByScan tells existing folders from new ones: "Hot#2" was not found in the scan, so it is
// cleaned to "Hot2" and reported as not found. "a/b" gets no folder even though its cleaned form
// "ab" would be a usable name.
INSTANTIATE_TEST_SUITE_P (
    Names,
    ResolvedLocation,
    testing::Values (
        // Cleaned as file names; "All Categories" is no category.
        LocationCase { "  My:Bank ", "All Categories", "MyBank", "", "MyBank", false },
        LocationCase { "User", "New Pads", "User", "New Pads", "User/New Pads", false },
        // The rows of their own never name a folder.
        LocationCase { "Favorites", "Pads", "Favorites", "Pads", "-", false },
        LocationCase { "All Presets", "", "All Presets", "", "-", false },
        LocationCase { "", "", "", "", "-", false },
        // Existing banks and categories are the folders the scan found under exactly that name.
        LocationCase { "Jazz#1", "", "Jazz#1", "", "Jazz#1", true },
        LocationCase { "Jazz#1", "Cool Cats", "Jazz#1", "Cool Cats", "Jazz#1/Cool Cats", true },
        LocationCase { "Jazz1", "", "Jazz1", "", "Jazz1", true },
        LocationCase { "Jazz#1", "Hot#2", "Jazz#1", "Hot2", "Jazz#1/Hot2", false },
        // A name that is not one literal path component names nothing.
        LocationCase { ".", "", ".", "", "-", false },
        LocationCase { "..", "", "..", "", "-", false },
        LocationCase { "~", "", "~", "", "-", false },
        LocationCase { "~backup", "", "~backup", "", "-", false },
        LocationCase { ".torvel-User.backup", "", ".torvel-User.backup", "", "-", false },
        LocationCase { "a/b", "", "ab", "", "-", false },
        LocationCase { "User", "..", "User", "..", "-", false },
        LocationCase { "User", "x/y", "User", "xy", "-", false },
        LocationCase { "User", "~x", "User", "~x", "-", false }));

using PresetLocationRules = presetstest::PresetLibraryFixture;

TEST_F (PresetLocationRules, AReadOnlyRootRefusesItsBanks)
{
    writePreset ("User/a.qmp");
    const auto factory = data.root().getChildFile ("FactoryRoot");
    // replaceWithText does not create missing parent folders, so the folder has to come first.
    factory.getChildFile ("Bass").createDirectory();
    factory.getChildFile ("Bass/b.qmp").replaceWithText (presetstest::presetXml());

    torvel::PresetBrowser browser;
    browser.addLibraryRoot (torvel::PresetBrowser::makeDefaultRoot (root));
    // The root's own folder becomes the bank Factory, and its subfolder Bass is a category in it,
    // not a bank.
    browser.addLibraryRoot ({ factory, "Factory", {}, true, false });
    scan (browser);

    EXPECT_FALSE (browser.isEditableBank ("Factory"));
    EXPECT_TRUE (browser.isEditableBank ("User"));
    EXPECT_FALSE (browser.isEditableBank ("Favorites"));
    EXPECT_FALSE (browser.isEditableBank ("All Presets"));
    // Bass exists and was scanned, yet it gives no folder, because nothing may be written there.
    EXPECT_EQ (browser.resolveLocation ("Factory", "Bass").folder, juce::File());

    const auto* bass = entryNamed (browser, "b.qmp");
    ASSERT_NE (bass, nullptr);
    EXPECT_EQ (bass->bank, "Factory");
    EXPECT_EQ (bass->category, "Bass");
    EXPECT_FALSE (bass->editable);
    // With two roots a key carries its root's name.
    EXPECT_EQ (bass->key, "Factory/Bass/b.qmp");
    EXPECT_EQ (entryNamed (browser, "a.qmp")->key, "Cantiflora/User/a.qmp");
    // The result is the root's index in the order of adding. The folder in the last check contains
    // the factory root but lies inside neither root, hence -1.
    EXPECT_EQ (browser.findRootForPath (factory.getChildFile ("Bass/b.qmp").getFullPathName()), 1);
    EXPECT_EQ (browser.findRootForPath (data.root().getFullPathName()), -1);
}
} // namespace
