/*
 * Checks how favourites are kept as preset keys in an XML file in the settings folder. Adding and
 * removing change a browser's own list, and saveFavourites() applies those changes to what the
 * file holds at that moment, so browsers sharing the file keep each other's changes. A scan reads
 * the file again and marks the matching presets. When a save fails, the user is told and the
 * change waits for the next save.
 */
#include "PresetTestSupport.h"
#include "presets/PresetFavouritesFile.h"

namespace
{
struct PresetFavouritesFixture : presetstest::PresetLibraryFixture
{
    PresetFavouritesFixture()
    {
        writePreset ("User/a.qmp");
        writePreset ("User/Pads/b.qmp");
        writePreset ("Jazz/c.qmp");
    }
};

TEST_F (PresetFavouritesFixture, TheFileHoldsTheKeysInTheFrameworksDefaultTextForm)
{
    const auto browser = makeBrowser();
    scan (*browser);
    browser->addFavourite ("User/Pads/b.qmp");
    browser->addFavourite ("User/a.qmp");
    // A repeated key is kept once, so the file below has a single entry for it.
    browser->addFavourite ("User/a.qmp");
    ASSERT_TRUE (browser->saveFavourites().wasOk());

    const auto file = data.settingsFolder().getChildFile ("Cantiflora.fav");
    EXPECT_EQ (browser->getFavouritesFile(), file);
    // The text is compared exactly: CRLF line ends, a blank line after the declaration, and keys
    // in the order they were added, not sorted.
    EXPECT_EQ (file.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<QuillmoorePresetFavorites>\r\n"
               "  <Preset path=\"User/Pads/b.qmp\"/>\r\n"
               "  <Preset path=\"User/a.qmp\"/>\r\n"
               "</QuillmoorePresetFavorites>\r\n");

    browser->removeFavourite ("User/Pads/b.qmp");
    browser->removeFavourite ("User/a.qmp");
    ASSERT_TRUE (browser->saveFavourites().wasOk());
    // An emptied list is still written, as a file with an empty root element.
    EXPECT_EQ (file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillmoorePresetFavorites/>\r\n");
    // No temporary file from the saves may stay behind.
    EXPECT_EQ (data.settingsFolder().findChildFiles (juce::File::findFiles, false, "*.writing").size(), 0);
}

TEST_F (PresetFavouritesFixture, ReloadingTakesEachPresetChildOnceInAnyCaseAndSkipsEmptyPaths)
{
    data.settingsFolder().createDirectory();
    // The root's name does not matter, "preset" counts like "Preset", and the empty path, the
    // repeated key and the other element are dropped, which leaves two keys.
    data.settingsFolder().getChildFile ("Cantiflora.fav").replaceWithText ("<Anything><Preset path=\"User/a.qmp\"/><preset path=\"Jazz/c.qmp\"/>"
                                                                           "<Preset path=\"\"/><Preset path=\"User/a.qmp\"/><Other path=\"x\"/></Anything>");
    const auto browser = makeBrowser();
    scan (*browser);
    EXPECT_EQ (browser->getFavourites().joinIntoString (","), "User/a.qmp,Jazz/c.qmp");
    EXPECT_TRUE (entryNamed (*browser, "a.qmp")->favourite);
    EXPECT_TRUE (entryNamed (*browser, "c.qmp")->favourite);
    EXPECT_FALSE (entryNamed (*browser, "b.qmp")->favourite);
}

TEST_F (PresetFavouritesFixture, AFavouritesFileWithEntitiesIsRefusedByTheGuardedReader)
{
    data.settingsFolder().createDirectory();
    // The entity would expand to the key of an existing preset, so an empty list shows that the
    // file was refused and not merely matched to nothing.
    data.settingsFolder().getChildFile ("Cantiflora.fav").replaceWithText ("<!DOCTYPE f [<!ENTITY k \"User/a.qmp\">]><f><Preset path=\"&k;\"/></f>");
    const auto browser = makeBrowser();
    scan (*browser);
    EXPECT_TRUE (browser->getFavourites().isEmpty());
}

TEST_F (PresetFavouritesFixture, TwoBrowsersNeverLoseEachOthersChanges)
{
    const auto first = makeBrowser();
    const auto second = makeBrowser();
    scan (*first);
    scan (*second);

    first->addFavourite ("User/a.qmp");
    ASSERT_TRUE (first->saveFavourites().wasOk());
    // The second browser still holds the list it read before the first one's change.
    second->addFavourite ("Jazz/c.qmp");
    ASSERT_TRUE (second->saveFavourites().wasOk());
    // The file held a.qmp and this browser added c.qmp, so both are in the list after the save.
    EXPECT_EQ (second->getFavourites().joinIntoString (","), "User/a.qmp,Jazz/c.qmp");
    // Saving also updates the marks of the presets, without a new scan.
    EXPECT_TRUE (entryNamed (*second, "a.qmp")->favourite);

    // The first browser has not seen c.qmp yet. Its removal and its addition are applied to the
    // file's a and c, which gives c and b.
    first->removeFavourite ("User/a.qmp");
    first->addFavourite ("User/Pads/b.qmp");
    ASSERT_TRUE (first->saveFavourites().wasOk());
    EXPECT_EQ (first->getFavourites().joinIntoString (","), "Jazz/c.qmp,User/Pads/b.qmp");

    EXPECT_EQ (torvel::PresetFavouritesFile::read (first->getFavouritesFile()).joinIntoString (","), "Jazz/c.qmp,User/Pads/b.qmp");
    scan (*second);
    EXPECT_EQ (second->getFavourites().joinIntoString (","), "Jazz/c.qmp,User/Pads/b.qmp");
}

TEST_F (PresetFavouritesFixture, AFailedWriteIsReportedAndTheChangeIsKeptForTheNextSave)
{
    const auto browser = makeBrowser();
    scan (*browser);
    const auto file = browser->getFavouritesFile();
    file.createDirectory(); // nothing can replace a folder with a file

    browser->addFavourite ("User/a.qmp");
    const auto result = browser->saveFavourites();
    EXPECT_EQ (result.getErrorMessage(), "Could not save favourites");
    // The status line gives the reason in full, while the result and the message box carry the
    // short text alone.
    EXPECT_EQ (browser->getStatusText(), "Could not save favourites. Cantiflora.fav is a folder. It is left as it is, and your change could not be saved.");
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes[0].box.title, "Preset Browser");
    EXPECT_EQ (desktop.boxes[0].box.text, "Could not save favourites");
    EXPECT_EQ (desktop.boxes[0].box.icon, juce::MessageBoxIconType::WarningIcon);

    file.deleteRecursively();
    // No second addFavourite() is needed: the change from the failed save is still pending.
    ASSERT_TRUE (browser->saveFavourites().wasOk());
    EXPECT_EQ (torvel::PresetFavouritesFile::read (file).joinIntoString (","), "User/a.qmp");
    EXPECT_FALSE (browser->getStatusText().contains ("folder")) << browser->getStatusText();
}
} // namespace
