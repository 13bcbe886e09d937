// Adding and removing banks and categories through the browser's own functions on a temporary
// preset tree: the name field over the column title, hostile names, the confirmations, "Jazz#1"
// beside "Jazz1", links inside a removed bank, and favourites and the current preset following.
#include "PresetTestSupport.h"

#include <filesystem>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Sets or clears the file system's immutable flag (which stops the superuser too); false when
    the file system or the process's rights do not allow it. */
bool setImmutable (const juce::File& file, bool immutable)
{
    // A read-only descriptor is enough for the flag calls below, and O_NONBLOCK keeps open() from
    // waiting on a special file.
    const int fd = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // The current flags are read first and only the immutable bit is changed, so other flags on
    // the file survive.
    int flags = 0;
    bool ok = ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok)
    {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // Reached whether or not the flag calls worked, so the descriptor is not leaked.
    close (fd);
    return ok;
}

/** A file that cannot be deleted while it lives: its folder read-only, or for the superuser the
    file itself immutable. */
struct UndeletableFile
{
    juce::File file;
    // Stays false when the lock could not be set. A test has to look at it before expecting a
    // delete to fail.
    bool locked = false;

    explicit UndeletableFile (const juce::File& f)
        : file (f)
    {
        // Deleting a file needs write access to its folder, so a read-only folder protects it from
        // ordinary users. The superuser passes over such permissions, which is why the immutable
        // flag is used there.
        locked = geteuid() == 0 ? setImmutable (file, true) : file.getParentDirectory().setReadOnly (true);
    }

    // Undoes the lock on every way out of a test, including a failed ASSERT or a skip, so that the
    // temporary tree can be deleted afterwards. It must take the same branch as the constructor.
    ~UndeletableFile()
    {
        if (geteuid() == 0)
            setImmutable (file, false);
        else
            file.getParentDirectory().setReadOnly (false);
    }
};

// The files are written before the browser is made and scanned, so User and its category Pads are
// known to every test from the start. The browser is declared last and so goes first, while the
// temporary tree still exists.
struct PresetLocationsFixture : presetstest::PresetLibraryFixture
{
    juce::File warm = writePreset ("User/Warm.qmp");
    juce::File pad = writePreset ("User/Pads/Pad.qmp");
    std::unique_ptr<torvel::PresetBrowser> browser = makeBrowser();

    PresetLocationsFixture()
    {
        placeInWindowPanel (*browser);
        scan (*browser);
    }

    void favourite (const juce::File& file) { addFavourite (*browser, file); }

    juce::String foldersInRoot() const
    {
        juce::StringArray names;
        // Links are not entered, so folders behind a link do not appear in the list.
        for (const auto& item : juce::RangedDirectoryIterator (root, true, "*", juce::File::findDirectories, juce::File::FollowSymlinks::no))
            names.add (item.getFile().getRelativePathFrom (root));
        names.sort (false);
        return names.joinIntoString (",");
    }

    /** Types name into the field the add button opened and presses Return. */
    void typeAndReturn (const juce::String& name)
    {
        browser->locationNameField.setText (name, true);
        // Calls the listener function directly, so the field needs no focus. It must already have
        // been opened for a bank or a category, because the text alone does not say which one is
        // meant.
        browser->textEditorReturnKeyPressed (browser->locationNameField);
    }

    void waitForScan() { waitUntilScanned (*browser); }
};

TEST_F (PresetLocationsFixture, TheNameFieldOverTheBanksTitleCreatesTheBank)
{
    browser->addBankButton.triggerClick();
    // The button's click is posted, so the field opens only once the queue has run.
    messagepump::drain();
    auto& field = browser->locationNameField;
    ASSERT_TRUE (field.isVisible());
    EXPECT_EQ (browser->getLocationEditMode(), 1);
    EXPECT_EQ (field.placeholderText, "New Bank");
    const auto label = browser->banksLabel.getBounds();
    // The field covers the title from its left edge to 4 pixels before the add button. It sits 1
    // pixel lower and is 2 pixels less high, which leaves a one-pixel margin above and below.
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (label.getX(), label.getY() + 1, browser->addBankButton.getX() - 4 - label.getX(), label.getHeight() - 2));

    typeAndReturn ("  Strings  ");
    EXPECT_FALSE (field.isVisible());
    EXPECT_TRUE (root.getChildFile ("Strings").isDirectory());
    EXPECT_EQ (browser->getSelectedBank(), "Strings");
    waitForScan();

    // The new category goes into the selected bank, which is Strings because creating it also
    // selected it.
    browser->beginNewCategory();
    EXPECT_EQ (field.placeholderText, "New Category");
    typeAndReturn ("Solo");
    EXPECT_TRUE (root.getChildFile ("Strings/Solo").isDirectory());
    EXPECT_EQ (browser->getSelectedCategory(), "Solo");

    // Escape, and any toolbar action, drop a half-typed name.
    browser->beginNewBank();
    browser->locationNameField.setText ("Dropped", true);
    browser->textEditorEscapeKeyPressed (field);
    browser->beginNewBank();
    browser->locationNameField.setText ("Dropped", true);
    // The action need not finish to drop the pending name: any question it opens is left
    // unanswered here.
    browser->removeSelectedBank();
    EXPECT_FALSE (root.getChildFile ("Dropped").exists());
    EXPECT_EQ (browser->getLocationEditMode(), 0);
}

