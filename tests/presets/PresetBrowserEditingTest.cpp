// Editing single presets through the browser's own functions on a temporary preset tree: rename
// (hostile names, case-only next to an exact match), tags and author, delete, "Move To...", the
// reveal in the file manager, and the header's sorting and column resizing. Files on disk, the
// favourites file and the current preset are checked after each.
#include "PresetTestSupport.h"
#include "controls/MouseEvents.h"

namespace
{
// Base classes and then members are built in declaration order, so the preset files exist before
// the browser is made and the constructor scans them. The browser is declared last and is
// therefore destroyed first, while the preset tree and the bound box in the bases still live. A
// new preset that the first scan should find belongs above it.
struct PresetEditingFixture : presetstest::PresetLibraryFixture, presetstest::BoundPresetBox
{
    // The metadata is there to be checked later: the author must survive a rename, and the rating
    // must survive an edit of the tags.
    juce::File warm = writePreset ("User/Warm.qmp", "<Metadata rating=\"2\" tags=\"old\" author=\"Ann\"/>");
    juce::File air = writePreset ("User/Air.qmp");
    juce::File pad = writePreset ("User/Pads/Pad.qmp");
    juce::File blue = writePreset ("Jazz/Blue.qmp");
    std::unique_ptr<torvel::PresetBrowser> browser = makeBrowser();

    PresetEditingFixture()
    {
        placeInWindowPanel (*browser);
        bindBox (*browser);
        scan (*browser);
    }

    // Gives the position in the full entry list, which renamePreset() takes. Row functions such as
    // doubleClickPresetRow() need rowOf() instead. Tests look the index up afresh for each call,
    // since a rename or scan can change the list; -1 means the file has no entry.
    int indexOf (const juce::File& file) const
    {
        const auto& entries = browser->getPresetEntries();
        for (int i = 0; i < entries.size(); ++i)
            if (entries.getReference (i).file == file)
                return i;
        return -1;
    }

    // Works in two steps, from file to entry index and from that index to its place among the
    // visible presets.
    int rowOf (const juce::File& file) const { return browser->getVisiblePresets().indexOf (indexOf (file)); }

    // The highlighted row and the current preset are separate states of the browser, so both are
    // set here. A test that wants nothing chosen has to clear both as well.
    void select (const juce::File& file)
    {
        browser->getPresetList().selectRow (rowOf (file));
        browser->setCurrentPresetFile (file);
    }

    void favourite (const juce::File& file) { addFavourite (*browser, file); }

