// The save panel on a temporary preset tree: what it proposes from the current preset, the boxes it
// fills from disk, the names it refuses before anything is written, the folders it creates, the
// asynchronous overwrite question and its second look at the disk, and where everything lies.
#include "PresetTestSupport.h"

#include "controls/PresetTreeSupport.h"
#include "controls/Snapshot.h"
#include "presets/PresetSaveWindow.h"

#include <vector>

namespace
{
using Details = torvel::PresetSaveWindow::SaveDetails;
using Rect = juce::Rectangle<int>;

/** A 900 x 626 window holding the panel as the plug-in window does, with the preset root of the
    temporary library; its save callback records the details and writes a preset file. */
struct PresetSaveWindowTest : presetstest::PresetLibraryFixture
{
    // Declared before the panel and so destroyed after it, which lets the panel leave a parent
    // that still exists.
    juce::Component window;
    torvel::PresetSaveWindow panel;
    std::vector<Details> delivered;
    juce::Result callbackResult = juce::Result::ok();

    PresetSaveWindowTest()
    {
        window.setBounds (0, 0, 900, 626);
        // addChildComponent leaves the panel hidden, so a later isVisible proves that open showed
        // it.
        window.addChildComponent (panel);
        panel.setBounds (window.getLocalBounds());
        panel.presetRoot = root;
    }

    void open (const juce::String& currentPreset = {})
    {
        panel.open (nullptr, currentPreset, [this] (const Details& details) {
            // Recorded before the result is looked at, so a failing save counts as delivered too.
            // The callback creates no folder, so the panel must have made the target folder before
            // calling.
            delivered.push_back (details);
            if (callbackResult.wasOk())
                details.file.replaceWithText (presetstest::presetXml());
            return callbackResult;
        });
    }

    /** Chooses a box item as a user's pick does (the listener hears it at once). */
    static void choose (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }

    /** Replaces a field's text as typing does; its change message is delivered. */
    static void type (torvel::PresetBrowserMetadataEditor& field, const juce::String& text)
    {
        // A TextEditor posts its change message instead of calling listeners at once; without the
        // drain the Save button would still reflect the old text.
        field.setText (text, true);
        messagepump::drain();
    }

    /** Every file and folder below the data folder, relative to it. */
    juce::String everythingOnDisk() const
    {
        // Starts at the data folder and not at the preset root, so that a stray write outside the
        // library shows up as well. The order of directory iteration is not fixed, hence the sort
        // before two listings are compared.
        juce::StringArray paths;
        for (const auto& entry : juce::RangedDirectoryIterator (data.root(), true, "*", juce::File::findFilesAndDirectories))
            paths.add (entry.getFile().getRelativePathFrom (data.root()));
        paths.sort (false);
        return paths.joinIntoString (",");
    }

    // Gives the menu as text:id items joined by commas, with - for a separator.
    juce::String boxItems (juce::ComboBox& box) { return controlstest::describe (*box.getRootMenu()); }