TEST_F (PresetLocationsFixture, HostileBankAndCategoryNamesCreateNothing)
{
    const auto before = foldersInRoot();
    const auto outside = data.dataFolder().getChildFile ("Presets");
    // foldersInRoot() sees only what lies below root, so this count is there to notice entries
    // that a name with ".." would add to the Presets folder itself.
    const auto outsideBefore = outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    // The category flag chooses which kind of name the field is opened for. "User" and "Pads" are
    // well-formed names that fail only because those folders exist, hence their different message.
    const struct
    {
        const char* name;
        bool category;
        const char* error;
    } cases[] = {
        { ".", false, "Preset location is not valid" },
        { "..", false, "Preset location is not valid" },
        { "../Escaped", false, "Preset location is not valid" },
        { "a/b", false, "Preset location is not valid" },
        { "~Home", false, "Preset location is not valid" },
        { ".torvel-Hidden", false, "Preset location is not valid" },
        { ".Hidden", false, "Preset location is not valid" },
        { "User", false, "Preset location already exists" },
        { "..", true, "Preset location is not valid" },
        { "../../Escaped", true, "Preset location is not valid" },
        { "x/y", true, "Preset location is not valid" },
        { "~", true, "Preset location is not valid" },
        { ".torvel-import", true, "Preset location is not valid" },
        { "Pads", true, "Preset location already exists" },
    };
    for (const auto& c : cases)
    {
        // Selecting User in every round gives the category cases their parent bank. It is what
        // makes "Pads" a duplicate.
        browser->setSelectedBank ("User");
        if (c.category)
            browser->beginNewCategory();
        else
            browser->beginNewBank();
        typeAndReturn (c.name);
        EXPECT_EQ (browser->getStatusText(), c.error) << c.name;
        EXPECT_EQ (foldersInRoot(), before) << c.name;
    }
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), outsideBefore);
}

TEST_F (PresetLocationsFixture, RemovingJazzHashOneNeverTouchesJazzOne)
{
    // JUCE's file name cleaning drops "#", so a path rebuilt from the cleaned name "Jazz#1" would
    // point at "Jazz1". Having both banks on disk exposes such a mix-up.
    const auto hashed = writePreset ("Jazz#1/Blue.qmp");
    const auto plain = writePreset ("Jazz1/Green.qmp");
    scan (*browser);
    browser->setSelectedBank ("Jazz#1");
    ASSERT_EQ (browser->getSelectedBank(), "Jazz#1");

    browser->removeSelectedBank();
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes[0].box.title, "Bank Not Empty");
    EXPECT_EQ (desktop.boxes[0].box.text, "This bank contains presets or folders. Delete it and all contents?");
    desktop.answer (1);
    // The first answer closes its box and opens the next, so the count is again one. A bank with
    // contents takes two confirmations.
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes[0].box.title, "Delete Bank");
    EXPECT_EQ (desktop.boxes[0].box.text, "Delete bank \"Jazz#1\"?");
    EXPECT_TRUE (hashed.existsAsFile()) << "nothing before the second answer";
    desktop.answer (1);
    EXPECT_FALSE (hashed.getParentDirectory().exists());
    EXPECT_TRUE (plain.existsAsFile());
    EXPECT_NE (browser->getSelectedBank(), "Jazz#1");
    waitForScan();

    // A name the scan did not find is never rebuilt into a folder to delete.
    const auto rebuilt = browser->resolveLocation ("Jazz#1", {});
    // Jazz#1 is gone by now, so the lookup returns a location marked as not found. Both delete
    // functions have to refuse it by that mark.
    EXPECT_FALSE (rebuilt.foundByScan);
    EXPECT_TRUE (browser->deletePresetLocation (rebuilt, "Bank").failed());
    browser->confirmDeletePresetLocation (rebuilt, "Bank", "Jazz#1", true);
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes[0].box.title, "Preset Browser") << "no question, only the refusal";
    EXPECT_EQ (desktop.boxes[0].box.text, "Preset location is not valid");
    EXPECT_TRUE (plain.existsAsFile());
}

TEST_F (PresetLocationsFixture, ARemovedBankTakesItsFavouritesAndCurrentPresetButNothingBehindALink)
{
    const auto outside = data.dataFolder().getChildFile ("Outside/Kept.qmp");
    outside.getParentDirectory().createDirectory();
    outside.replaceWithText (presetstest::presetXml());
    // Seen from User, the link looks like a category. A recursive delete that followed it would
    // remove Kept.qmp, which lies outside the library.
    presetstest::makeLink (root.getChildFile ("User/Linked"), outside.getParentDirectory());
    const auto other = writePreset ("Jazz/Blue.qmp");
    scan (*browser);
    favourite (warm);
    favourite (pad);
    favourite (other);
    browser->setCurrentPresetFile (pad);
    browser->setSelectedBank ("User");

    browser->removeSelectedBank();
    // User has contents, so two questions follow one another and each needs its own answer.
    desktop.answer (1);
    desktop.answer (1);
    EXPECT_FALSE (root.getChildFile ("User").exists());
    EXPECT_TRUE (outside.existsAsFile()) << "the link was removed, not followed";
    // Warm and Pad lay in the removed bank and leave the favourites, while the one in Jazz shows
    // that the rest of the list is kept.
    EXPECT_EQ (favouritesOnDisk(), juce::StringArray ("Jazz/Blue.qmp"));
    EXPECT_EQ (browser->getCurrentPresetPath(), "");
}