    /** Every file and folder below the data folder, relative to it. */
    juce::String everythingOnDisk() const
    {
        juce::StringArray paths;
        // Favourites files and the settings folder are left out, so a difference between two
        // results means that a preset or a folder changed. Links are listed but not entered.
        for (const auto& item : juce::RangedDirectoryIterator (data.dataFolder(), true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
            if (! item.getFile().getFileName().endsWith (".fav") && ! item.getFile().isAChildOf (data.settingsFolder()))
                paths.add (item.getFile().getRelativePathFrom (data.dataFolder()));
        // Directory iteration has no fixed order, so the paths are sorted before two results can
        // be compared as text.
        paths.sort (false);
        return paths.joinIntoString ("\n");
    }

    void waitForScan() { waitUntilScanned (*browser); }
};

TEST_F (PresetEditingFixture, HostileNamesAreRefusedAndTouchNothing)
{
    const auto before = everythingOnDisk();
    // Three spaces give the same message as no text at all, so blanks do not count as a name. The
    // names with dots, slashes or a tilde could otherwise act as paths or hidden files. "Air" is
    // well formed but already taken in the same folder as Warm.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        { "", "Preset name cannot be empty" },
        { "   ", "Preset name cannot be empty" },
        { ".", "Preset name is not valid" },
        { "..", "Preset name is not valid" },
        { "../Escaped", "Preset name is not valid" },
        { "Sub/Name", "Preset name is not valid" },
        { "~Home", "Preset name is not valid" },
        { ".torvel-Hidden", "Preset name is not valid" },
        { ".Hidden", "Preset name is not valid" },
        { "Air", "A preset with this name already exists" },
    };
    for (const auto& c : cases)
    {
        const auto result = browser->renamePreset (indexOf (warm), c.text);
        EXPECT_TRUE (result.failed()) << c.text;
        EXPECT_EQ (result.getErrorMessage(), c.error) << c.text;
    }
    // One comparison after the loop covers all the cases, because a file or folder made, moved or
    // removed by one of them would still show.
    EXPECT_EQ (everythingOnDisk(), before);
    EXPECT_TRUE (warm.existsAsFile());
}

TEST_F (PresetEditingFixture, RenameCleansTheNameAndTheFavouriteAndCurrentPresetFollow)
{
    favourite (warm);
    select (warm);
    // Stands for the preset loaded on the processor's side. It starts on the old path, so the
    // later check shows that it was moved on to the new one.
    processorPath = warm.getFullPathName();

    // Dropping "?" and ":" and trimming the blanks turns "  Warm?:  " back into "Warm", the name
    // the file already has. That must count as success, not as a clash with itself.
    EXPECT_TRUE (browser->renamePreset (indexOf (warm), "  Warm?:  ").wasOk());
    EXPECT_TRUE (warm.existsAsFile()) << "the cleaned name is the old one: nothing happens";
    EXPECT_EQ (loads, 0);

    // The outer blanks go, and ".5" goes too, as if it were a file extension: " Bright take.5 "
    // ends up as "Bright take.qmp".
    ASSERT_TRUE (browser->renamePreset (indexOf (warm), " Bright take.5 ").wasOk());
    const auto renamed = root.getChildFile ("User/Bright take.qmp");
    EXPECT_FALSE (warm.exists());
    ASSERT_TRUE (renamed.existsAsFile());
    // The author comes from the original file, so the rename kept the contents.
    EXPECT_EQ (torvel::PresetBrowser::readPresetMetadata (renamed).author, "Ann");
    EXPECT_EQ (favouritesOnDisk(), juce::StringArray ("User/Bright take.qmp"));
    EXPECT_EQ (browser->getCurrentPresetPath(), renamed.getFullPathName());
    EXPECT_EQ (loads, 1) << "the renamed current preset is handed back to the window";
    EXPECT_EQ (processorPath, renamed.getFullPathName());
    EXPECT_EQ (browser->getLastSeenPresetPath(), renamed.getFullPathName());

    const auto longName = juce::String::repeatedString ("x", 200);
    // The entry is looked up under its new path with no wait for a scan in between, so the rename
    // itself must leave the list up to date. Of the 200 letters 128 are kept, which makes a file
    // name of 132 characters with ".qmp".
    ASSERT_TRUE (browser->renamePreset (indexOf (renamed), longName).wasOk());
    EXPECT_TRUE (root.getChildFile ("User/" + longName.substring (0, 128) + ".qmp").existsAsFile());
}

// Needs a file system that tells upper from lower case, since organ.qmp and Organ.qmp must exist
// side by side.
TEST_F (PresetEditingFixture, ACaseOnlyRenameNeverDestroysThePresetOfThatExactName)
{
    const auto lower = root.getChildFile ("User/organ.qmp");
    const auto upper = root.getChildFile ("User/Organ.qmp");
    // The two files differ in their Who attribute, so the checks below can tell whether one was
    // overwritten by the other, which their names alone would not show.
    lower.replaceWithText (presetstest::presetXml ({}, " Who=\"lower\""));
    upper.replaceWithText (presetstest::presetXml ({}, " Who=\"upper\""));
    const auto solo = writePreset ("User/pipe.qmp");
    // These files were written after the fixture's own scan, and renamePreset() needs an index
    // from the entry list.
    scan (*browser);
    favourite (solo);

    const auto clash = browser->renamePreset (indexOf (lower), "Organ");
    EXPECT_EQ (clash.getErrorMessage(), "A preset with this name already exists");
    EXPECT_TRUE (lower.loadFileAsString().contains ("lower"));
    EXPECT_TRUE (upper.loadFileAsString().contains ("upper"));

    // No Pipe.qmp exists beside pipe.qmp, so this change of case is allowed, unlike the one above.
    ASSERT_TRUE (browser->renamePreset (indexOf (solo), "Pipe").wasOk());
    juce::StringArray names;
    // The search does not enter subfolders, which is why Pads/Pad.qmp is absent from the expected
    // list.
    for (const auto& item : juce::RangedDirectoryIterator (root.getChildFile ("User"), false, "*", juce::File::findFiles))
        names.add (item.getFile().getFileName());
    // Passing false sorts by case, with capitals first, so "organ.qmp" comes after "Warm.qmp".
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "Air.qmp,Organ.qmp,Pipe.qmp,Warm.qmp,organ.qmp") << "no working file left behind";
    EXPECT_EQ (favouritesOnDisk(), juce::StringArray ("User/Pipe.qmp"));
}

TEST_F (PresetEditingFixture, TagsAndAuthorAreWrittenTrimmedAndAFailedWriteShowsWhatIsOnDisk)
{
    // The column under x decides which cell a double-click edits. Five pixels past the start of
    // the column lies inside it.
    const auto tagsX = browser->presetColumnStart (torvel::PresetBrowser::tagsColumn) + 5;
    browser->doubleClickPresetRow (rowOf (warm), tagsX);
    ASSERT_TRUE (browser->cellEditor.isVisible());
    browser->cellEditor.setText ("  two words  ", false);
    // Calling the listener function directly stands in for the Return key, so the editor needs no
    // keyboard focus.
    browser->textEditorReturnKeyPressed (browser->cellEditor);
    EXPECT_FALSE (browser->cellEditor.isVisible());
    EXPECT_EQ (torvel::PresetBrowser::readPresetMetadata (warm).tags, "two words");
    // Tags and rating sit in the same metadata, so writing one must not reset the other.
    EXPECT_EQ (torvel::PresetBrowser::readPresetMetadata (warm).rating, 2);

    const auto broken = writePreset ("User/Broken.qmp");
    // The root tag is never closed, so the file cannot be parsed and the write must fail. "Disk"
    // stands in the text but cannot be read as an author either, which is why the row is expected
    // to be blank.
    broken.replaceWithText ("<Cantiflora_SETTINGS author=\"Disk\"");
    scan (*browser);
    const auto authorX = browser->presetColumnStart (torvel::PresetBrowser::authorColumn) + 5;
    browser->doubleClickPresetRow (rowOf (broken), authorX);
    browser->cellEditor.setText ("Someone", false);
    browser->commitInlineEdit (true);
    EXPECT_EQ (browser->getPresetEntries()[indexOf (broken)].author, "") << "the row shows the file, not the unwritten text";
    // The failure has to be reported twice with the same words, in a message box and in the status
    // text.
    ASSERT_FALSE (desktop.boxes.empty());
    EXPECT_EQ (desktop.boxes.back().box.text, "Preset is not valid XML");
    EXPECT_EQ (browser->getStatusText(), "Preset is not valid XML");

    browser->doubleClickPresetRow (rowOf (air), authorX);
    browser->cellEditor.setText ("Dropped", false);
    // air was written without an author, so an author that is still empty shows that Escape
    // discarded the text.
    browser->textEditorEscapeKeyPressed (browser->cellEditor);
    EXPECT_EQ (torvel::PresetBrowser::readPresetMetadata (air).author, "");
}

// Both presets start as favourites and only Warm is current, so the test can tell removing one
// favourite from clearing the whole list.
TEST_F (PresetEditingFixture, DeleteAsksFirstAndTakesTheFavouriteAndCurrentPresetWithIt)
{
    favourite (warm);
    favourite (air);
    select (warm);
    browser->deleteSelectedPreset();
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes[0].box.title, "Delete Preset");
    EXPECT_EQ (desktop.boxes[0].box.text, "Delete preset \"Warm\"?");
    EXPECT_TRUE (warm.existsAsFile()) << "nothing before the answer";
    // Answer 1 is the one that confirms: the deletion runs inside this call, and the disk, the
    // favourites and the current path can be checked right after it. The entry list is checked
    // only after the scan.
    desktop.answer (1);
    EXPECT_FALSE (warm.exists());
    EXPECT_EQ (favouritesOnDisk(), juce::StringArray ("User/Air.qmp"));
    EXPECT_EQ (browser->getCurrentPresetPath(), "");
    waitForScan();
    EXPECT_EQ (indexOf (warm), -1);

