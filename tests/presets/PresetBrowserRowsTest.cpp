// The browser's rows: the preset columns and rating spans, row painting, and what clicks and
// double-clicks do on disk (favourites file, preset metadata) and in the browser.
#include "PresetTestSupport.h"
#include "controls/MouseEvents.h"
#include "controls/PixelProbe.h"
#include "presets/PresetMetadataFile.h"

namespace
{
/** Four presets laid out in the plug-in window's panel: columns NAME 30, RATING 215, TAGS 271,
    AUTHOR 402 to 495; the rating dots start at 221. */
struct PresetRowsFixture : presetstest::PresetLibraryFixture, presetstest::BoundPresetBox
{
    // In name order a, b, c and d take rows 0 to 3 under All Presets. Only a has metadata, and c
    // sits in a subfolder, which makes Pads a category of User.
    juce::File a = writePreset ("User/a.qmp", "<Metadata rating=\"2\" tags=\"warm\" author=\"Ann\"/>");
    juce::File b = writePreset ("User/b.qmp");
    juce::File c = writePreset ("User/Pads/c.qmp");
    juce::File d = writePreset ("Jazz/d.qmp");
    std::unique_ptr<torvel::PresetBrowser> browser = makeBrowser();

    PresetRowsFixture()
    {
        // Placed before scanning, so every test starts with a laid-out, filled list.
        placeInWindowPanel (*browser);
        scan (*browser);
    }

    // Left to the test that checks loading; the others click rows with no owner attached.
    void bind() { bindBox (*browser); }

    // Turns a file into its row under the current filter, or -1 when it is filtered out. Ask again
    // after a filter or scan, as rows shift.
    int rowOf (const juce::File& file) const
    {
        const auto& visible = browser->getVisiblePresets();
        for (int row = 0; row < visible.size(); ++row)
            if (browser->getPresetEntries()[visible[row]].file == file)
                return row;
        return -1;
    }

    // The lookup is by file name alone and its result is dereferenced at once, so the file must be
    // in the last scan and its name unique in the library.
    const torvel::PresetBrowser::PresetEntry& entryOf (const juce::File& file) const { return *entryNamed (*browser, file.getFileName()); }

    // Goes to the file, so it shows what was saved and not what the entry holds.
    static int ratingOnDisk (const juce::File& file) { return torvel::PresetBrowser::readPresetMetadata (file).rating; }

