/*
 * Runs the preset browser's library scan on real temporary folders and checks the lists, counters,
 * status text and message boxes that result. Each test builds its tree on disk first, then creates
 * a browser, starts a reload and pumps the message loop until the scan reports completion, and
 * only then reads the entries. Several tests scan the same browser again, because what it
 * remembers from the earlier scan decides how much work the next one does. The expected lists are
 * compared as one joined string, so order counts as much as content.
 */
#include "PresetTestSupport.h"
#include "presets/PresetMetadataFile.h"
#include "support/ThreadStarts.h"

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using presetstest::makeLink;

struct PresetTreeFixture : presetstest::PresetLibraryFixture
{
    // Initialised after the base class, so data already exists here; the folder itself is created
    // in the constructor body.
    juce::File outside = data.root().getChildFile ("outside");

    PresetTreeFixture()
    {
        writePreset ("Loose.qmp");
        writePreset ("Factory/(Init).qmp");
        writePreset ("User/Warm.qmp", "<PresetMetadata rating=\"4\" tags=\"soft\" author=\"Ann\"/>");
        // The upper-case ending must still count as a preset. The name also pins the sort order:
        // ignoring case, "warm.qmp" comes before "warm2.qmp" because '.' sorts before '2', while a
        // plain byte comparison would put WARM2.QMP first.
        writePreset ("User/WARM2.QMP");
        writePreset ("User/Pads/Sub/Deep.qmp");
        writePreset ("User/Pads/Pad.qmp");
        writePreset (".old/Old.qmp");
        writePreset ("Jazz#1/Swing.qmp");
        // A shell given this folder name would run the command in it and leave a file x in the
        // working directory, which the first test looks for.
        writePreset ("$(touch x)/Odd.qmp");
        writePreset ("ReadOnly/Kept.qmp");
        // Write permission goes only after Kept.qmp is in place, since a file cannot normally be
        // created in a read-only folder. The scan must still list it.
        root.getChildFile ("ReadOnly").setReadOnly (true);
        // The library's working files and folders, and what is not a preset.
        root.getChildFile ("User/Warm.qmp.writing").replaceWithText ("half");
        // This name ends in .qmp, so the ending alone would let it through; the ".torvel-" prefix
        // has to exclude it. A leading dot is not enough to do so, as .old/Old.qmp is listed.
        root.getChildFile ("User/.torvel-Warm.qmp").replaceWithText ("half");
        writePreset (".torvel-Jazz.importing/Half.qmp");
        writePreset ("User/notes.txt");
        // Links: to a folder outside (never followed), back to the root (no loop), to a file.
        outside.createDirectory();
        outside.getChildFile ("Foreign.qmp").replaceWithText (presetstest::presetXml());
        makeLink (root.getChildFile ("Linked"), outside);
        makeLink (root.getChildFile ("User/Loop"), root);
        makeLink (root.getChildFile ("User/Shortcut.qmp"), outside.getChildFile ("Foreign.qmp"));
    }

    // Runs before the base class's members are destroyed, so the folder is writable again by then;
    // files in a folder without write permission cannot normally be deleted.
    ~PresetTreeFixture() override { root.getChildFile ("ReadOnly").setReadOnly (false); }
};

TEST_F (PresetTreeFixture, TheScanListsPresetsWithoutWorkingFilesOrLinkedFolders)
{
    const auto browser = makeBrowser();
    scan (*browser);
    // Ten presets written by the fixture plus the file link, listed under the link's own path.
    // Sorting goes by relative path and not by bank: Loose.qmp stands between Jazz#1 and ReadOnly
    // although its bank is Factory.
    EXPECT_EQ (listedPresets (*browser),
               "$(touch x)/Odd.qmp,.old/Old.qmp,Factory/(Init).qmp,Jazz#1/Swing.qmp,Loose.qmp,ReadOnly/Kept.qmp,"
               "User/Pads/Pad.qmp,User/Pads/Sub/Deep.qmp,User/Shortcut.qmp,User/Warm.qmp,User/WARM2.QMP");
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("x").exists());
}