    // The file went while the question was open: the handler looks at the disk again.
    select (air);
    browser->deleteSelectedPreset();
    // Removing the file between question and answer makes the check done before the question out
    // of date.
    air.deleteFile();
    desktop.answer (1);
    EXPECT_EQ (browser->getStatusText(), "Preset file does not exist");
}

TEST_F (PresetEditingFixture, TheMoveToMenuListsEditableBanksAndCategoriesAndMovesWithTheFavourite)
{
    favourite (warm);
    select (warm);
    // Building the menu also fills getMoveTargets(), the list that movePreset() resolves its item
    // IDs against.
    const auto menu = browser->buildMoveToMenu();
    juce::StringArray items;
    // Passing true makes the iterator enter submenus, so nested items are collected too. An ID is
    // appended only when it is above zero, which leaves titles such as "User" without a number.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (! it.getItem().isSeparator)
            items.add (it.getItem().text + (it.getItem().itemID > 0 ? ":" + juce::String (it.getItem().itemID) : juce::String()));
    // The IDs start at 2000 and count the targets in order: 2000 is Jazz, 2001 is User itself and
    // 2002 is User/Pads, so an ID minus 2000 is the index into the target list.
    EXPECT_EQ (items.joinIntoString ("|"), "Move To...|Jazz:2000|User|No Category:2001|Pads:2002");
    ASSERT_EQ (browser->getMoveTargets().size(), 3);

    // JUCE menus report 0 when they are closed without a choice, so 0 has to pass as success with
    // no message.
    EXPECT_TRUE (browser->movePreset (warm, 0).wasOk()) << "a dismissed menu does nothing";
    EXPECT_TRUE (browser->movePreset (warm, 2001).wasOk()) << "its own folder: nothing happens";
    EXPECT_TRUE (desktop.boxes.empty());

    ASSERT_TRUE (browser->movePreset (warm, 2002).wasOk());
    const auto moved = root.getChildFile ("User/Pads/Warm.qmp");
    EXPECT_TRUE (moved.existsAsFile());
    EXPECT_FALSE (warm.exists());
    EXPECT_EQ (favouritesOnDisk(), juce::StringArray ("User/Pads/Warm.qmp"));
    EXPECT_EQ (browser->getCurrentPresetPath(), moved.getFullPathName());
    // Unlike a rename, a move updates the current path without handing the preset back to be
    // loaded.
    EXPECT_EQ (loads, 0) << "a move does not load";
    waitForScan();

    const auto other = writePreset ("Jazz/Air.qmp");
    // Target 2000 is Jazz, where an Air.qmp was just written. The move must fail and leave both
    // files in place instead of replacing one.
    EXPECT_EQ (browser->movePreset (air, 2000).getErrorMessage(), "A preset with this name already exists");
    EXPECT_TRUE (air.existsAsFile());
    EXPECT_TRUE (other.existsAsFile());
}