    juce::Image paintRow (int row, bool selected)
    {
        // Starts fully transparent, so an alpha of 0 means the row painted nothing at that pixel.
        juce::Image image (juce::Image::ARGB, browser->getPresetList().getWidth(), 30, true);
        juce::Graphics g (image);
        browser->paintPresetRow (g, row, image.getWidth(), image.getHeight(), selected);
        return image;
    }
};

TEST_F (PresetRowsFixture, ColumnsAndRatingSpansFollowTheColumnWidths)
{
    // NAME starts at 30, and each start plus its width gives the next: 30 + 185 = 215, + 56 = 271,
    // + 131 = 402, + 93 = 495.
    ASSERT_EQ (browser->getColumnWidths(), (std::array<int, 4> { 185, 56, 131, 93 }));
    const struct
    {
        // Pairs on both sides of each border: the first pixel of a column belongs to it. The
        // star's area gives -1, and 495 onwards gives 4.
        int x, column;
    } columns[] = { { 0, -1 }, { 29, -1 }, { 30, 0 }, { 214, 0 }, { 215, 1 }, { 270, 1 }, { 271, 2 }, { 401, 2 }, { 402, 3 }, { 494, 3 }, { 495, 4 } };
    for (const auto& expected : columns)
        EXPECT_EQ (browser->presetColumnAt (expected.x), expected.column) << expected.x;

    EXPECT_EQ (browser->ratingDotsX(), 221);
    const struct
    {
        // Dots repeat every 10 pixels and the rating changes halfway between two: 221 + 7.5 =
        // 228.5 starts 2, and 258.5 starts 5. Left of the first dot is 0, and there is no upper
        // limit on the right.
        float x;
        int rating;
    } spans[] = { { 220.9f, 0 }, { 221.0f, 1 }, { 228.4f, 1 }, { 228.5f, 2 }, { 238.4f, 2 }, { 238.5f, 3 }, { 248.5f, 4 }, { 258.4f, 4 }, { 258.5f, 5 }, { 400.0f, 5 } };
    for (const auto& s : spans)
        EXPECT_EQ (browser->ratingAt (s.x), s.rating) << s.x;

    // A RATING column wider than 57 pixels moves the dots one pixel right.
    browser->setPanelBounds ({ 0, 0, 1100, 500 });
    EXPECT_EQ (browser->getColumnWidths()[1], 56);
    // A fresh browser, laid out once at the larger width.
    torvel::PresetBrowser wide;
    wide.setPanelBounds ({ 0, 0, 1300, 500 });
    EXPECT_EQ (wide.getColumnWidths()[1], 76);
    // RATING starts at the NAME width plus 30. The dots are inset 6 pixels in the 56-pixel column
    // (221 - 215) and 7 in this one, hence 37.
    EXPECT_EQ (wide.ratingDotsX(), wide.getColumnWidths()[0] + 37);
}

TEST_F (PresetRowsFixture, PresetRowsPaintStripeSelectionStarAndRatingDots)
{
    ASSERT_EQ (browser->getVisiblePresets().size(), 4);
    const auto light = torvel::PresetBrowserPalette::forScheme (false);
    const int rowA = rowOf (a);
    // The row number matters, as the stripe goes by odd and even rows.
    ASSERT_EQ (rowA, 0);

    auto even = paintRow (0, false);
    // x 3 is left of the star, so this pixel shows the row's fill alone.
    EXPECT_EQ (even.getPixelAt (3, 15).getAlpha(), 0) << "an unselected even row has no fill";
    EXPECT_TRUE (pixelprobe::pixelIs (paintRow (1, false), 3, 15, light.stripe.getARGB()));
    EXPECT_TRUE (pixelprobe::pixelIs (paintRow (0, true), 3, 15, light.selection.getARGB()));

    // a is rated 2: two filled dots, three outlined ones with empty centres.
    const int x0 = browser->ratingDotsX();
    EXPECT_TRUE (pixelprobe::pixelIs (even, x0 + 2, 15, light.primaryText.getARGB(), 40));
    EXPECT_TRUE (pixelprobe::pixelIs (even, x0 + 12, 15, light.primaryText.getARGB(), 40));
    // The third dot's centre is empty, while the small area checked next must hold some of its
    // outline.
    EXPECT_EQ (even.getPixelAt (x0 + 22, 15).getAlpha(), 0);
    EXPECT_GT (pixelprobe::maxAlpha (even, { x0 + 20, 12, 5, 6 }), 40);

    // The star: outlined, then gold once a favourite.
    EXPECT_EQ (even.getPixelAt (14, 14).getAlpha(), 0) << "an outlined star is empty inside";
    // x 10 is in the star's area. The click changes the entry, so the row has to be painted again
    // to show it.
    browser->clickPresetRow (rowA, 10);
    EXPECT_TRUE (pixelprobe::pixelIs (paintRow (rowA, false), 14, 14, torvel::PresetBrowserPalette::favouriteGold));
    // Rows run from 0 to 3, so 4 is the first one without a preset.
    EXPECT_TRUE (pixelprobe::isBlank (paintRow (4, false))) << "nothing past the last row";
}

TEST_F (PresetRowsFixture, BankRowsShowTheGridAndTheGoldStar)
{
    const auto light = torvel::PresetBrowserPalette::forScheme (false);
    const auto& rows = browser->getBankRows();
    ASSERT_GE (rows.size(), 4);
    EXPECT_EQ (rows[0].name, "All Presets");
    EXPECT_EQ (rows[0].count, 4);
    EXPECT_EQ (rows[1].name, "Favorites");
    EXPECT_EQ (rows[1].count, 0);
    const auto paint = [this] (int row, bool selected) {
        juce::Image image (juce::Image::ARGB, 131, 30, true);
        juce::Graphics g (image);
        browser->paintBankRow (g, row, 131, 30, selected);
        return image;
    };
    // The grid icon changes colour with the selection, so it is probed in both states.
    EXPECT_TRUE (pixelprobe::pixelIs (paint (0, false), 11, 12, light.accent.getARGB()));
    EXPECT_TRUE (pixelprobe::pixelIs (paint (0, true), 11, 12, light.primaryText.getARGB()));
    EXPECT_TRUE (pixelprobe::pixelIs (paint (1, false), 14, 15, torvel::PresetBrowserPalette::favouriteGold));
    // The area is the right end of the row, where the count is drawn.
    EXPECT_GT (pixelprobe::maxAlpha (paint (1, false), { 89, 5, 32, 20 }), 100) << "the count, 0 included";
}

TEST_F (PresetRowsFixture, BankAndCategoryClicksFilterAndASecondCategoryClickClearsIt)
{
    const auto& banks = browser->getBankRows();
    int user = -1;
    // The row is looked up by name because the banks come after the fixed rows at the top.
    for (int row = 0; row < banks.size(); ++row)
        if (banks[row].name == "User")
            user = row;
    ASSERT_GE (user, 0);
    // Counts a, b and also c, which is in the Pads subfolder.
    EXPECT_EQ (banks[user].count, 3);

    browser->clickBankRow (user);
    EXPECT_EQ (browser->getSelectedBank(), "User");
    EXPECT_EQ (browser->getVisiblePresets().size(), 3);
    ASSERT_EQ (browser->getCategoryRows().size(), 1);
    browser->clickCategoryRow (0);
    EXPECT_EQ (browser->getSelectedCategory(), "Pads");
    EXPECT_EQ (browser->getVisiblePresets().size(), 1);
    // The same row toggles: the first click narrowed User to c, and this one brings back all
    // three.
    browser->clickCategoryRow (0);
    EXPECT_EQ (browser->getSelectedCategory(), "");
    EXPECT_EQ (browser->getVisiblePresets().size(), 3);
    // A row outside the list is ignored and leaves the selection alone.
    browser->clickBankRow (99);
    EXPECT_EQ (browser->getSelectedBank(), "User");
}

TEST_F (PresetRowsFixture, AClickOnTheNameLoadsThePresetAndTheBoxAndTheProcessorFollow)
{
    bind();
    const int row = rowOf (b);
    // The list's own click, as the row component passes it on.
    browser->getPresetList().getModel()->listBoxItemClicked (row, controlstest::mouseAt (*browser, { 30.0f, 10.0f }));
    EXPECT_EQ (loads, 1);
    EXPECT_EQ (processorPath, b.getFullPathName());
    EXPECT_EQ (browser->getCurrentPresetPath(), b.getFullPathName());
    EXPECT_EQ (browser->getLastSeenPresetPath(), b.getFullPathName());
    EXPECT_EQ (box.getLabelText(), "b");
    EXPECT_EQ (browser->getSelectedPresetRow(), row);
    EXPECT_EQ (browser->getPresetList().getSelectedRow(), row);

    // Beyond the columns loads too; TAGS and AUTHOR only select.
    browser->clickPresetRow (rowOf (d), 600);
    EXPECT_EQ (processorPath, d.getFullPathName());
    // x 300 is in TAGS. The browser's current preset moves to a while the owner keeps d, so the
    // two paths may differ after a click that only selects.
    browser->clickPresetRow (rowOf (a), 300);
    EXPECT_EQ (loads, 2);
    EXPECT_EQ (browser->getCurrentPresetPath(), a.getFullPathName());
    EXPECT_EQ (processorPath, d.getFullPathName());
}

TEST_F (PresetRowsFixture, TheStarTogglesTheFavouriteInTheFavouritesFile)
{
    const int row = rowOf (c);
    // 29 is the star area's last pixel and the 0 used below is its first, so both ends toggle.
    browser->clickPresetRow (row, 29);
    EXPECT_TRUE (entryOf (c).favourite);
    // Favourites are stored as paths relative to the library root, with forward slashes.
    EXPECT_EQ (favouritesOnDisk(), juce::StringArray ("User/Pads/c.qmp"));
    EXPECT_EQ (browser->getBankRows()[1].count, 1) << "the Favorites row counts it";

    browser->clickPresetRow (row, 0);
    EXPECT_FALSE (entryOf (c).favourite);
    EXPECT_TRUE (favouritesOnDisk().isEmpty());
}

TEST_F (PresetRowsFixture, AStarClickKeepsAFavouritesFileItCouldNotReadAndTheStatusSaysSo)
{
    // Three favourites, one of them named with a Latin-1 letter: the reader refuses the file.
    const auto file = data.settingsFolder().getChildFile ("Cantiflora.fav");
    // The byte E9 opens a three-byte UTF-8 sequence, and the full stop after it cannot continue
    // one, so the whole file fails to decode. The two other paths are valid, to show that no part
    // of the file is used.
    const std::string refused = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillmoorePresetFavorites>\r\n  <Preset path=\"User/a.qmp\"/>\r\n"
                                "  <Preset path=\"User/Caf\xe9.qmp\"/>\r\n  <Preset path=\"Jazz/d.qmp\"/>\r\n</QuillmoorePresetFavorites>\r\n";
    ASSERT_TRUE (file.replaceWithData (refused.data(), refused.size()));
    // The browser reads the favourites again here; the fixture's scan ran before this file
    // existed.
    scan (*browser);
    ASSERT_EQ (browser->getBankRows()[1].count, 0) << "read as if it were not there";
    EXPECT_TRUE (browser->getStatusText().endsWith ("presets. Cantiflora.fav is not valid UTF-8. It is not used, and it is kept aside when a change is saved."))
        << "told when the browser reads it: " << browser->getStatusText();

    // The first change is what moves the unreadable file aside; reading it left it in place.
    browser->clickPresetRow (rowOf (c), 10);

    const auto kept = file.getSiblingFile ("Cantiflora.fav.unreadable-1");
    juce::MemoryBlock keptBytes;
    ASSERT_TRUE (kept.loadFileAsData (keptBytes));
    // Compared as raw bytes with an explicit size, since decoding the text could alter the invalid
    // byte.
    EXPECT_EQ (std::string (static_cast<const char*> (keptBytes.getData()), keptBytes.getSize()), refused) << "the file's bytes survive";
    // The new file holds only the preset just starred; the paths in the refused file are not
    // carried over.
    EXPECT_EQ (favouritesOnDisk(), juce::StringArray ("User/Pads/c.qmp"));
    EXPECT_TRUE (entryOf (c).favourite);
    EXPECT_TRUE (browser->getStatusText().endsWith ("presets. Cantiflora.fav is not valid UTF-8. It is kept as Cantiflora.fav.unreadable-1."))
        << browser->getStatusText();
    EXPECT_TRUE (desktop.boxes.empty()) << "told in the status line, without a message box";

    // The favourites file is readable by now, so this click adds to it, in the order of starring,
    // and sets nothing aside.
    browser->clickPresetRow (rowOf (d), 10);
    EXPECT_EQ (favouritesOnDisk(), juce::StringArray ({ "User/Pads/c.qmp", "Jazz/d.qmp" }));
    EXPECT_FALSE (file.getSiblingFile ("Cantiflora.fav.unreadable-2").exists());
}

TEST_F (PresetRowsFixture, TwoBrowsersKeepEachOthersFavourites)
{
    auto other = makeBrowser();
    other->setPanelBounds ({ 25, 63, 850, 500 });
    other->setSize (900, 626);
    scan (*other);

    browser->clickPresetRow (rowOf (a), 10);
    // This browser scanned before a was starred. Writing only what it knows would drop a, so a
    // save has to start from what is on disk.
    other->clickPresetRow (rowOf (d), 10);
    EXPECT_EQ (favouritesOnDisk(), juce::StringArray ({ "User/a.qmp", "Jazz/d.qmp" }));

    // The same the other way round: this browser has not seen d, and removing a must still keep
    // it.
    browser->clickPresetRow (rowOf (a), 10);
    EXPECT_EQ (favouritesOnDisk(), juce::StringArray ("Jazz/d.qmp")) << "removing its own leaves the other's";

    // The other browser's favourite shows up in the entries after a new scan.
    scan (*browser);
    EXPECT_TRUE (entryOf (d).favourite);
}

TEST_F (PresetRowsFixture, ARatingClickWritesThePresetFileAtOnce)
{
    const int row = rowOf (b);
    // 232 lies between 228.5 and 238.5, so it gives 2.
    browser->clickPresetRow (row, 232); // the second dot
    EXPECT_EQ (entryOf (b).rating, 2);
    EXPECT_EQ (ratingOnDisk (b), 2);
    EXPECT_EQ (browser->getCurrentPresetPath(), b.getFullPathName()) << "made current, not loaded";

    browser->clickPresetRow (row, 232);
    EXPECT_EQ (ratingOnDisk (b), 0) << "a click on the current rating clears it";

    const auto before = b.loadFileAsString();
    // 216 is inside RATING, which starts at 215, but left of the first dot at 221, so it means 0,
    // which b already has. Comparing the whole text would catch a rewrite with the same rating.
    browser->clickPresetRow (row, 216);
    EXPECT_EQ (b.loadFileAsString(), before) << "left of the dots on an unrated preset writes nothing";
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (PresetRowsFixture, ARatingGesturePressesDragsAndWritesOnceOnRelease)
{
    // Used on its own, outside the list, so the row number it acts on has to be set by hand.
    torvel::PresetBrowser::PresetRatingHitComponent dots (*browser);
    dots.setSize (495, 30);
    dots.row = rowOf (a);
    // Only RATING, 215 to 270, takes the mouse; elsewhere clicks fall through to the row below.
    EXPECT_FALSE (dots.hitTest (100, 10)) << "NAME belongs to the row";
    EXPECT_TRUE (dots.hitTest (230, 10));
    EXPECT_FALSE (dots.hitTest (300, 10));

    dots.mouseDown (controlstest::mouseAt (dots, { 222.0f, 15.0f }));
    EXPECT_EQ (entryOf (a).rating, 1);
    // Once pressed, the drag goes on outside the column: 400 is in TAGS and still gives 5.
    dots.mouseDrag (controlstest::mouseAt (dots, { 400.0f, 15.0f }, true));
    EXPECT_EQ (entryOf (a).rating, 5);
    dots.mouseDrag (controlstest::mouseAt (dots, { 216.0f, 15.0f }, true));
    EXPECT_EQ (entryOf (a).rating, 0);
    // 245 lies between 238.5 and 248.5, so the entry goes to 3 while the file keeps 2.
    dots.mouseDrag (controlstest::mouseAt (dots, { 245.0f, 15.0f }, true));
    EXPECT_EQ (ratingOnDisk (a), 2) << "nothing is written before the release";
    dots.mouseUp (controlstest::mouseAt (dots, { 245.0f, 15.0f }));
    EXPECT_EQ (ratingOnDisk (a), 3);
    // Saving the rating must leave the other metadata of the preset as it was.
    auto metadata = torvel::PresetBrowser::readPresetMetadata (a);
    EXPECT_EQ (metadata.tags, "warm");
    EXPECT_EQ (metadata.author, "Ann");
}

TEST_F (PresetRowsFixture, AFailedRatingWriteIsShownAndTheRowShowsWhatIsOnDisk)
{
    const auto broken = writePreset ("User/broken.qmp");
    // The root element is never closed, so the XML does not parse and the 4 in it is not used: the
    // entry starts at 0.
    broken.replaceWithText ("<Cantiflora_SETTINGS><Metadata rating=\"4\"/>"); // cut short
    scan (*browser);
    const int row = rowOf (broken);
    ASSERT_GE (row, 0);
    ASSERT_EQ (entryOf (broken).rating, 0);

    // Asks for 3. The write fails, and the entry goes back to 0, so the row does not show an
    // unsaved rating.
    browser->clickPresetRow (row, 245);
    EXPECT_EQ (entryOf (broken).rating, 0) << "the row shows the file's rating, not the one that was not written";
    // The failure is told twice with the same text, in one message box and in the status line.
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes[0].box.title, "Preset Browser");
    EXPECT_EQ (desktop.boxes[0].box.text, "Preset is not valid XML");
    EXPECT_EQ (browser->getStatusText(), "Preset is not valid XML");
}

TEST_F (PresetRowsFixture, ADoubleClickOpensTheCellEditorOverNameTagsOrAuthorOnly)
{
    juce::Array<juce::var> committed;
    // Each commit is recorded as index:kind:text, so the test can count edits and see which cell
    // they came from.
    browser->inlineEditCommitHook = [&committed] (int index, int kind, const juce::String& text) { committed.add (juce::String (index) + ":" + juce::String (kind) + ":" + text); };
    auto& editor = browser->cellEditor;
    const int row = rowOf (a);

    // 10 is on the star and 230 on the rating dots, neither of which holds text. A kind of -1
    // means no edit is open.
    for (const int x : { 10, 230 })
    {
        browser->doubleClickPresetRow (row, x);
        EXPECT_FALSE (editor.isVisible()) << x;
        EXPECT_EQ (browser->getInlineEditKind(), -1);
    }

    const struct
    {
        int x, kind;
        // 366 and 169 are the left and top of row 0 in the browser. The editor is inset 3 pixels
        // at the sides and 4 above and below: NAME gives 185 - 6 = 179 wide and 30 - 8 = 22 high.
        // The kind equals the column number.
        juce::Rectangle<int> bounds;
        const char* text;
    } cases[] = {
        { 40, 0, { 366 + 33, 169 + 4, 179, 22 }, "a" },
        { 300, 2, { 366 + 271 + 3, 169 + 4, 125, 22 }, "warm" },
        { 450, 3, { 366 + 402 + 3, 169 + 4, 87, 22 }, "Ann" },
    };
    for (const auto& edit : cases)
    {
        // The editor is left open between rounds on purpose: opening the next cell commits the one
        // before, even when its text is unchanged.
        browser->getPresetList().getModel()->listBoxItemDoubleClicked (row, controlstest::mouseAt (*browser, { static_cast<float> (edit.x), 10.0f }));
        EXPECT_TRUE (editor.isVisible());
        EXPECT_EQ (editor.getBounds(), edit.bounds);
        EXPECT_EQ (editor.getText(), edit.text);
        EXPECT_EQ (browser->getInlineEditKind(), edit.kind);
    }

    // The false argument sets the text without a change notification, so only Return commits it.
    editor.setText ("Ben", false);
    browser->textEditorReturnKeyPressed (editor);
    EXPECT_FALSE (editor.isVisible());
    ASSERT_EQ (committed.size(), 3) << "the first two edits were applied by the next double-click, the third by Return";
    EXPECT_TRUE (committed.getLast().toString().endsWith (":3:Ben"));

    browser->doubleClickPresetRow (row, 40);
    browser->textEditorEscapeKeyPressed (editor);
    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (committed.size(), 3) << "Escape drops the edit";
}

TEST_F (PresetRowsFixture, PresetsOfAReadOnlyLibraryCannotBeEditedOrRated)
{
    // A second browser over the same folder, so that its one root can be read-only without
    // touching the fixture's.
    auto factory = std::make_unique<torvel::PresetBrowser>();
    auto readOnly = torvel::PresetBrowser::makeDefaultRoot (root);
    // Set before the root is added, so the browser knows it as read-only from the start.
    readOnly.editable = false;
    factory->addLibraryRoot (readOnly);
    factory->setPanelBounds ({ 25, 63, 850, 500 });
    factory->setSize (900, 626);
    scan (*factory);

    factory->doubleClickPresetRow (0, 40);
    EXPECT_FALSE (factory->cellEditor.isVisible());
    factory->clickPresetRow (0, 245);
    // Row 0 is a, whose file already had 2; the click asked for 3.
    EXPECT_EQ (torvel::PresetBrowser::readPresetMetadata (factory->getPresetEntries()[factory->getVisiblePresets()[0]].file).rating, 2);
    // One box for the refused edit and one for the refused rating.
    ASSERT_EQ (desktop.boxes.size(), 2u);
    for (const auto& open : desktop.boxes)
        EXPECT_EQ (open.box.text, "Factory presets cannot be edited");
}
} // namespace