    /** The titles and texts of the boxes put up so far. */
    juce::StringArray boxesShown() const
    {
        // Answering removes a box from desktop.boxes, so this lists the ones still waiting for an
        // answer.
        juce::StringArray shown;
        for (const auto& open : desktop.boxes)
            shown.add (open.box.title + ": " + open.box.text);
        return shown;
    }
};

TEST_F (PresetSaveWindowTest, OpeningProposesBankCategoryAndNameFromTheCurrentPresetsPlace)
{
    // These two are the only presets on disk. The other paths below name no file, yet they get a
    // proposal too, so it has to come from the path alone.
    writePreset ("Jazz/Warm/Organ.qmp");
    writePreset ("Factory/(Init).qmp");
    // The first folder below the root is the bank and the second the category; deeper ones are
    // dropped, so Jazz/Warm/Deeper/Down.qmp gives Jazz, Warm and Down. A file directly in the root
    // or outside it keeps its name but falls back to User and No Category, and no preset at all
    // gives Custom Preset.
    struct Case
    {
        juce::String path;
        const char* bank;
        const char* category;
        const char* name;
    } const cases[] = {
        { root.getChildFile ("Factory/(Init).qmp").getFullPathName(), "Factory", "No Category", "(Init)" },
        { root.getChildFile ("Jazz/Organ.qmp").getFullPathName(), "Jazz", "No Category", "Organ" },
        { root.getChildFile ("Jazz/Warm/Organ.qmp").getFullPathName(), "Jazz", "Warm", "Organ" },
        { root.getChildFile ("Jazz/Warm/Deeper/Down.qmp").getFullPathName(), "Jazz", "Warm", "Down" },
        { root.getChildFile ("Jazz/Gone/Missing.qmp").getFullPathName(), "Jazz", "Gone", "Missing" },
        { root.getChildFile ("Loose.qmp").getFullPathName(), "User", "No Category", "Loose" },
        { data.root().getChildFile ("Elsewhere/Outside.qmp").getFullPathName(), "User", "No Category", "Outside" },
        { {}, "User", "No Category", "Custom Preset" },
    };
    for (const auto& c : cases)
    {
        open (c.path);
        EXPECT_EQ (panel.bankBox.getText(), c.bank) << c.path;
        EXPECT_EQ (panel.categoryBox.getText(), c.category) << c.path;
        EXPECT_EQ (panel.nameField.getText(), c.name) << c.path;
        EXPECT_TRUE (panel.isVisible());
        EXPECT_TRUE (panel.saveButton.isEnabled()) << c.path;
        panel.close();
    }
}

TEST_F (PresetSaveWindowTest, OpeningPrefillsTheCurrentPresetsMetadataAndAMissingFileGivesNone)
{
    const auto tagged = writePreset ("Jazz/Warm/Organ.qmp", "<PresetMetadata rating=\"4\" tags=\"warm, slow\" author=\"Ada\"/>");
    open (tagged.getFullPathName());
    EXPECT_EQ (panel.ratingSelector.getRating(), 4);
    EXPECT_EQ (panel.tagsField.getText(), "warm, slow");
    EXPECT_EQ (panel.authorField.getText(), "Ada");

    // Opened again without a close, so the values of Organ are still in the fields and have to be
    // cleared. The name comes from the path, although the file is not there.
    open (root.getChildFile ("Jazz/Warm/Gone.qmp").getFullPathName());
    EXPECT_EQ (panel.ratingSelector.getRating(), 0);
    EXPECT_EQ (panel.tagsField.getText(), "");
    EXPECT_EQ (panel.authorField.getText(), "");
    EXPECT_EQ (panel.nameField.getText(), "Gone");
}

TEST_F (PresetSaveWindowTest, TheBoxesListTheFoldersOnDiskWithoutHiddenWorkingFolders)
{
    writePreset ("Jazz/Warm/Organ.qmp");
    // A working folder can also lie inside a bank, so the prefix has to be filtered from the
    // categories as well as from the banks.
    writePreset ("Jazz/.torvel-Cold.importing/Organ.qmp");
    writePreset ("jazz 10/Organ.qmp");
    writePreset ("jazz 9/Organ.qmp");
    writePreset ("Factory/Bright/(Init).qmp");
    // On a case-sensitive file system this is a second folder beside Factory, but the bank box
    // offers the name once.
    writePreset ("factory/Other.qmp");
    writePreset ("Loose.qmp");
    root.getChildFile (".torvel-Rock.backup").createDirectory();
    root.getChildFile (".torvel-Jazz.qmp.writing").replaceWithText ("partial");
    root.getChildFile ("~old").createDirectory();
    root.getChildFile ("User").createDirectory();
    const auto outside = data.root().getChildFile ("Shared");
    outside.getChildFile ("Deep").createDirectory();
    presetstest::makeLink (root.getChildFile ("Linked"), outside);

    open (root.getChildFile ("Jazz/Warm/Organ.qmp").getFullPathName());
    // New Bank has id 1, User and Factory hold 2 and 3, and the other folders follow from 4 in
    // natural order, which puts jazz 9 before jazz 10. The hidden entries, the file Loose.qmp and
    // ~old are left out, while a linked folder is offered.
    EXPECT_EQ (boxItems (panel.bankBox), "New Bank...:1,-,User:2,Factory:3,Jazz:4,jazz 9:5,jazz 10:6,Linked:7");
    EXPECT_EQ (boxItems (panel.categoryBox), "No Category:1,New Category...:2,-,Warm:3");
    EXPECT_EQ (panel.categoryBox.getSelectedId(), 3);

    choose (panel.bankBox, 3);
    EXPECT_EQ (boxItems (panel.categoryBox), "No Category:1,New Category...:2,-,Bright:3") << "the factory folder's own categories";
    EXPECT_EQ (panel.categoryBox.getSelectedId(), 1) << "changing the bank resets the category";
    choose (panel.bankBox, 2);
    EXPECT_EQ (boxItems (panel.categoryBox), "No Category:1,New Category...:2") << "a bank without a folder";
    choose (panel.bankBox, 7);
    EXPECT_EQ (boxItems (panel.categoryBox), "No Category:1,New Category...:2,-,Deep:3");
}

TEST_F (PresetSaveWindowTest, NamesAreCleanedAndEveryNameThatIsNotOneFileNameIsRefusedBeforeAnythingIsWritten)
{
    writePreset ("Jazz/Organ.qmp");
    // This name and the next are both 200 characters long and must shrink to 128. The first is cut
    // at the end; the second keeps its short ending, so 126 letters and .x remain.
    const juce::String longName = juce::String::repeatedString ("x", 200);
    const juce::String longFolder = juce::String::repeatedString ("y", 198) + ".x";
    struct Case
    {
        juce::String name;
        juce::String newBank;     // empty: the bank box's "User"
        juce::String newCategory; // empty: "No Category"
        juce::String refusal;     // empty: saved to file
        juce::String file;
    } const cases[] = {
        { "??", {}, {}, "Enter a preset name", {} },
        { "..", {}, {}, "Preset name is not valid", {} },
        { ".", {}, {}, "Preset name is not valid", {} },
        { "~Organ", {}, {}, "Preset name is not valid", {} },
        { ".torvel-Organ", {}, {}, "Preset name is not valid", {} },
        { ".Pad", {}, {}, "Preset name is not valid", {} },
        { "Organ", "..", {}, "Bank name is not valid", {} },
        { "Organ", "~tmp", {}, "Bank name is not valid", {} },
        { "Organ", ".torvel-Jazz.backup", {}, "Bank name is not valid", {} },
        { "Organ", "??", {}, "Choose a bank", {} },
        { "Organ", {}, "..", "Category name is not valid", {} },
        { "Organ", {}, "~Warm", "Category name is not valid", {} },
        { "Warm.Pad", {}, {}, {}, "User/Warm.qmp" },
        { "A#1", "A#1", {}, {}, "A1/A#1.qmp" },
        { " ../Up ", {}, {}, {}, "User/..qmp" },
        { "Organ", "FACTORY", "Bright", {}, "Factory/Bright/Organ.qmp" },
        { longName, {}, {}, {}, "User/" + longName.substring (0, 128) + ".qmp" },
        { "Organ", longFolder, {}, {}, longFolder.substring (0, 126) + ".x/Organ.qmp" },
    };
    for (const auto& c : cases)
    {
        open (root.getChildFile ("Jazz/Organ.qmp").getFullPathName());
        // The opened preset proposes Jazz; choosing User gives every case the same bank to start
        // from.
        choose (panel.bankBox, 2);
        if (c.newBank.isNotEmpty())
        {
            choose (panel.bankBox, panel.newBankItemId);
            type (panel.newBankField, c.newBank);
        }
        if (c.newCategory.isNotEmpty())
        {
            choose (panel.categoryBox, panel.newCategoryItemId);
            type (panel.newCategoryField, c.newCategory);
        }
        type (panel.nameField, c.name);
        // Taken after the typing and just before save, because earlier cases have already written
        // files into the same tree.
        const auto before = everythingOnDisk();
        const auto boxesBefore = desktop.boxes.size();
        delivered.clear();

        panel.save();

        if (c.refusal.isNotEmpty())
        {
            EXPECT_TRUE (delivered.empty()) << c.name;
            EXPECT_EQ (everythingOnDisk(), before) << c.name << ": nothing written";
            EXPECT_EQ (panel.statusLabel.getText(), c.refusal) << c.name;
            ASSERT_EQ (desktop.boxes.size(), boxesBefore + 1) << c.name;
            EXPECT_EQ (desktop.boxes.back().box.title, "Problem saving preset");
            EXPECT_EQ (desktop.boxes.back().box.text, c.refusal);
            EXPECT_TRUE (panel.isVisible()) << c.name;
            // The field keeps the raw text and not the cleaned form, so the user can correct what
            // was typed.
            EXPECT_EQ (panel.nameField.getText(), c.name) << "the input stays";
        }
        else
        {
            ASSERT_EQ (delivered.size(), 1u) << c.name << " " << panel.statusLabel.getText();
            EXPECT_EQ (delivered[0].file, root.getChildFile (c.file)) << c.name;
            EXPECT_EQ (delivered[0].folder, delivered[0].file.getParentDirectory());
            EXPECT_EQ (delivered[0].name, torvel::PresetSaveWindow::cleanPresetName (c.name));
            EXPECT_TRUE (delivered[0].file.existsAsFile());
            EXPECT_FALSE (panel.isVisible()) << "a saved preset closes the panel";
        }
        // Answers what is left over with 0, so that no box of this case is still waiting in the
        // next one.
        while (! desktop.boxes.empty())
            desktop.answer (0);
    }
}

TEST_F (PresetSaveWindowTest, AnExistingPresetIsReplacedOnlyAfterTheQuestionAndTheDiskIsCheckedAgainOnTheAnswer)
{
    const auto existing = writePreset ("User/Organ.qmp", "<PresetMetadata rating=\"2\"/>");
    const auto original = existing.loadFileAsString();
    open (existing.getFullPathName());

    panel.save();
    ASSERT_EQ (boxesShown(), juce::StringArray ({ "Overwrite Preset: A preset named \"Organ\" already exists. Overwrite it?" }));
    EXPECT_EQ (desktop.boxes[0].box.buttons, torvel::DesktopServices::MessageBox::Buttons::okCancel);
    EXPECT_TRUE (delivered.empty()) << "nothing before the answer";

    desktop.answer (0);
    EXPECT_TRUE (delivered.empty()) << "cancelled";
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (existing.loadFileAsString(), original);

    // The preset changes on disk while the question is up: the answer was about the old one, so
    // the user is asked again.
    panel.save();
    ASSERT_EQ (desktop.boxes.size(), 1u);
    existing.replaceWithText (presetstest::presetXml ("<PresetMetadata rating=\"5\" tags=\"from another instance\"/>"));
    // Puts the time an hour ahead, since a write right after the first could otherwise carry the
    // same timestamp on a file system with coarse times.
    existing.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1));
    desktop.answer (1);
    EXPECT_TRUE (delivered.empty()) << "not replaced unseen";
    ASSERT_EQ (desktop.boxes.size(), 1u) << "asked again";
    EXPECT_EQ (desktop.boxes[0].box.title, "Overwrite Preset");

    desktop.answer (1);
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_EQ (delivered[0].file, existing);
    // This is the rating from the field, filled when the panel opened, and not the 5 that was
    // written to disk meanwhile.
    EXPECT_EQ (delivered[0].rating, 2);
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (PresetSaveWindowTest, AnAnswerActsOnlyOnWhatIsOnDiskThen)
{
    const auto existing = writePreset ("User/Organ.qmp");
    const auto elsewhere = data.root().getChildFile ("Elsewhere/Organ.qmp");
    elsewhere.getParentDirectory().createDirectory();
    elsewhere.replaceWithText ("someone else's file");

    // Each change is made while the question is up. With the file gone there is nothing left to
    // overwrite and the save goes ahead; with a link on the way the path no longer resolves into
    // the library, so the save is refused even though the user agreed.
    struct Case
    {
        const char* what;
        std::function<void()> meanwhile;
        bool delivers;
        const char* error;
    } const cases[] = {
        { "removed meanwhile", [&] { existing.deleteFile(); }, true, "" },
        { "replaced by a link out of the library", [&] { existing.deleteFile(); presetstest::makeLink (existing, elsewhere); }, false, "Preset location is not valid" },
        { "its folder replaced by a link out of the library", [&] { root.getChildFile ("User").deleteRecursively(); presetstest::makeLink (root.getChildFile ("User"), elsewhere.getParentDirectory()); }, false, "Preset location is not valid" },
    };
    for (const auto& c : cases)
    {
        // Removes a linked User folder as a link; the files behind it belong to the foreign folder
        // and must survive for the comparison below.
        if (root.getChildFile ("User").isSymbolicLink())
            std::filesystem::remove (root.getChildFile ("User").getFullPathName().toStdString());
        root.getChildFile ("User").deleteRecursively();
        writePreset ("User/Organ.qmp");
        delivered.clear();
        open (existing.getFullPathName());
        panel.save();
        ASSERT_EQ (desktop.boxes.size(), 1u) << c.what;
        c.meanwhile();
        desktop.answer (1);
        EXPECT_EQ (delivered.size(), c.delivers ? 1u : 0u) << c.what;
        EXPECT_EQ (panel.statusLabel.getText(), c.error) << c.what;
        EXPECT_EQ (elsewhere.loadFileAsString(), "someone else's file") << c.what;
        // A refusal puts up an error box, which has to go before the next case expects exactly
        // one.
        while (! desktop.boxes.empty())
            desktop.answer (0);
    }
}