TEST_F (PresetEditingFixture, AMoveTargetReplacedByALinkOutOfTheLibraryIsRefused)
{
    select (air);
    // The returned menu is not needed here; the call is made for the target list it fills.
    browser->buildMoveToMenu();
    // Index 2 belongs to ID 2002, so this confirms that the move below aims at the folder about to
    // be replaced.
    ASSERT_EQ (browser->getMoveTargets()[2].folder, root.getChildFile ("User/Pads"));
    const auto outside = data.dataFolder().getChildFile ("Outside");
    outside.createDirectory();
    root.getChildFile ("User/Pads").deleteRecursively();
    // The path in the target list stays the same while the folder behind it changes, so a check
    // made only when the menu was built would miss this. The location has to be checked again at
    // the moment of the move.
    presetstest::makeLink (root.getChildFile ("User/Pads"), outside);

    EXPECT_EQ (browser->movePreset (air, 2002).getErrorMessage(), "Preset location is not valid");
    EXPECT_TRUE (air.existsAsFile());
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PresetEditingFixture, ShowInFolderHandsTheFolderToTheFileManagerAsOnePathAndRunsNothing)
{
    // A shell given this folder name would run the command inside it and create a file called "x".
    // The absence of that file is what the later checks rely on.
    const auto odd = writePreset ("User/$(touch x)/Odd.qmp");
    scan (*browser);
    select (odd);
    browser->showSelectedPresetInFolder();
    ASSERT_EQ (desktop.openedFolders.size(), 1u);
    EXPECT_EQ (desktop.openedFolders[0], odd.getParentDirectory());

    // The real desktop layer starts programs with an argument list: the odd folder name reaches
    // the program as one argument, and no shell ever reads it.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto marker = odd.getParentDirectory().getChildFile ("marker");
    torvel::DesktopServices::startProgram ({ "touch", marker.getFullPathName() });
    // The program runs as a process of its own, so its result has to be waited for. Once the
    // marker exists the program has received the full path, and looking for "x" makes sense.
    ASSERT_TRUE (messagepump::until ([&] { return marker.existsAsFile(); }));
    // A relative "x" would appear in the directory the program was started from, so the working
    // directory is checked as well as the preset's folder.
    EXPECT_FALSE (cwd.getChildFile ("x").exists());
    EXPECT_FALSE (odd.getParentDirectory().getChildFile ("x").exists());

    browser->getPresetList().deselectAllRows();
    // Clearing only the list row would leave the current preset set, so both are emptied before
    // the refusal is expected.
    browser->setCurrentPresetFile ({});
    browser->showSelectedPresetInFolder();
    EXPECT_EQ (desktop.openedFolders.size(), 1u);
    EXPECT_EQ (browser->getStatusText(), "Select a preset first");
}