TEST_F (PresetTreeFixture, WithoutAThreadForTheScanTheBrowserScansOnTheMessageThread)
{
    // A machine out of threads refuses the scanner's: the browser fills all the same.
    const auto browser = makeBrowser();
    {
        const threadstarts::Refusal refusal (threadstarts::Refused::everyStart);
        browser->reloadLibrary();
        // Exactly one thread start was attempted, so the fallback does not keep retrying within
        // the reload.
        EXPECT_EQ (refusal.refused(), 1u);
    }
    // Waits without calling scan(), which would reload once more with threads available again and
    // hide the result of the fallback.
    waitUntilScanned (*browser);
    EXPECT_EQ (listedPresets (*browser),
               "$(touch x)/Odd.qmp,.old/Old.qmp,Factory/(Init).qmp,Jazz#1/Swing.qmp,Loose.qmp,ReadOnly/Kept.qmp,"
               "User/Pads/Pad.qmp,User/Pads/Sub/Deep.qmp,User/Shortcut.qmp,User/Warm.qmp,User/WARM2.QMP");
}

using NonUtf8Names = presetstest::PresetLibraryFixture;

TEST_F (NonUtf8Names, AreLeftOutAndTheBrowserSaysSo)
{
    // Names made of bytes JUCE cannot hold: its text of them names no file on the disk.
    writePreset ("Good/Kept.qmp");
    const auto rootBytes = root.getFullPathName().toStdString();
    const auto presetBytes = presetstest::presetXml().toStdString();
    // The paths stay std::string and go through the C library, because a juce::File could not
    // carry these bytes. ASSERT_NE returns from this lambda only, so after a failed open the test
    // goes on to its later checks.
    const auto writeRaw = [&presetBytes] (const std::string& path) {
        FILE* file = std::fopen (path.c_str(), "wb");
        ASSERT_NE (file, nullptr) << path;
        std::fwrite (presetBytes.data(), 1, presetBytes.size(), file);
        std::fclose (file);
    };
    // The literal is split after \xff because a hex escape takes in every hex digit that follows,
    // and the B and a of "Bank" are hex digits.
    ASSERT_EQ (::mkdir ((rootBytes + "/Bad\xff"
                                     "Bank")
                            .c_str(),
                        0755),
               0);
    writeRaw (rootBytes + "/Bad\xff"
                          "Bank/Inside.qmp");
    writeRaw (rootBytes + "/Good/Caf\xe9.qmp");
    // The bytes c0 af are an overlong form of '/', which UTF-8 forbids.
    writeRaw (rootBytes + "/Good/Over\xc0\xaflong.qmp");
    // As an old archive tool unpacks it: JUCE's own listing copied the 35 bytes after "\xe0" past its string.
    writeRaw (rootBytes + "/Good/Orgue \xe0 tirettes, registration de base.qmp");

    const auto browser = makeBrowser();
    scan (*browser);
    EXPECT_EQ (listedPresets (*browser), "Good/Kept.qmp");
    juce::StringArray banks;
    for (const auto& entry : browser->getFolderEntries())
        banks.add (entry.bank);
    EXPECT_EQ (banks.joinIntoString (","), "Good");
    // One folder and three files. Inside.qmp adds nothing of its own, since its folder is already
    // left out; counting it as well would give 5.
    EXPECT_EQ (browser->getNamesLeftOut(), 4);
    EXPECT_EQ (browser->getStatusText(), "1 presets (4 files or folders left out: their names are not valid UTF-8)");
}

struct EntryCase
{
    const char* relativePath;
    const char* bank;
    const char* category;
    const char* key; // "" for the full path
};

// The tree is built afresh for each case, so the cases do not influence one another.
class ScannedEntry : public PresetTreeFixture, public testing::WithParamInterface<EntryCase>
{
};