TEST_F (PresetSaveWindowTest, AnAnswerToAPanelClosedInTheMeantimeDoesNothing)
{
    const auto existing = writePreset ("User/Organ.qmp");
    open (existing.getFullPathName());
    panel.save();
    panel.close();
    desktop.answer (1);
    EXPECT_TRUE (delivered.empty());

    // Harder than the closed panel: it is visible again and shows the same preset, so neither its
    // visibility nor the file can tell that the answer belongs to an earlier opening.
    open (existing.getFullPathName());
    panel.save();
    open (existing.getFullPathName());
    desktop.answer (1);
    EXPECT_TRUE (delivered.empty()) << "asked before the panel was opened again";
}

TEST_F (PresetSaveWindowTest, AFailedSaveIsShownAndKeepsThePanelOpenWithTheInput)
{
    callbackResult = juce::Result::fail ("Could not write the preset");
    open();
    type (panel.nameField, "Night Drive");
    type (panel.tagsField, "dark");
    panel.ratingSelector.setRating (3);
    panel.save();
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_EQ (delivered[0].tags, "dark");
    EXPECT_EQ (delivered[0].rating, 3);
    EXPECT_EQ (panel.statusLabel.getText(), "Could not write the preset");
    EXPECT_EQ (boxesShown(), juce::StringArray ({ "Problem saving preset: Could not write the preset" }));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.nameField.getText(), "Night Drive");
    EXPECT_EQ (panel.tagsField.getText(), "dark");
    EXPECT_EQ (panel.ratingSelector.getRating(), 3);

    torvel::PresetSaveWindow unconfigured;
    unconfigured.presetRoot = root;
    // A panel without a save callback must report that instead of calling an empty function.
    unconfigured.open (nullptr, {}, nullptr);
    unconfigured.save();
    EXPECT_EQ (unconfigured.statusLabel.getText(), "Preset saving is not configured");
}