TEST_F (PresetEditingFixture, HeaderClicksSortAndGripDragsResizeWithinTheMinimums)
{
    const auto header = browser->getPresetHeaderBounds();
    EXPECT_EQ (header.getX(), browser->getPresetList().getX());
    EXPECT_EQ (header.getY(), browser->presetsLabel.getBottom());
    const auto widths = browser->getColumnWidths();
    const int y = header.getCentreY();
    const int nameX = header.getX() + 40;
    // The columns begin 30 pixels into the header. Adding the NAME and RATING widths gives the
    // start of TAGS, and 10 more lands well inside it, clear of the grip.
    const int tagsX = header.getX() + 30 + widths[0] + widths[1] + 10;

    ASSERT_EQ (browser->getSortColumn(), torvel::PresetBrowser::nameColumn);
    // The list already sorts by name, so this click on the same column only turns the direction
    // round. The next click picks another column, which starts ascending again.
    browser->mouseDown (controlstest::mouseAt (*browser, { static_cast<float> (nameX), static_cast<float> (y) }));
    EXPECT_FALSE (browser->isSortAscending());
    browser->mouseDown (controlstest::mouseAt (*browser, { static_cast<float> (tagsX), static_cast<float> (y) }));
    EXPECT_EQ (browser->getSortColumn(), torvel::PresetBrowser::tagsColumn);
    EXPECT_TRUE (browser->isSortAscending());

    // This is the border between NAME and RATING, reported as border 0. Its grip reaches 4 pixels
    // to either side, so 5 pixels away gives -1. The bottom edge of a JUCE rectangle lies outside
    // it, hence -1 there too.
    const int border = header.getX() + 30 + widths[0];
    EXPECT_EQ (browser->headerBorderAt ({ border - 4, y }), 0);
    EXPECT_EQ (browser->headerBorderAt ({ border + 4, y }), 0);
    EXPECT_EQ (browser->headerBorderAt ({ border + 5, y }), -1);
    EXPECT_EQ (browser->headerBorderAt ({ border, header.getBottom() }), -1);

    const int sum = widths[0] + widths[1];
    // Plays a whole press, drag and release. The press position is passed along with the drag
    // event so that the distance moved can be worked out. It presses at the original border, so it
    // fits only while that border has not moved.
    const auto drag = [&] (int toX) {
        const juce::Point<float> down (static_cast<float> (border), static_cast<float> (y));
        browser->mouseDown (controlstest::mouseAt (*browser, down));
        browser->mouseDrag (controlstest::mouseEvent (*browser, { static_cast<float> (toX), static_cast<float> (y) }, down, juce::ModifierKeys::leftButtonModifier, 1, true));
        browser->mouseUp (controlstest::mouseAt (*browser, { static_cast<float> (toX), static_cast<float> (y) }));
    };
    drag (border + 500);
    // Dragging 500 pixels right asks for more than RATING can give. It stops at its minimum of 56
    // and NAME takes the rest, so the two widths still add up to the same sum.
    EXPECT_EQ (browser->getColumnWidths()[1], 56);
    EXPECT_EQ (browser->getColumnWidths()[0] + browser->getColumnWidths()[1], sum);
    EXPECT_EQ (browser->getSortColumn(), torvel::PresetBrowser::tagsColumn) << "a grip press does not sort";
    // The rows follow: the RATING column starts where the new NAME width ends.
    EXPECT_EQ (browser->presetColumnStart (torvel::PresetBrowser::ratingColumn), 30 + browser->getColumnWidths()[0]);

    // The border has moved with the new NAME width, so the grip position is worked out again and
    // the press is written out here instead of calling drag().
    const int movedBorder = header.getX() + 30 + browser->getColumnWidths()[0];
    const juce::Point<float> down (static_cast<float> (movedBorder), static_cast<float> (y));
    browser->mouseDown (controlstest::mouseAt (*browser, down));
    browser->mouseDrag (controlstest::mouseEvent (*browser, { 0.0f, static_cast<float> (y) }, down, juce::ModifierKeys::leftButtonModifier, 1, true));
    browser->mouseUp (controlstest::mouseAt (*browser, { 0.0f, static_cast<float> (y) }));
    // The drag to x = 0 would squeeze NAME to nothing, but it stops at its own minimum of 140 and
    // RATING gets the remainder of the sum.
    EXPECT_EQ (browser->getColumnWidths()[0], 140);
    EXPECT_EQ (browser->getColumnWidths()[0] + browser->getColumnWidths()[1], sum);
}