// The first folder gives the bank and the second the category; deeper folders appear in the key
// only. User/Pads/Sub/Deep.qmp therefore has bank User and category Pads. A preset directly in its
// bank gets "All Presets", and one directly in the root falls into the root's default bank,
// Factory, with its full path as key.
TEST_P (ScannedEntry, TakesItsBankCategoryAndKeyFromTheFirstTwoFolderLevels)
{
    const auto browser = makeBrowser();
    scan (*browser);
    const auto file = root.getChildFile (GetParam().relativePath);
    const torvel::PresetBrowser::PresetEntry* found = nullptr;
    for (const auto& entry : browser->getPresetEntries())
        if (entry.file == file)
            found = &entry;
    // Stops here when nothing matched, as the checks below dereference the pointer. It points into
    // the browser's own list, so no rescan may come between.
    ASSERT_NE (found, nullptr) << GetParam().relativePath;
    EXPECT_EQ (found->bank, GetParam().bank);
    EXPECT_EQ (found->category, GetParam().category);
    EXPECT_EQ (found->key, juce::String (GetParam().key).isEmpty() ? file.getFullPathName() : juce::String (GetParam().key));
    EXPECT_EQ (found->name, file.getFileNameWithoutExtension());
    // The scan and favouriteKey must derive the same key, or a starred preset would not be matched
    // with its entry.
    EXPECT_EQ (found->key, browser->favouriteKey (file));
    EXPECT_TRUE (found->editable);
}

INSTANTIATE_TEST_SUITE_P (Entries,
                          ScannedEntry,
                          testing::Values (EntryCase { "Loose.qmp", "Factory", "All Presets", "" },
                                           EntryCase { "Factory/(Init).qmp", "Factory", "All Presets", "Factory/(Init).qmp" },
                                           EntryCase { "User/Warm.qmp", "User", "All Presets", "User/Warm.qmp" },
                                           EntryCase { "User/Pads/Sub/Deep.qmp", "User", "Pads", "User/Pads/Sub/Deep.qmp" },
                                           EntryCase { ".old/Old.qmp", ".old", "All Presets", ".old/Old.qmp" },
                                           EntryCase { "Jazz#1/Swing.qmp", "Jazz#1", "All Presets", "Jazz#1/Swing.qmp" }));

TEST_F (PresetTreeFixture, MetadataIsReadDuringTheScan)
{
    const auto browser = makeBrowser();
    scan (*browser);
    const auto* warm = entryNamed (*browser, "Warm.qmp");
    ASSERT_NE (warm, nullptr);
    EXPECT_EQ (warm->rating, 4);
    EXPECT_EQ (warm->tags, "soft");
    EXPECT_EQ (warm->author, "Ann");
}

TEST_F (PresetTreeFixture, FoldersGiveOneEntryPerBankAndPerCategoryButNoneForWorkingFolders)
{
    const auto browser = makeBrowser();
    scan (*browser);
    juce::StringArray identifiers;
    for (const auto& entry : browser->getFolderEntries())
        identifiers.add (entry.bank + "/" + entry.category + (entry.hasCategory ? "" : "(bank)"));
    // Bank entries carry an empty category, so "(bank)" follows the slash directly. Sub lies below
    // the second level and gets no entry, nor do the linked folders and the importing folder.
    EXPECT_EQ (identifiers.joinIntoString (","), "$(touch x)/(bank),.old/(bank),Factory/(bank),Jazz#1/(bank),ReadOnly/(bank),User/(bank),User/Pads");
}