TEST_F (PresetSaveWindowTest, ANewBankOrCategoryGrowsThePanelByARowAndEnablesSaveOnceNamed)
{
    writePreset ("User/Warm/Organ.qmp");
    writePreset ("Jazz/Cold/Organ.qmp");
    open (root.getChildFile ("Jazz/Cold/Organ.qmp").getFullPathName());
    // Centred in 900 x 626: (900 - 320) / 2 is 290 and (626 - 261) / 2 is 182 after rounding down.
    // Each extra row adds 28 to the height and so moves the top up by 14, to 168 and then to 154.
    EXPECT_EQ (panel.getPanelBounds(), Rect (290, 182, 320, 261));
    EXPECT_FALSE (panel.newBankField.isVisible());

    choose (panel.bankBox, panel.newBankItemId);
    EXPECT_EQ (panel.getPanelBounds(), Rect (290, 168, 320, 289));
    EXPECT_TRUE (panel.newBankField.isVisible());
    // The new bank has no folder to list yet, so the box falls back to User and no longer offers
    // the Cold of Jazz.
    EXPECT_EQ (boxItems (panel.categoryBox), "No Category:1,New Category...:2,-,Warm:3") << "the categories of User";
    EXPECT_FALSE (panel.saveButton.isEnabled());
    type (panel.newBankField, "Blues");
    EXPECT_TRUE (panel.saveButton.isEnabled());

    // Needing a second name disables Save again although the bank is already named; both fields
    // must be filled.
    choose (panel.categoryBox, panel.newCategoryItemId);
    EXPECT_EQ (panel.getPanelBounds(), Rect (290, 154, 320, 317));
    EXPECT_FALSE (panel.saveButton.isEnabled());
    type (panel.newCategoryField, "Late");
    EXPECT_TRUE (panel.saveButton.isEnabled());

    // Rows with both extra fields: NAME, BANK, new bank, CATEGORY, new category, RATING, TAGS, AUTHOR.
    const juce::Component* controls[] = { &panel.nameField, &panel.bankBox, &panel.newBankField, &panel.categoryBox, &panel.newCategoryField, &panel.ratingSelector, &panel.tagsField, &panel.authorField };
    // The panel's top, 14 of padding and 35 for the title part give 203 for the first row. Rows
    // are 24 high and 28 apart, so after eight of them y is 427.
    int y = 154 + 14 + 35;
    for (const auto* control : controls)
    {
        EXPECT_EQ (control->getBounds(), Rect (380, y, 216, 24));
        y += 28;
    }
    // The last row leaves y one gap of 4 too far; taking it back and adding 8 puts the buttons at
    // 431.
    EXPECT_EQ (panel.saveButton.getBounds(), Rect (510, y - 4 + 8, 86, 26));

    panel.save();
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_EQ (delivered[0].file, root.getChildFile ("Blues/Late/Organ.qmp"));
    EXPECT_EQ (delivered[0].bank, "Blues");
    EXPECT_EQ (delivered[0].category, "Late");
    EXPECT_TRUE (root.getChildFile ("Blues/Late").isDirectory());
}