TEST_F (PresetEditingFixture, AClickOnTheBackdropAppliesTheCellEditAndCloses)
{
    // The browser has to be showing first, or the later check that it closed would pass without
    // proving anything.
    browser->setVisible (true);
    browser->doubleClickPresetRow (rowOf (air), browser->presetColumnStart (torvel::PresetBrowser::authorColumn) + 5);
    browser->cellEditor.setText ("Backdrop", false);
    // The point (5, 5) lies on the backdrop outside the panel. Such a click saves a cell edit,
    // where Escape would drop it.
    browser->mouseDown (controlstest::mouseAt (*browser, { 5.0f, 5.0f }));
    EXPECT_EQ (torvel::PresetBrowser::readPresetMetadata (air).author, "Backdrop");
    EXPECT_EQ (browser->getInlineEditKind(), -1);
    // The author and the edit state are checked at once, but the closing is given time on the
    // message loop.
    EXPECT_TRUE (messagepump::until ([this] { return ! browser->isVisible(); }));
}

TEST_F (PresetEditingFixture, EveryToolbarButtonIsWiredAndFinishesPendingEditsFirst)
{
    // With no row, no current preset and no single bank selected, each of these buttons can only
    // answer with its refusal. The message then shows that the click arrived, and nothing on disk
    // is at risk.
    browser->getPresetList().deselectAllRows();
    browser->setCurrentPresetFile ({});
    browser->setSelectedBank (torvel::PresetBrowser::allPresetsName);
    const struct
    {
        torvel::PresetBrowserIconButton* button;
        const char* message;
    } cases[] = {
        { &browser->removeBankButton, "Select an editable bank first" },
        { &browser->addCategoryButton, "Select an editable bank first" },
        { &browser->removeCategoryButton, "Select an editable category first" },
        { &browser->assignCategoryButton, "Select a preset first" },
        { &browser->deletePresetButton, "Select a preset first" },
        { &browser->showInFolderButton, "Select a preset first" },
        { &browser->exportButton, "Select a bank to export" },
    };
    for (const auto& c : cases)
    {
        const auto name = c.button->getName();
        // A cell edit in progress is applied first.
        browser->doubleClickPresetRow (rowOf (air), browser->presetColumnStart (torvel::PresetBrowser::authorColumn) + 5);
        browser->cellEditor.setText (name, false);
        // The double-click may have selected the row. Left selected, it would make the preset
        // buttons act on air instead of refusing.
        browser->getPresetList().deselectAllRows();
        // Emptying the list makes sure that the box read below comes from this click and not from
        // an earlier round.
        desktop.boxes.clear();
        c.button->triggerClick();
        // triggerClick() only posts the click, so the message queue has to be run before its
        // effects can be checked.
        messagepump::drain();
        EXPECT_EQ (torvel::PresetBrowser::readPresetMetadata (air).author, name);
        ASSERT_FALSE (desktop.boxes.empty()) << name;
        EXPECT_EQ (desktop.boxes.back().box.text, c.message) << name;

        // A half-typed bank name is dropped.
        browser->beginNewBank();
        browser->locationNameField.setText ("Dropped", true);
        // The same button is pressed again with a bank name pending. Text in this field is
        // discarded, whereas text in a cell was saved above.
        c.button->triggerClick();
        messagepump::drain();
        EXPECT_EQ (browser->getLocationEditMode(), 0) << name;
        EXPECT_FALSE (root.getChildFile ("Dropped").exists()) << name;
    }
    EXPECT_TRUE (desktop.openedFolders.empty());
}
} // namespace