TEST_F (PresetTreeFixture, ARescanOfAnUnchangedLibraryOpensNoPresetFile)
{
    const auto browser = makeBrowser();
    scan (*browser);
    const auto entriesBefore = listedPresets (*browser);
    ASSERT_TRUE (browser->hasCompleteLibraryScan());

    // The counter is shared by the whole process, so the test compares differences and not
    // absolute values.
    const auto readsBefore = torvel::PresetMetadataFile::documentsRead();
    scan (*browser);
    EXPECT_EQ (torvel::PresetMetadataFile::documentsRead(), readsBefore);
    EXPECT_EQ (listedPresets (*browser), entriesBefore);
    EXPECT_EQ (entryNamed (*browser, "Warm.qmp")->rating, 4);

    // A changed file makes the next rescan a full one.
    const auto warm = root.getChildFile ("User/Warm.qmp");
    // Ten seconds is a large enough step to show even on a file system with coarse time stamps.
    warm.setLastModificationTime (warm.getLastModificationTime() + juce::RelativeTime::seconds (10));
    scan (*browser);
    // One changed file causes a read of each listed preset, 11 in this tree, and not just of the
    // changed one.
    EXPECT_EQ (torvel::PresetMetadataFile::documentsRead() - readsBefore, browser->getPresetEntries().size());
}

TEST_F (PresetTreeFixture, AMetadataWriteWithItsStampsRefreshedKeepsTheLibraryUnchanged)
{
    const auto browser = makeBrowser();
    scan (*browser);
    const auto pad = root.getChildFile ("User/Pads/Pad.qmp");
    ASSERT_TRUE (browser->writePresetMetadata (pad, { 2, "new", "Eve" }).wasOk());
    // The write changes the file on disk; without this call the next scan would see a changed
    // library and read the presets again.
    browser->refreshStampsAfterWrite (pad);

    // Taken after the write, so that anything the write itself reads is not counted against the
    // scan.
    const auto readsBefore = torvel::PresetMetadataFile::documentsRead();
    scan (*browser);
    EXPECT_EQ (torvel::PresetMetadataFile::documentsRead(), readsBefore);
}

TEST_F (PresetTreeFixture, ANewPresetMakesTheRescanAFullOneAndAVanishedCurrentPresetIsDropped)
{
    const auto browser = makeBrowser();
    scan (*browser);
    const auto current = root.getChildFile ("User/Pads/Pad.qmp");
    browser->setCurrentPresetFile (current);
    EXPECT_EQ (browser->getCurrentPresetName(), "Pad");

    writePreset ("User/New.qmp");
    // With one preset added and one removed the number of files stays the same, so a comparison of
    // counts alone would miss the change.
    current.deleteFile();
    scan (*browser);
    EXPECT_NE (entryNamed (*browser, "New.qmp"), nullptr);
    EXPECT_EQ (entryNamed (*browser, "Pad.qmp"), nullptr);
    EXPECT_TRUE (browser->getCurrentPresetPath().isEmpty());
    EXPECT_TRUE (browser->getCurrentPresetName().isEmpty());
    EXPECT_EQ (browser->getSelectedPresetRow(), -1);
}

using PresetScannerEmptyLibrary = presetstest::PresetLibraryFixture;

TEST_F (PresetScannerEmptyLibrary, StaysEmptyAndCountsAsUnchangedAfterTheFirstScan)
{
    const auto browser = makeBrowser();
    scan (*browser);
    EXPECT_TRUE (browser->getPresetEntries().isEmpty());
    EXPECT_TRUE (browser->hasCompleteLibraryScan());
    EXPECT_EQ (browser->getStatusText(), "0 presets");
    const auto stamps = browser->getLastStamps();
    scan (*browser);
    EXPECT_TRUE (browser->getPresetEntries().isEmpty());
    EXPECT_EQ (browser->getLastStamps(), stamps);
}