TEST_F (PresetSaveWindowTest, AFolderOnDiskIsSavedIntoUnderItsOwnName)
{
    writePreset ("Jazz#1/Organ.qmp");
    // A bank picked from the box is an existing folder and keeps its #; a typed bank name goes
    // through the cleaning that would make it Jazz1.
    open (root.getChildFile ("Jazz#1/Organ.qmp").getFullPathName());
    EXPECT_EQ (panel.bankBox.getText(), "Jazz#1");
    type (panel.nameField, "Second");
    panel.save();
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_EQ (delivered[0].file, root.getChildFile ("Jazz#1/Second.qmp"));
    EXPECT_FALSE (root.getChildFile ("Jazz1").exists()) << "never a folder built from the cleaned name";
}

TEST_F (PresetSaveWindowTest, ChildrenLieWhereThePanelPutsThemInThePluginWindow)
{
    open();
    // The numbers follow from the panel at (290, 182) and its width of 320: 14 of padding puts the
    // labels at 304 and the right edge of the fields at 596, which Save shares (510 + 86). Rows
    // are 28 apart from 231 on, and Cancel ends 8 before Save.
    struct Case
    {
        juce::Component* component;
        Rect bounds;
    } const cases[] = {
        { &panel.titleLabel, { 304, 187, 160, 24 } },
        { &panel.closeButton, { 578, 188, 22, 22 } },
        { &panel.statusLabel, { 430, 189, 136, 20 } },
        { &panel.nameLabel, { 304, 231, 76, 24 } },
        { &panel.nameField, { 380, 231, 216, 24 } },
        { &panel.bankLabel, { 304, 259, 76, 24 } },
        { &panel.bankBox, { 380, 259, 216, 24 } },
        { &panel.categoryLabel, { 304, 287, 76, 24 } },
        { &panel.categoryBox, { 380, 287, 216, 24 } },
        { &panel.ratingLabel, { 304, 315, 76, 24 } },
        { &panel.ratingSelector, { 380, 315, 216, 24 } },
        { &panel.tagsLabel, { 304, 343, 76, 24 } },
        { &panel.tagsField, { 380, 343, 216, 24 } },
        { &panel.authorLabel, { 304, 371, 76, 24 } },
        { &panel.authorField, { 380, 371, 216, 24 } },
        { &panel.saveButton, { 510, 403, 86, 26 } },
        { &panel.cancelButton, { 416, 403, 86, 26 } },
    };
    EXPECT_EQ (panel.getBounds(), Rect (0, 0, 900, 626));
    EXPECT_EQ (panel.getPanelBounds(), Rect (290, 182, 320, 261));
    for (const auto& c : cases)
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.component->getName() << " " << c.bounds.toString();
    EXPECT_FALSE (panel.newBankField.isVisible());
    EXPECT_FALSE (panel.newCategoryField.isVisible());
}