TEST_F (PresetLocationsFixture, AnEmptyCategoryIsRemovedAfterOneQuestionAndAVanishedOneIsReported)
{
    root.getChildFile ("User/Empty").createDirectory();
    scan (*browser);
    browser->setSelectedBank ("User");
    browser->setSelectedCategory ("Empty");
    browser->removeSelectedCategory();
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes[0].box.title, "Delete Category");
    // With nothing inside, the single question says so, and the first answer already deletes.
    EXPECT_EQ (desktop.boxes[0].box.text, "Delete empty category \"Empty\"?");
    desktop.answer (1);
    EXPECT_FALSE (root.getChildFile ("User/Empty").exists());
    EXPECT_TRUE (pad.existsAsFile());
    waitForScan();

    browser->setSelectedBank ("User");
    browser->setSelectedCategory ("Pads");
    browser->removeSelectedCategory();
    desktop.answer (1);
    ASSERT_EQ (desktop.boxes.size(), 1u);
    // Pads holds a preset, so one question has been answered and the second is open. Removing the
    // folder now means the handler has to check the disk again before it deletes.
    root.getChildFile ("User/Pads").deleteRecursively();
    desktop.answer (1);
    EXPECT_EQ (browser->getStatusText(), "Preset location does not exist");
}

TEST_F (PresetLocationsFixture, ACategoryHoldingOnlyNamesThatAreNotUtf8IsNotEmptyAndGoesWithThem)
{
    // Written with the system's calls: a preset and a folder named in Latin-1, as an old archive
    // tool unpacks them.
    ASSERT_TRUE (root.getChildFile ("User/Anciens").createDirectory());
    const auto category = root.getChildFile ("User/Anciens").getFullPathName().toStdString();
    // The byte e9 followed by a plain letter is not valid UTF-8, so juce::File could not be relied
    // on to create this name. mkdir() takes the bytes as they are.
    ASSERT_EQ (::mkdir ((category + "/R\xe9glages").c_str(), 0755), 0);
    for (const auto& name : { std::string ("/Orgue \xe0 tirettes, registration de base.qmp"), std::string ("/R\xe9glages/Cromorne.qmp") })
    {
        // O_EXCL makes the call fail if the name already exists, so each file is sure to be new.
        const int fd = ::open ((category + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE (fd, 0) << name;
        ::close (fd);
    }
    scan (*browser);
    browser->setSelectedBank ("User");
    browser->setSelectedCategory ("Anciens");

    browser->removeSelectedCategory();
    ASSERT_EQ (desktop.boxes.size(), 1u);
    // Both entries in the category have names that are not UTF-8, so this title shows that they
    // were counted. Treating the folder as empty would have told the user nothing would be lost.
    EXPECT_EQ (desktop.boxes[0].box.title, "Category Not Empty");
    desktop.answer (1);
    desktop.answer (1);
    // Checked through the standard library, which works on the raw path bytes, so leftovers with
    // such names would keep the folder in existence and fail the check.
    EXPECT_FALSE (std::filesystem::exists (category));
    EXPECT_TRUE (pad.existsAsFile());
}

TEST_F (PresetLocationsFixture, APartlyFailedDeleteReloadsAndPrunesOnlyTheFavouritesThatWent)
{
    const auto locked = writePreset ("User/Pads/Locked/Stay.qmp");
    scan (*browser);
    favourite (pad);
    favourite (locked);
    // Locked after the favourites are stored and before the delete. The object must live to the
    // end of the test, since its destructor unlocks the file.
    UndeletableFile undeletable (locked);
    if (! undeletable.locked)
        GTEST_SKIP() << "this file system cannot keep a file from being deleted";
    browser->setSelectedBank ("User");
    browser->setSelectedCategory ("Pads");
    browser->removeSelectedCategory();
    desktop.answer (1);
    desktop.answer (1);
    // The delete stops short of undoing anything: Pad.qmp is gone although the category as a whole
    // could not be removed. The favourites therefore have to be checked file by file and not
    // dropped by folder.
    EXPECT_FALSE (pad.exists());
    EXPECT_TRUE (locked.existsAsFile());
    EXPECT_EQ (favouritesOnDisk(), juce::StringArray ("User/Pads/Locked/Stay.qmp"));
    EXPECT_EQ (browser->getStatusText(), "Could not delete preset location");
    waitForScan();
    // The reload after the failure must bring the list in line with the disk, so the deleted
    // preset may no longer have an entry.
    EXPECT_EQ (entryNamed (*browser, "Pad.qmp"), nullptr);
}
} // namespace