TEST_F (PresetScannerEmptyLibrary, WithoutARootTheBrowserScansTheProductsPresetFolder)
{
    writePreset ("User/a.qmp");
    // No root is added by hand, so the browser has to supply its own, which must be the folder the
    // fixture prepared.
    torvel::PresetBrowser browser;
    scan (browser);
    ASSERT_EQ (browser.getLibraryRoots().size(), 1);
    EXPECT_EQ (browser.getLibraryRoots()[0].folder, root);
    EXPECT_EQ (browser.getLibraryRoots()[0].defaultBank, "Factory");
    EXPECT_EQ (listedPresets (browser), "User/a.qmp");
}

using PresetScannerBackups = presetstest::PresetLibraryFixture;

TEST_F (PresetScannerBackups, ABankLeftOnlyInItsBackupFolderIsRestoredAtTheNextScan)
{
    writePreset (".torvel-Jazz.backup/Swing.qmp");
    const auto browser = makeBrowser();
    scan (*browser);
    EXPECT_EQ (listedPresets (*browser), "Jazz/Swing.qmp");
    // The bank's name is taken from between ".torvel-" and ".backup", and the folder is moved, not
    // copied, so nothing remains under the old name.
    EXPECT_FALSE (root.getChildFile (".torvel-Jazz.backup").exists());
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (PresetScannerBackups, ABackupBesideItsBankIsKeptAndReportedOnce)
{
    writePreset ("Jazz/New.qmp");
    writePreset (".torvel-Jazz.backup/Old.qmp");
    // A link named like a backup, with no bank Lost beside it, must be neither restored nor
    // reported.
    makeLink (root.getChildFile (".torvel-Lost.backup"), data.root());
    const auto browser = makeBrowser();
    scan (*browser);
    scan (*browser);

    EXPECT_EQ (listedPresets (*browser), "Jazz/New.qmp");
    EXPECT_TRUE (root.getChildFile (".torvel-Jazz.backup/Old.qmp").existsAsFile());
    EXPECT_FALSE (root.getChildFile ("Lost").exists());
    // One box after two scans: the second does not repeat the message, and the link adds none. The
    // check also guards the indexing below.
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes[0].box.title, "Preset Browser");
    EXPECT_EQ (desktop.boxes[0].box.text, "A backup of bank \"Jazz\" was kept at " + root.getChildFile (".torvel-Jazz.backup").getFullPathName());
}

using PresetScannerConcurrency = presetstest::PresetLibraryFixture;

TEST_F (PresetScannerConcurrency, AReloadDuringAScanDropsWhatTheOldScanPosted)
{
    constexpr int banks = 6;
    constexpr int presetsPerBank = 40;
    for (int bank = 0; bank < banks; ++bank)
        for (int preset = 0; preset < presetsPerBank; ++preset)
            writePreset ("Bank" + juce::String (bank) + "/Cat/p" + juce::String (preset) + ".qmp");

    const auto browser = makeBrowser();
    for (int round = 0; round < 5; ++round)
    {
        browser->reloadLibrary();
        // Goes on once at least one bank's worth of presets has arrived, so that the next reload
        // tends to interrupt a scan with results already posted.
        messagepump::until ([&] { return browser->getPresetEntries().size() >= presetsPerBank || browser->isScanComplete(); });
    }
    ASSERT_TRUE (messagepump::until ([&] { return browser->isScanComplete(); }));
    // Entries left over from an interrupted scan would push the total above 240.
    EXPECT_EQ (browser->getPresetEntries().size(), banks * presetsPerBank);
    EXPECT_EQ (browser->getStatusText(), juce::String (banks * presetsPerBank) + " presets");

    // A rescan asked for while one runs follows it once.
    browser->reloadLibrary();
    browser->requestRescan();
    browser->requestRescan();
    EXPECT_TRUE (browser->isRescanPending());
    // This single wait has to last through the running scan and the follow-up, as the next check
    // expects nothing pending.
    ASSERT_TRUE (messagepump::until ([&] { return browser->isScanComplete(); }));
    EXPECT_FALSE (browser->isRescanPending());
    EXPECT_EQ (browser->getPresetEntries().size(), banks * presetsPerBank);
}
} // namespace