TEST_F (PresetSaveWindowTest, ThePanelRuleKeepsTheSizeWithinItsBoundsAndCentresIt)
{
    // A preferred height of 320 comes out as 261, and 200 x 200 is raised to 300 x 260. That
    // minimum holds even when the window is too small for it: in 310 x 270 centring would give 5
    // and 5, but the position does not go below 8, and in 300 x 250 the panel ends at 308 and 268,
    // beyond the window.
    struct Case
    {
        int windowWidth, windowHeight, preferredWidth, preferredHeight;
        Rect panelBounds;
    } const cases[] = {
        { 900, 626, 320, 320, { 290, 182, 320, 261 } },
        { 900, 626, 200, 200, { 300, 183, 300, 260 } },
        { 340, 300, 320, 320, { 10, 19, 320, 261 } },
        { 310, 270, 320, 320, { 8, 8, 300, 260 } },
        { 300, 250, 320, 320, { 8, 8, 300, 260 } },
    };
    for (const auto& c : cases)
    {
        window.setSize (c.windowWidth, c.windowHeight);
        panel.preferredWidth = c.preferredWidth;
        panel.preferredHeight = c.preferredHeight;
        open();
        EXPECT_EQ (panel.getPanelBounds(), c.panelBounds) << c.windowWidth << "x" << c.windowHeight;
    }
}

TEST_F (PresetSaveWindowTest, ReturnInANameFieldClicksSaveAndEscapeOrAPressOutsideCloses)
{
    open();
    type (panel.nameField, "  ");
    EXPECT_FALSE (panel.saveButton.isEnabled()) << "a name of spaces";
    // The key goes straight to the field, and the drain gives a click that was posted by mistake
    // the chance to show itself.
    panel.nameField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    messagepump::drain();
    EXPECT_TRUE (delivered.empty()) << "Return does nothing while Save is disabled";

    type (panel.nameField, "Evening");
    panel.tagsField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    messagepump::drain();
    EXPECT_TRUE (delivered.empty()) << "Return in the tags field does nothing";
    panel.nameField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The click caused by Return arrives later through the message queue, so the test has to wait
    // for it.
    ASSERT_TRUE (messagepump::until ([this] { return delivered.size() == 1; }));
    EXPECT_EQ (delivered[0].file, root.getChildFile ("User/Evening.qmp"));

    open();
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());
    // An unused key must return false, which lets JUCE offer it to the parent component.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));

    open();
    panel.authorField.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    messagepump::drain();
    EXPECT_FALSE (panel.isVisible()) << "Escape in a field";

    // Against panel bounds of (290, 182, 320, 261), the first point is inside and the second on
    // the shade around it.
    for (const auto& [point, closes] : { std::pair { juce::Point<int> (300, 200), false }, std::pair { juce::Point<int> (100, 100), true } })
    {
        open();
        const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), point.toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &panel, &panel, juce::Time::getCurrentTime(), point.toFloat(), juce::Time::getCurrentTime(), 1, false);
        panel.mouseDown (press);
        EXPECT_EQ (panel.isVisible(), ! closes) << point.toString();
    }
}

TEST_F (PresetSaveWindowTest, TheRatingDotsFollowClicksAndDrags)
{
    using Selector = torvel::PresetSaveWindow::RatingSelector;
    // Positions below 3 mean no rating. Further on, 10.4 still gives 1 and 10.5 gives 2, 40.4
    // gives 4 and 40.5 gives 5, and a position far to the right stays at 5.
    const std::pair<float, int> hits[] = { { 0.0f, 0 }, { 2.9f, 0 }, { 3.0f, 1 }, { 10.4f, 1 }, { 10.5f, 2 }, { 20.4f, 2 }, { 30.4f, 3 }, { 40.4f, 4 }, { 40.5f, 5 }, { 200.0f, 5 } };
    for (const auto& [x, value] : hits)
        EXPECT_EQ (Selector::hitValue (x), value) << x;

    Selector selector;
    selector.setBounds (0, 0, 216, 24);
    const auto eventAt = [&selector] (float x) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 12.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &selector, &selector, juce::Time::getCurrentTime(), { x, 12.0f }, juce::Time::getCurrentTime(), 1, false);
    };
    selector.mouseDown (eventAt (15.0f));
    EXPECT_EQ (selector.getRating(), 2);
    selector.mouseDown (eventAt (15.0f));
    EXPECT_EQ (selector.getRating(), 0) << "a click on the current rating clears it";
    selector.mouseDown (eventAt (1.0f));
    EXPECT_EQ (selector.getRating(), 0);
    // A drag sets the value under the pointer, in jumps and downwards as well, with no press in
    // between.
    for (const auto& [x, value] : { std::pair { 25.0f, 3 }, std::pair { 45.0f, 5 }, std::pair { 5.0f, 1 } })
    {
        selector.mouseDrag (eventAt (x));
        EXPECT_EQ (selector.getRating(), value) << x;
    }

    // Three filled dots and two outlined ones, each centred on its box.
    selector.setRating (3);
    // Scale 1 makes image pixels equal component coordinates, so the centres of the dots lie at x
    // = 5, 15, 25, 35 and 45 on the middle row 12.
    const auto image = selector.createComponentSnapshot (selector.getLocalBounds(), true, 1.0f);
    for (int i = 0; i < 5; ++i)
    {
        const auto centre = image.getPixelAt (5 + 10 * i, 12);
        if (i < 3)
            EXPECT_EQ (centre.getARGB(), 0xff202020u) << i;
        else
            EXPECT_EQ (centre.getAlpha(), 0) << i << ": an empty dot is only outlined";
    }
}

TEST_F (PresetSaveWindowTest, ThePanelShadesTheWindowAndTheBoxesDrawTheirOwnFillOutlineAndChevron)
{
    open();
    // Finishes any animation from opening at once; a panel still fading in would have none of the
    // exact colours compared below.
    panel.animator.cancelAllAnimations (true);
    ASSERT_EQ (panel.getAlpha(), 1.0f);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (100, 100).getARGB(), 0x47000000u) << "the shade";
    // A spot in the left padding, between the panel's edge at 290 and the labels at 304, where no
    // child covers the fill.
    const auto fill = image.getPixelAt (297, 420);
    EXPECT_NEAR (fill.getRed(), 0xf5, 3);
    EXPECT_GE (fill.getAlpha(), 0xf8) << "the panel over the shade";
    // A thin line may fall across two pixel rows, so 215 and 216 are averaged before the darkness
    // is judged.
    const auto rule = juce::Colour (image.getPixelAt (450, 216)).interpolatedWith (image.getPixelAt (450, 215), 0.5f);
    EXPECT_LT (rule.getRed(), 0xf0) << "the title rule";

    const auto box = panel.bankBox.createComponentSnapshot (panel.bankBox.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (box.getPixelAt (100, 2).getARGB(), 0xffffffffu) << "white fill";
    EXPECT_NEAR (box.getPixelAt (100, 23).getRed(), 0xa8, 24) << "the outline";
    // The chevron is centred 12 from the right edge, here at x = 204: dark at its tip on row 14,
    // with plain fill six rows higher.
    const int w = panel.bankBox.getWidth();
    EXPECT_LT (box.getPixelAt (w - 12, 14).getRed(), 0xd0) << "the chevron's tip";
    EXPECT_EQ (box.getPixelAt (w - 12, 8).getARGB(), 0xffffffffu) << "above the chevron";
    controlstest::saveSnapshot (panel, "preset-save-panel-alone.png");
}

TEST_F (PresetSaveWindowTest, AReadOnlyPresetIsNotOfferedForReplacing)
{
    const auto existing = writePreset ("User/Organ.qmp");
    existing.setReadOnly (true);
    if (existing.hasWriteAccess())
        GTEST_SKIP() << "this user may write read-only files";
    const auto original = existing.loadFileAsString();
    open (existing.getFullPathName());
    // The file exists, so this could lead to the overwrite question; the read-only state is
    // noticed first, and the user is not asked about something that cannot be done.
    panel.save();
    EXPECT_EQ (boxesShown(), juce::StringArray ({ "Problem saving preset: Preset is read-only" }));
    EXPECT_TRUE (delivered.empty());
    EXPECT_EQ (existing.loadFileAsString(), original);
}
} // namespace
