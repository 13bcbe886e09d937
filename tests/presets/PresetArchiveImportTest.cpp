#include "ArchiveTestSupport.h"
#include "presets/PresetArchiveReader.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using presetstest::makeLink;
using presetstest::writeZip;
using presetstest::ZipEntryBytes;
using torvel::PresetArchiveReader;

// outside and archives both lie below data.root(), so a treeOf taken there covers them too. An
// archive therefore has to be written before the snapshot it is compared with.
struct ArchiveImportFixture : presetstest::PresetLibraryFixture
{
    presetstest::ChooserRecorder chooser;
    juce::File outside = data.root().getChildFile ("outside");
    juce::File archives = data.root().getChildFile ("archives");
    std::unique_ptr<torvel::PresetBrowser> browser = makeBrowser();

    // User is the bank that imports replace and Jazz the one that must stay as it is. Keep.qmp
    // gives links and paths leading out of the library something they could damage.
    ArchiveImportFixture()
    {
        writePreset ("User/Old.qmp", "<PresetMetadata rating=\"3\"/>");
        writePreset ("User/Pads/Pad.qmp");
        writePreset ("Jazz/Swing.qmp");
        outside.createDirectory();
        outside.getChildFile ("Keep.qmp").replaceWithText ("outside");
        archives.createDirectory();
    }

    /** Imports archive as the import button does: the dialog answered with it. */
    void importThroughDialog (const juce::File& archive)
    {
        // The completion runs inside chooser.answer, so on return the import is done or its
        // message box is waiting. A failed ASSERT leaves just this helper; the calling test
        // carries on.
        browser->choosePresetArchiveToImport();
        ASSERT_EQ (chooser.open.size(), 1u);
        EXPECT_EQ (chooser.open.front().request.title, "Import Presets");
        EXPECT_EQ (chooser.open.front().request.filePatterns, "*.zip");
        EXPECT_FALSE (chooser.open.front().request.saving);
        chooser.answer (archive);
    }

    // Gives an empty string when there is no box, so it can be streamed into a failure message in
    // either case.
    juce::String lastBoxText() const { return desktop.boxes.empty() ? juce::String() : desktop.boxes.back().box.text; }

    /** The names below the root that start with the library's working prefix. */
    juce::StringArray workingNames() const
    {
        // Searches all levels below the root and reports links that bear the prefix, but does not
        // descend into linked folders, so files outside the library are not counted.
        juce::StringArray names;
        for (const auto& item : juce::RangedDirectoryIterator (root, true, ".torvel-*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
            names.add (item.getFile().getRelativePathFrom (root));
        return names;
    }

    /** A plain archive made by the framework's writer: entry name to text. */
    juce::File builtArchive (const juce::String& fileName, const juce::StringPairArray& entries)
    {
        // The builder takes ownership of each stream, and the stream keeps its own copy of the
        // text (the true argument), because the data is read later, in writeToStream.
        juce::ZipFile::Builder builder;
        for (const auto& name : entries.getAllKeys())
            builder.addEntry (new juce::MemoryInputStream (entries[name].toRawUTF8(), entries[name].getNumBytesAsUTF8(), true), 9, name, juce::Time::getCurrentTime());
        const auto file = archives.getChildFile (fileName);
        // A FileOutputStream starts at the end of a file that already exists, so fileName has to
        // be new in the archives folder.
        juce::FileOutputStream out (file);
        builder.writeToStream (out, nullptr);
        return file;
    }
};

TEST_F (ArchiveImportFixture, ExportThenImportRestoresTheBankByteForByte)
{
    // These files widen what has to survive the round trip: an upper-case extension, an escaped
    // character, a deeper folder, and a name and text beyond ASCII with a CRLF line end. With
    // Old.qmp and Pads/Pad.qmp the bank then holds five presets.
    writePreset ("User/WARM2.QMP", "<PresetMetadata tags=\"caps &amp; more\"/>");
    writePreset ("User/Pads/Sub/Deep.qmp");
    root.getChildFile (juce::CharPointer_UTF8 ("User/Pads/\xc3\x9cnicode \xe2\x98\x83.qmp")).replaceWithText (juce::CharPointer_UTF8 ("<Cantiflora_SETTINGS Name=\"\xe2\x98\x83\"/>\r\n"));
    scan (*browser);

    // The contents are kept as hex, so that the comparison is by bytes and does not depend on how
    // text would be decoded. The iterator finds files alone, so empty folders play no part.
    juce::StringPairArray before;
    for (const auto& item : juce::RangedDirectoryIterator (root.getChildFile ("User"), true))
        before.set (item.getFile().getRelativePathFrom (root), juce::String::toHexString (presetstest::bytesOf (item.getFile()).data(), static_cast<int> (item.getFile().getSize()), 0));
    const auto oldTime = root.getChildFile ("User/Old.qmp").getLastModificationTime();

    browser->setSelectedBank ("User");
    browser->choosePresetArchiveToExport();
    ASSERT_EQ (chooser.open.size(), 1u);
    const auto exported = archives.getChildFile ("user.zip");
    // The name is given without its extension; the export is expected to write user.zip.
    chooser.answer (archives.getChildFile ("user"));
    ASSERT_TRUE (exported.existsAsFile());
    EXPECT_TRUE (desktop.boxes.empty()) << lastBoxText();

    // With the bank deleted and the library scanned again, the import meets no existing User
    // folder and so has nothing to ask.
    root.getChildFile ("User").deleteRecursively();
    scan (*browser);
    importThroughDialog (exported);
    EXPECT_TRUE (desktop.boxes.empty()) << lastBoxText();
    EXPECT_EQ (browser->getStatusText(), "Imported 5 presets");

    juce::StringPairArray after;
    for (const auto& item : juce::RangedDirectoryIterator (root.getChildFile ("User"), true))
        after.set (item.getFile().getRelativePathFrom (root), juce::String::toHexString (presetstest::bytesOf (item.getFile()).data(), static_cast<int> (item.getFile().getSize()), 0));
    EXPECT_EQ (after, before);
    // Zip times have a resolution of two seconds.
    EXPECT_LE (std::abs ((root.getChildFile ("User/Old.qmp").getLastModificationTime() - oldTime).inMilliseconds()), 2000);
    EXPECT_TRUE (workingNames().isEmpty());

    // The import is followed by a scan that needs the message loop. Afterwards there are six
    // presets, the five of User and Jazz/Swing.qmp, and User is selected, which shows five.
    ASSERT_TRUE (messagepump::until ([&] { return browser->isScanComplete(); }));
    EXPECT_EQ (browser->getPresetEntries().size(), 6);
    EXPECT_EQ (browser->getSelectedBank(), "User");
    EXPECT_EQ (browser->getVisiblePresets().size(), 5);
}

class ReplaceAnswer : public ArchiveImportFixture, public testing::WithParamInterface<bool>
{
};

TEST_P (ReplaceAnswer, ReplacesABankOnlyAfterTheUserConfirmsAndDropsItsBackup)
{
    const bool confirms = GetParam();
    scan (*browser);
    // One favourite lies in the bank to be replaced and one outside it, and the current preset is
    // a file the new bank lacks. A replacement has to clear the first and the current preset, and
    // keep the second.
    browser->addFavourite ("User/Old.qmp");
    browser->addFavourite ("Jazz/Swing.qmp");
    ASSERT_TRUE (browser->saveFavourites().wasOk());
    browser->setCurrentPresetFile (root.getChildFile ("User/Old.qmp"));
    // The archive's own name plays no part here: its one top folder, User, names the bank.
    const auto archive = builtArchive ("any name.zip", [] { juce::StringPairArray e; e.set ("User/New.qmp", presetstest::presetXml()); return e; }());
    // Taken after the favourites are saved and the archive is built, since both write files that a
    // later comparison would report as changes.
    const auto treeBefore = presetstest::treeOf (data.root());

    importThroughDialog (archive);
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes.front().box.title, "Overwrite Bank");
    EXPECT_EQ (desktop.boxes.front().box.text, "Bank \"User\" already exists. Replace it with the imported bank?");
    EXPECT_EQ (presetstest::treeOf (data.root()), treeBefore) << "nothing changes before the answer";
    desktop.answer (confirms ? 1 : 0);

    EXPECT_TRUE (workingNames().isEmpty()) << workingNames().joinIntoString (",");
    // Keeping the old bank must also leave the browser's state alone, so the current preset is
    // still Old.
    if (! confirms)
    {
        EXPECT_EQ (presetstest::treeOf (data.root()), treeBefore);
        EXPECT_EQ (browser->getCurrentPresetName(), "Old");
        return;
    }
    EXPECT_TRUE (desktop.boxes.empty()) << lastBoxText();
    EXPECT_TRUE (root.getChildFile ("User/New.qmp").existsAsFile());
    EXPECT_FALSE (root.getChildFile ("User/Old.qmp").exists());
    // The old folder is replaced as a whole and not merged: Pads is absent from the archive and so
    // must be gone.
    EXPECT_FALSE (root.getChildFile ("User/Pads").exists());
    EXPECT_TRUE (root.getChildFile ("Jazz/Swing.qmp").existsAsFile());
    EXPECT_EQ (browser->getFavourites(), juce::StringArray ("Jazz/Swing.qmp"));
    // The favourites file is read as well as the list in memory, because a stale key left on disk
    // would return when the favourites are next loaded.
    EXPECT_FALSE (presetstest::bytesOf (browser->getFavouritesFile()).find ("User/Old.qmp") != std::string::npos);
    EXPECT_TRUE (browser->getCurrentPresetPath().isEmpty());
    EXPECT_EQ (browser->getStatusText(), "Imported 1 presets");
}

INSTANTIATE_TEST_SUITE_P (Answers, ReplaceAnswer, testing::Bool());

struct FailedReplaceCase
{
    // The name also selects the setup in the test body, by comparison with the same words. A
    // change here needs the same change there, or the case sets up nothing.
    const char* name;
    const char* expectedText; // the start of the message
};

class FailedReplace : public ArchiveImportFixture, public testing::WithParamInterface<FailedReplaceCase>
{
};

TEST_P (FailedReplace, LeavesTheOldBankWhole)
{
    const juce::String name = GetParam().name;
    std::vector<ZipEntryBytes> entries { { "User/A.qmp", presetstest::presetXml().toStdString() } };
    // B.qmp unpacks to 1 << 20 = 1048576 bytes but declares 10. It follows the good A.qmp, so the
    // failure comes with part of the new bank already unpacked.
    if (name == "entry unpacks to more than declared")
        entries.push_back ({ "User/B.qmp", std::string (1 << 20, 'x'), 0100644u << 16, 10, true });
    if (name == "entry fails its checksum")
    {
        // The entry is stored and not deflated, so its text stands in the archive as it is and can
        // be found there below.
        entries.push_back ({ "User/C.qmp", "<Cantiflora_SETTINGS/>" });
        entries.back().declaredSize = static_cast<juce::int64> (entries.back().data.size());
    }
    const auto archive = archives.getChildFile ("User.zip");
    writeZip (archive, entries);
    if (name == "entry fails its checksum")
    {
        // Flip one stored byte of the last entry after the checksum was taken.
        auto bytes = presetstest::bytesOf (archive);
        // The search runs from the end because C.qmp is the last entry and its text could also
        // occur earlier. Changing 'C' to 'X' keeps the length, so the sizes and offsets still
        // agree and the checksum alone is wrong.
        const auto at = bytes.rfind ("<Cantiflora_SETTINGS/>");
        ASSERT_NE (at, std::string::npos);
        bytes[at + 1] = 'X';
        archive.replaceWithData (bytes.data(), bytes.size());
    }
    if (name == "an earlier backup is still kept")
        writePreset (".torvel-User.backup/Older.qmp");
    if (name == "the root is read-only")
    {
        if (::geteuid() == 0)
            GTEST_SKIP() << "permissions do not bind the superuser";
        // The permission is removed after the presets are written, and the archive lies outside
        // the root, so neither is hindered by it.
        root.setReadOnly (true);
    }

    scan (*browser);
    // A box left by the scan would be counted as the overwrite question.
    desktop.boxes.clear();
    const auto treeBefore = presetstest::treeOf (data.root());
    importThroughDialog (archive);
    ASSERT_EQ (desktop.boxes.size(), 1u);
    // The user agrees to the replacement, the question goes, and the failure then arrives as a box
    // of its own.
    desktop.answer (1);
    ASSERT_FALSE (desktop.boxes.empty());
    EXPECT_TRUE (lastBoxText().startsWith (GetParam().expectedText)) << lastBoxText();
    // The root becomes writable again before the comparison, so that the temporary library can be
    // deleted whatever the result. treeOf lists names, links and contents, not permissions.
    root.setReadOnly (false);

    EXPECT_EQ (presetstest::treeOf (data.root()), treeBefore);
}

// A test name may hold letters, digits and underscores, so the spaces and the hyphen of
// "read-only" are replaced.
INSTANTIATE_TEST_SUITE_P (Failures,
                          FailedReplace,
                          testing::Values (FailedReplaceCase { "entry unpacks to more than declared", "Could not finish imported preset" },
                                           FailedReplaceCase { "entry fails its checksum", "Could not finish imported preset" },
                                           FailedReplaceCase { "an earlier backup is still kept", "Could not prepare existing preset bank for replacement" },
                                           FailedReplaceCase { "the root is read-only", "Could not create temporary preset bank" }),
                          [] (const auto& testInfo) { return juce::String (testInfo.param.name).replaceCharacter (' ', '_').replaceCharacter ('-', '_').toStdString(); });

struct HostileCase
{
    const char* name;
    // A function rather than a list, because some cases need the path of outside, which exists
    // once the fixture does. It also means the large lists are built when their own test runs.
    std::vector<ZipEntryBytes> (*entries) (const juce::File& outside);
    const char* expectedText;
};

ZipEntryBytes goodEntry()
{
    return { "Bank/Good.qmp", presetstest::presetXml().toStdString() };
}

// The good entry comes first. An import that wrote each entry before looking at the next would
// leave Bank/Good.qmp behind, and the comparison of trees would show it.
std::vector<ZipEntryBytes> withGood (ZipEntryBytes hostile)
{
    return { goodEntry(), std::move (hostile) };
}

// A single bad entry refuses the whole archive. In the link cases the mode 0120777 marks a
// symbolic link and the entry's data is its target. The length given for nul_in_name keeps the
// bytes after the NUL, which a plain literal would lose. Literals are split after \xff because the
// B of "Bank" would be read as another hex digit. unpacks_beyond_declared declares 100 bytes for 4
// << 20, which shows during unpacking and so has a different message.
const HostileCase hostileCases[] = {
    { "parent_part", [] (const juce::File&) { return withGood ({ "Bank/../../Escaped.qmp", "x" }); }, PresetArchiveReader::unsafeEntriesText },
    { "leading_parent", [] (const juce::File&) { return withGood ({ "../Escaped.qmp", "x" }); }, PresetArchiveReader::unsafeEntriesText },
    { "dot_part", [] (const juce::File&) { return withGood ({ "Bank/./Dot.qmp", "x" }); }, PresetArchiveReader::unsafeEntriesText },
    { "absolute_path", [] (const juce::File& outside) { return withGood ({ (outside.getFullPathName() + "/Absolute.qmp").toStdString(), "x" }); }, PresetArchiveReader::unsafeEntriesText },
    { "backslash_absolute", [] (const juce::File&) { return withGood ({ "\\tmp\\Absolute.qmp", "x" }); }, PresetArchiveReader::unsafeEntriesText },
    { "drive_letter", [] (const juce::File&) { return withGood ({ "C:/Drive.qmp", "x" }); }, PresetArchiveReader::unsafeEntriesText },
    { "home_part", [] (const juce::File&) { return withGood ({ "~/Home.qmp", "x" }); }, PresetArchiveReader::unsafeEntriesText },
    { "working_prefix", [] (const juce::File&) { return withGood ({ ".torvel-Bank.backup/Sneak.qmp", "x" }); }, PresetArchiveReader::unsafeEntriesText },
    { "nul_in_name", [] (const juce::File&) { return withGood ({ std::string ("Bank/Cut.qmp\0/../../Nul.qmp", sizeof ("Bank/Cut.qmp\0/../../Nul.qmp") - 1), "x" }); }, PresetArchiveReader::unsafeEntriesText },
    { "not_utf8", [] (const juce::File&) { return withGood ({ "Bank/\xff\xfe.qmp", "x" }); }, PresetArchiveReader::unsafeEntriesText },
    // Flagged as UTF-8, named in Latin-1: the flag is taken at its word.
    { "latin1_flagged_utf8", [] (const juce::File&) { return withGood ({ "Bank/Orgue \xe0 tirettes, registration de base.qmp", "x" }); }, PresetArchiveReader::unsafeEntriesText },
    { "not_utf8_bank_alone", [] (const juce::File&) { return std::vector<ZipEntryBytes> { { "Bad\xff"
                                                                                            "Bank/",
                                                                                            "",
                                                                                            040755u << 16 },
                                                                                          { "Bad\xff"
                                                                                            "Bank/Preset.qmp",
                                                                                            "x" } }; }, PresetArchiveReader::unsafeEntriesText },
    // Forms the framework takes for UTF-8 and reads as other characters: a NUL that ends the name
    // (before "/Preset.qmp"), a "/" and a surrogate.
    { "overlong_nul", [] (const juce::File&) { return std::vector<ZipEntryBytes> { { "Bad\xc0\x80"
                                                                                     "Bank/Preset.qmp",
                                                                                     "x" } }; }, PresetArchiveReader::unsafeEntriesText },
    { "overlong_slash", [] (const juce::File&) { return withGood ({ "Bank/..\xc0\xaf..\xc0\xaf"
                                                                    "Up.qmp",
                                                                    "x" }); }, PresetArchiveReader::unsafeEntriesText },
    { "surrogate", [] (const juce::File&) { return withGood ({ "Bank/\xed\xa0\x80.qmp", "x" }); }, PresetArchiveReader::unsafeEntriesText },
    { "symlink_entry", [] (const juce::File& outside) { return withGood ({ "Bank/Link.qmp", outside.getChildFile ("Keep.qmp").getFullPathName().toStdString(), 0120777u << 16 }); }, PresetArchiveReader::unsafeEntriesText },
    { "symlink_folder_then_file", [] (const juce::File& outside) { return std::vector<ZipEntryBytes> { { "Bank/Out", outside.getFullPathName().toStdString(), 0120777u << 16 }, { "Bank/Out/Written.qmp", "x" } }; }, PresetArchiveReader::unsafeEntriesText },
    { "device_entry", [] (const juce::File&) { return withGood ({ "Bank/Device.qmp", "", 0060644u << 16 }); }, PresetArchiveReader::unsafeEntriesText },
    { "oversize_entry", [] (const juce::File&) { return withGood ({ "Bank/Huge.qmp", "x", 0100644u << 16, PresetArchiveReader::maxPresetBytes + 1 }); }, PresetArchiveReader::presetTooLargeText },
    { "too_deep", [] (const juce::File&) { return withGood ({ "Bank/Deep.qmp", presetstest::presetNested (17) }); }, PresetArchiveReader::presetTooDeepText },
    { "too_deep_deflated", [] (const juce::File&) { return withGood ({ "Bank/Deep.qmp", presetstest::presetNested (40), 0100644u << 16, -1, true }); }, PresetArchiveReader::presetTooDeepText },
    { "oversize_total", [] (const juce::File&) {
         std::vector<ZipEntryBytes> entries { goodEntry() };
         // Stops with the first count whose declared sizes exceed the total: if the total were ten
         // times the preset limit, i would run from 0 to 10 and make eleven entries. Each entry is
         // at the limit for one preset, so the total is what refuses the archive, and each holds a
         // single byte of real data.
         for (int i = 0; i * PresetArchiveReader::maxPresetBytes <= PresetArchiveReader::maxTotalPresetBytes; ++i)
             entries.push_back ({ "Bank/Big" + std::to_string (i) + ".qmp", "x", 0100644u << 16, PresetArchiveReader::maxPresetBytes });
         return entries; }, PresetArchiveReader::tooLargeText },
    { "too_many_entries", [] (const juce::File&) {
         std::vector<ZipEntryBytes> entries;
         // The <= makes maxEntries + 1 entries, one more than is accepted.
         for (int i = 0; i <= PresetArchiveReader::maxEntries; ++i)
             entries.push_back ({ "Bank/P" + std::to_string (i) + ".qmp", "x" });
         return entries; }, PresetArchiveReader::tooManyEntriesText },
    { "unpacks_beyond_declared", [] (const juce::File&) { return withGood ({ "Bank/Bomb.qmp", std::string (4 << 20, '\0'), 0100644u << 16, 100, true }); }, "Could not finish imported preset" },
};

class HostileArchive : public ArchiveImportFixture, public testing::WithParamInterface<HostileCase>
{
};

TEST_P (HostileArchive, LeavesTheLibraryAndEverythingOutsideItUntouched)
{
    // The library holds a link to a folder outside it, so the snapshot also shows whether the link
    // itself was replaced.
    makeLink (root.getChildFile ("Linked"), outside);
    scan (*browser);
    desktop.boxes.clear();
    const auto archive = archives.getChildFile ("Bank.zip");
    writeZip (archive, GetParam().entries (outside));
    const auto treeBefore = presetstest::treeOf (data.root());

    importThroughDialog (archive);
    // No bank named Bank exists, so there is no overwrite question: the one box is the refusal.
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes.front().box.title, "Preset Browser");
    EXPECT_EQ (desktop.boxes.front().box.text, GetParam().expectedText);
    EXPECT_EQ (presetstest::treeOf (data.root()), treeBefore);
    // This path lies outside the tree compared above. It is where backslash_absolute would land if
    // its backslashes were turned into slashes.
    EXPECT_FALSE (juce::File ("/tmp/Absolute.qmp").exists());
}

INSTANTIATE_TEST_SUITE_P (Archives, HostileArchive, testing::ValuesIn (hostileCases), [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (ArchiveImportFixture, EntriesOfOneNameAreAllKept)
{
    scan (*browser);
    const auto archive = archives.getChildFile ("Twice.zip");
    // Four of the six entries are presets; the text file and the folder entry are left out of the
    // count in the status line.
    writeZip (archive, { { "Twice/Same.qmp", "first" }, { "Twice/Same.qmp", "second" }, { "Twice/Pads/Pad1.qmp", "a" }, { "Twice/Pads/Pad1.qmp", "b" }, { "Twice/readme.txt", "not a preset" }, { "Twice/Pads/", "", 040755u << 16 } });
    importThroughDialog (archive);
    EXPECT_TRUE (desktop.boxes.empty()) << lastBoxText();
    EXPECT_EQ (root.getChildFile ("Twice/Same.qmp").loadFileAsString(), "first");
    EXPECT_EQ (root.getChildFile ("Twice/Same2.qmp").loadFileAsString(), "second");
    EXPECT_EQ (root.getChildFile ("Twice/Pads/Pad1.qmp").loadFileAsString(), "a");
    // A name that ends in a digit gets an underscore before its number, so the second Pad1 becomes
    // Pad1_2 and not Pad12, while the second Same becomes Same2.
    EXPECT_EQ (root.getChildFile ("Twice/Pads/Pad1_2.qmp").loadFileAsString(), "b");
    EXPECT_FALSE (root.getChildFile ("Twice/readme.txt").exists());
    EXPECT_EQ (browser->getStatusText(), "Imported 4 presets");
}

TEST_F (ArchiveImportFixture, NamesInAnOlderEncodingAreReadInTheEncodingOfTheSystemThatMadeThem)
{
    scan (*browser);
    const auto preset = presetstest::presetXml().toStdString();
    const auto archive = archives.getChildFile ("Ancien.zip");
    // One bank named three ways, none flagged as UTF-8: in Latin-1 by a Unix tool, in code page
    // 437 by an MS-DOS one (with its archive attribute), and in UTF-8 all the same.
    constexpr juce::uint32 unixFile = 0100644u << 16;
    // The attribute sits in the low byte and the Unix mode in the upper half is zero. The entry
    // has to be accepted as an ordinary file although it names no file type.
    constexpr juce::uint32 dosArchiveAttribute = 0x20;
    // The same letters are spelled by different bytes: é is 0xE9 in Latin-1, 0x82 in code page 437
    // and 0xC3 0xA9 in UTF-8. The last three values of each entry say whether it is deflated, that
    // it is not flagged as UTF-8, and which system made it.
    writeZip (archive, { { "R\xe9glages \xe0 l'ancienne/Orgue \xe0 tirettes, registration de base.qmp", preset, unixFile, -1, false, false, 3 }, { "R\x82glages \x85 l'ancienne/Cl\x82 de sol.qmp", preset, dosArchiveAttribute, -1, true, false, 0 }, { "R\xc3\xa9glages \xc3\xa0 l'ancienne/D\xc3\xa9j\xc3\xa0 en UTF-8.qmp", preset, unixFile, -1, false, false, 3 } });

    importThroughDialog (archive);
    EXPECT_TRUE (desktop.boxes.empty()) << lastBoxText();
    EXPECT_EQ (browser->getStatusText(), "Imported 3 presets");
    // The entries' three spellings have to decode to one and the same top folder. If one were read
    // differently, the archive would have two top folders and the bank would be named after
    // Ancien.zip.
    const auto bank = root.getChildFile (juce::CharPointer_UTF8 ("R\xc3\xa9glages \xc3\xa0 l'ancienne"));
    for (const char* name : { "Orgue \xc3\xa0 tirettes, registration de base.qmp", "Cl\xc3\xa9 de sol.qmp", "D\xc3\xa9j\xc3\xa0 en UTF-8.qmp" })
        EXPECT_EQ (presetstest::bytesOf (bank.getChildFile (juce::CharPointer_UTF8 (name))), preset) << name;

    // The library lists them under their names, none left out.
    ASSERT_TRUE (messagepump::until ([&] { return browser->isScanComplete(); }));
    // A file whose name on disk was not valid would be missing from the list, so the count of
    // names left out is checked as well as the names listed.
    EXPECT_EQ (browser->getNamesLeftOut(), 0);
    juce::StringArray listed;
    for (const auto& entry : browser->getPresetEntries())
        if (entry.file.isAChildOf (bank))
            listed.add (entry.file.getFileNameWithoutExtension());
    listed.sort (false);
    EXPECT_EQ (listed.joinIntoString ("|"), juce::String (juce::CharPointer_UTF8 ("Cl\xc3\xa9 de sol|D\xc3\xa9j\xc3\xa0 en UTF-8|Orgue \xc3\xa0 tirettes, registration de base")));
}

/** The import button with the desktop's own dialog: a stand-in "zenity" on $PATH gives the answer
    a user picks in it. */
struct ArchiveDialogFixture : presetstest::PresetLibraryFixture
{
    // The members depend on this order: bin is needed for the value of PATH, and the environment
    // is set before the browser is made. $PATH names this folder alone, so a dialog program
    // installed on the machine is not found.
    juce::File bin = data.root().getChildFile ("bin");
    testsupport::ScopedEnvironment path { "PATH", bin.getFullPathName().toRawUTF8() };
    testsupport::ScopedEnvironment kde { "KDE_FULL_SESSION", nullptr };
    std::unique_ptr<torvel::PresetBrowser> browser = makeBrowser();

    /** The dialog's answer: these bytes, then a new line. */
    void dialogAnswers (const std::string& pathBytes) const
    {
        // The bytes are written as they come, so the caller supplies the closing new line. They
        // are kept in a file of their own because a path with quotes or bytes that are not UTF-8
        // would be awkward inside the script.
        bin.createDirectory();
        // cat is named by its full path because $PATH holds nothing but the bin folder. The script
        // needs the execute permission set below before it can be started.
        const std::string script = "#!/bin/sh\nexec /bin/cat '" + bin.getChildFile ("answer").getFullPathName().toStdString() + "'\n";
        bin.getChildFile ("zenity").replaceWithData (script.data(), script.size());
        bin.getChildFile ("answer").replaceWithData (pathBytes.data(), pathBytes.size());
        ::chmod (bin.getChildFile ("zenity").getFullPathName().toRawUTF8(), 0755);
    }
};

TEST_F (ArchiveDialogFixture, AnArchiveChosenInTheDesktopsDialogIsImported)
{
    scan (*browser);
    // writeZip creates the Archives folder. The accent in the file name checks that a path in
    // UTF-8 comes through the dialog's output intact.
    const auto archive = data.root().getChildFile (juce::CharPointer_UTF8 ("Archives/R\xc3\xa9glages.zip"));
    writeZip (archive, { { "Anches/Cromorne.qmp", presetstest::presetXml().toStdString() } });
    dialogAnswers (archive.getFullPathName().toStdString() + "\n");

    browser->choosePresetArchiveToImport();
    // The dialog is a separate process whose answer arrives later, so the test pumps messages
    // until the preset is there.
    ASSERT_TRUE (messagepump::until ([&] { return root.getChildFile ("Anches/Cromorne.qmp").existsAsFile(); }));
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (ArchiveDialogFixture, AnArchiveWhosePathIsNotUtf8IsToldToTheUserAndNothingIsImported)
{
    scan (*browser);
    // A folder named in Latin-1 by an old archive tool ("é" is the one byte 0xE9).
    const auto folderBytes = data.root().getFullPathName().toStdString() + "/R\xe9glages";
    // The folder is made with mkdir because juce::File keeps its path as text and cannot carry the
    // lone byte 0xE9. Anches.zip is not created: the path alone has to cause the message.
    ASSERT_EQ (::mkdir (folderBytes.c_str(), 0755), 0);
    dialogAnswers (folderBytes + "/Anches.zip\n");
    const auto treeBefore = presetstest::treeOf (root);

    browser->choosePresetArchiveToImport();
    ASSERT_TRUE (messagepump::until ([&] { return ! desktop.boxes.empty(); }));
    EXPECT_EQ (desktop.boxes.front().box.title, "Import Presets");
    EXPECT_EQ (desktop.boxes.front().box.text, juce::String (torvel::PresetArchiveChooser::pathNotUtf8Text));
    EXPECT_EQ (presetstest::treeOf (root), treeBefore);
    std::error_code ignored;
    // Removed through std::filesystem, which takes the raw bytes of the name. The error code keeps
    // a failed removal from throwing.
    std::filesystem::remove_all (folderBytes, ignored);
}

TEST_F (ArchiveDialogFixture, ADialogThatCannotBeShownIsToldAsWhyAndNothingIsImported)
{
    scan (*browser);
    const auto treeBefore = presetstest::treeOf (root);
    struct Desktop
    {
        const char* what;
        const char* zenity; // nullptr: none on $PATH
        juce::String text;
    };
    // The second zenity may be executed but is neither a binary nor a script with a #! line, so
    // the system refuses to start it, and that reason must reach the user.
    for (const auto& desktopCase : { Desktop { "neither zenity nor kdialog", nullptr, torvel::PresetArchiveChooser::noDialogText },
                                     Desktop { "a zenity the system cannot run", "no program at all\n", "Could not start zenity: Exec format error" } })
    {
        bin.createDirectory();
        const auto zenity = bin.getChildFile ("zenity");
        // The loop shares one bin folder, so the file of an earlier case is removed; the case
        // without a zenity depends on this.
        zenity.deleteFile();
        if (desktopCase.zenity != nullptr)
        {
            zenity.replaceWithText (desktopCase.zenity, false, false, "\n");
            ::chmod (zenity.getFullPathName().toRawUTF8(), 0755);
        }
        // Without this the wait below would end at once on the box of the case before.
        desktop.boxes.clear();

        browser->choosePresetArchiveToImport();
        ASSERT_TRUE (messagepump::until ([&] { return ! desktop.boxes.empty(); })) << desktopCase.what;
        EXPECT_EQ (desktop.boxes.front().box.title, "Import Presets") << desktopCase.what;
        EXPECT_EQ (desktop.boxes.front().box.text, desktopCase.text) << desktopCase.what;
        EXPECT_EQ (presetstest::treeOf (root), treeBefore) << desktopCase.what;
    }
}

TEST_F (ArchiveImportFixture, PresetsAtThePresetReadersLimitsAreImportedAndRead)
{
    scan (*browser);
    // Exactly the permitted number of bytes, and below a nesting of 16. One byte more and a
    // nesting of 17 are among the refused archives in hostileCases, so the two tests together fix
    // where the limits lie.
    const auto largest = presetstest::presetOfBytes (static_cast<size_t> (PresetArchiveReader::maxPresetBytes));
    const auto archive = archives.getChildFile ("Edges.zip");
    writeZip (archive, { { "Edges/Largest.qmp", largest, 0100644u << 16, -1, true }, { "Edges/Deepest.qmp", presetstest::presetNested (16) } });
    importThroughDialog (archive);
    EXPECT_TRUE (desktop.boxes.empty()) << lastBoxText();
    EXPECT_EQ (browser->getStatusText(), "Imported 2 presets");
    // The files are read back with the preset reader's own limits, so a preset that the import
    // accepts but the library could not open would fail here.
    for (const char* name : { "Edges/Largest.qmp", "Edges/Deepest.qmp" })
        EXPECT_NE (torvel::GuardedXmlReader::readFile (root.getChildFile (name), torvel::GuardedXmlReader::presetFile), nullptr) << name;
}

struct PlanCase
{
    const char* archiveName;
    std::vector<const char*> entries;
    const char* bank; // "" for an empty plan
    // The folder in the archive that all its presets share, as it is spelled there; empty when
    // there is none. It can differ from bank when that name cannot be used.
    const char* topFolder;
};

class ImportPlanNaming : public ArchiveImportFixture, public testing::WithParamInterface<PlanCase>
{
};

TEST_P (ImportPlanNaming, NamesOneBankFolderDirectlyInTheRoot)
{
    std::vector<ZipEntryBytes> entries;
    // A name that ends in a slash gets the mode of a folder, other names that of an ordinary file.
    for (const auto* name : GetParam().entries)
        entries.push_back ({ name, "x", juce::String (name).endsWithChar ('/') ? 040755u << 16 : 0100644u << 16 });
    // Not getChildFile: the framework reads a name starting with "~" as a home folder.
    const juce::File archive (archives.getFullPathName() + "/" + GetParam().archiveName);
    writeZip (archive, entries);

    // The plan is just worked out here and nothing is imported, so the one-byte contents of the
    // entries do not matter.
    const auto plan = browser->planPresetImport (archive, root);
    EXPECT_EQ (plan.bankName, GetParam().bank);
    EXPECT_EQ (plan.topFolder, GetParam().topFolder);
    EXPECT_TRUE (plan.refusal.isEmpty());
    // An archive without presets has an empty bank name, and its plan must then name no target.
    // getChildFile with an empty name would give the root itself.
    const auto expectedTarget = juce::String (GetParam().bank).isEmpty() ? juce::File() : root.getChildFile (GetParam().bank);
    EXPECT_EQ (plan.targetFolder, expectedTarget);
}

// A single top folder shared by the presets names the bank. A preset at the top level or two top
// folders make the archive's name count instead, as with "My Bank". Names that cannot serve, such
// as "All Categories", ".", "~home" or one with the working prefix, become "Imported Presets".
// Entries below __MACOSX and files that are not presets do not count, so Mac is still the single
// top folder.
INSTANTIATE_TEST_SUITE_P (Plans,
                          ImportPlanNaming,
                          testing::Values (PlanCase { "a.zip", { "Strings/Warm.qmp", "Strings/Pads/Pad.QMP", "Strings/notes.txt" }, "Strings", "Strings" },
                                           PlanCase { "My Bank.zip", { "Top.qmp", "Strings/Warm.qmp" }, "My Bank", "" },
                                           PlanCase { "Two Tops.zip", { "A/Warm.qmp", "B/Warm.qmp" }, "Two Tops", "" },
                                           PlanCase { "a.zip", { "All Categories/Warm.qmp" }, "Imported Presets", "All Categories" },
                                           PlanCase { "..zip", { "Warm.qmp" }, "Imported Presets", "" },
                                           PlanCase { "~home.zip", { "Warm.qmp" }, "Imported Presets", "" },
                                           PlanCase { ".torvel-Jazz.backup.zip", { "Warm.qmp" }, "Imported Presets", "" },
                                           PlanCase { "a.zip", { "Mac/Warm.qmp", "__MACOSX/Mac/._Warm.qmp" }, "Mac", "Mac" },
                                           PlanCase { "folders.zip", { "A/", "A/B/" }, "", "" },
                                           PlanCase { "text.zip", { "A/readme.txt" }, "", "" }));

TEST_F (ArchiveImportFixture, ArchivesWithoutPresetsAndFilesThatAreNoZipAreEmpty)
{
    scan (*browser);
    const auto notZip = archives.getChildFile ("not.zip");
    // The text begins with the letters of a zip signature but has no directory, so the file counts
    // as an archive with nothing in it, like the one below that holds just a folder.
    notZip.replaceWithText ("PK but not really");
    importThroughDialog (notZip);
    EXPECT_EQ (lastBoxText(), "Preset archive is empty");

    writeZip (archives.getChildFile ("folders.zip"), { { "A/", "", 040755u << 16 } });
    importThroughDialog (archives.getChildFile ("folders.zip"));
    EXPECT_EQ (lastBoxText(), "Preset archive is empty");
}

TEST_F (ArchiveImportFixture, NamesThatAreRowsOrLinksAreNeverReplaced)
{
    // A bank that is a link is refused outright, without a question: what it shows belongs to a
    // folder outside the library. Favorites is refused in the same way because the browser uses
    // that name for a row of its own.
    makeLink (root.getChildFile ("Linked"), outside);
    scan (*browser);
    writeZip (archives.getChildFile ("fav.zip"), { { "Favorites/Warm.qmp", "x" } });
    writeZip (archives.getChildFile ("linked.zip"), { { "Linked/Warm.qmp", "x" } });
    const auto treeBefore = presetstest::treeOf (data.root());

    importThroughDialog (archives.getChildFile ("fav.zip"));
    EXPECT_EQ (lastBoxText(), "Bank \"Favorites\" already exists and cannot be overwritten");

    importThroughDialog (archives.getChildFile ("linked.zip"));
    EXPECT_EQ (lastBoxText(), "Bank \"Linked\" already exists and cannot be overwritten");
    EXPECT_EQ (presetstest::treeOf (data.root()), treeBefore);
}

TEST_F (ArchiveImportFixture, APlanForAnotherFolderIsRefused)
{
    scan (*browser);
    writeZip (archives.getChildFile ("Jazz.zip"), { { "Jazz/Warm.qmp", "x" } });
    // The plan is made properly and then altered, to show that importPresetArchive checks the
    // target again and does not take it from the plan unseen.
    auto plan = browser->planPresetImport (archives.getChildFile ("Jazz.zip"), root);
    const auto treeBefore = presetstest::treeOf (data.root());
    // The root, its parent, a folder elsewhere and a folder inside a bank are refused although
    // replacing is permitted by the last argument. A target has to be a folder directly in the
    // root.
    for (const auto& target : { root, root.getParentDirectory(), outside, root.getChildFile ("Jazz/Sub") })
    {
        plan.targetFolder = target;
        EXPECT_EQ (browser->importPresetArchive (archives.getChildFile ("Jazz.zip"), plan, true).getErrorMessage(), "Preset location is not valid");
    }
    // With the proper target restored, the false argument is what stops the import, as Jazz
    // already exists.
    plan.targetFolder = root.getChildFile ("Jazz");
    EXPECT_EQ (browser->importPresetArchive (archives.getChildFile ("Jazz.zip"), plan, false).getErrorMessage(), "Preset bank already exists");
    EXPECT_EQ (presetstest::treeOf (data.root()), treeBefore);
}

TEST_F (ArchiveImportFixture, TheImportHandlerDoesNothingOnceTheBrowserIsGone)
{
    scan (*browser);
    writeZip (archives.getChildFile ("New.zip"), { { "New/Warm.qmp", "x" } });
    browser->choosePresetArchiveToImport();
    // The dialog outlives the browser, and its completion must then neither import anything nor
    // touch the destroyed object.
    browser.reset();
    chooser.answer (archives.getChildFile ("New.zip"));
    EXPECT_FALSE (root.getChildFile ("New").exists());
}
} // namespace

namespace
{
TEST_F (ArchiveImportFixture, LinksAtTheWorkingNamesRedirectNothing)
{
    // The first two working names are taken by links, one to a real folder and one to nothing.
    // Unpacking into the first would write to outside, and creating the second would make "gone".
    makeLink (root.getChildFile (".torvel-Bank.importing"), outside);
    makeLink (root.getChildFile (".torvel-Bank.importing2"), root.getChildFile ("gone"));
    scan (*browser);
    const auto outsideBefore = presetstest::treeOf (outside);
    writeZip (archives.getChildFile ("Bank.zip"), { goodEntry() });

    importThroughDialog (archives.getChildFile ("Bank.zip"));
    EXPECT_TRUE (desktop.boxes.empty()) << lastBoxText();
    EXPECT_TRUE (root.getChildFile ("Bank/Good.qmp").existsAsFile());
    // The finished working folder becomes the bank, so a link here would mean that the import had
    // taken over one of the links as its own folder.
    EXPECT_FALSE (root.getChildFile ("Bank").isSymbolicLink());
    EXPECT_EQ (presetstest::treeOf (outside), outsideBefore);
    EXPECT_TRUE (root.getChildFile (".torvel-Bank.importing").isSymbolicLink());
    EXPECT_FALSE (root.getChildFile ("gone").exists());
}
} // namespace

namespace
{
using presetstest::ZipEnd;

/** An archive whose directory or entries a zip tool wrote in a way this import does not read, or
    that disagrees with itself, and the reason the user is told. */
struct RefusedArchiveCase
{
    const char* name;
    std::vector<ZipEntryBytes> entries;
    // How the end record departs from the directory; {} leaves the two in agreement.
    ZipEnd end;
    const char* expectedText;
};

ZipEntryBytes secondEntry()
{
    return { "Bank/Second.qmp", presetstest::presetXml().toStdString() };
}

// The sizes would fit the ordinary fields; the zip64 form of the entry is all that differs from
// secondEntry.
ZipEntryBytes zip64Entry()
{
    auto entry = secondEntry();
    entry.zip64Fields = true;
    return entry;
}

// The braces set the extra entry count, the shift of the directory and the zip64 end record, in
// that order. With two entries, { 1 } declares three and { -1 } declares one. A shift of 7 points
// into the middle of the first directory record, and 100000 points past the end of the file.
const RefusedArchiveCase refusedArchiveCases[] = {
    { "zip64_entry_sizes", { goodEntry(), zip64Entry() }, {}, PresetArchiveReader::zip64Text },
    { "zip64_end_record", { goodEntry(), secondEntry() }, { 0, 0, true }, PresetArchiveReader::zip64Text },
    { "more_entries_declared_than_listed", { goodEntry(), secondEntry() }, { 1 }, PresetArchiveReader::entryCountMismatchText },
    { "fewer_entries_declared_than_listed", { goodEntry(), secondEntry() }, { -1 }, PresetArchiveReader::entryCountMismatchText },
    { "directory_not_where_declared", { goodEntry(), secondEntry() }, { 0, 7 }, PresetArchiveReader::damagedDirectoryText },
    { "directory_beyond_the_end", { goodEntry(), secondEntry() }, { 0, 100000 }, PresetArchiveReader::damagedDirectoryText },
};

// googletest finds this function by the type's namespace and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo (const RefusedArchiveCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedArchive : public ArchiveImportFixture, public testing::WithParamInterface<RefusedArchiveCase>
{
};

TEST_P (RefusedArchive, NamesWhatIsWrongWithItAndChangesNothing)
{
    scan (*browser);
    desktop.boxes.clear();
    const auto archive = archives.getChildFile ("Bank.zip");
    writeZip (archive, GetParam().entries, GetParam().end);
    const auto treeBefore = presetstest::treeOf (data.root());

    importThroughDialog (archive);
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (lastBoxText(), juce::String (GetParam().expectedText));
    // The reason stands in the status line as well as in the box, so it can still be read there
    // after the box is closed.
    EXPECT_EQ (browser->getStatusText(), juce::String (GetParam().expectedText));
    EXPECT_EQ (presetstest::treeOf (data.root()), treeBefore);
}

INSTANTIATE_TEST_SUITE_P (Archives, RefusedArchive, testing::ValuesIn (refusedArchiveCases), [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (ArchiveImportFixture, TheDirectoryPlacedJustPastItsFirstSignatureIsStillRead)
{
    scan (*browser);
    const auto archive = archives.getChildFile ("Bank.zip");
    // Four bytes is the length of the signature that starts a directory record, so the declared
    // place is the field right after it. This one shift is accepted, whereas the shift of 7 in
    // refusedArchiveCases is refused.
    writeZip (archive, { goodEntry(), secondEntry() }, { 0, 4 });
    importThroughDialog (archive);
    EXPECT_TRUE (desktop.boxes.empty()) << lastBoxText();
    EXPECT_EQ (browser->getStatusText(), "Imported 2 presets");
}

/** Preset entries this import cannot unpack: what is imported, and what the user is told. */
struct SkippedEntriesCase
{
    const char* name;
    std::vector<ZipEntryBytes> entries;
    /** The status line after a successful import, or the message box's text. */
    const char* expectedText;
    // The test body uses this to tell 0 from the rest: with 0 the text is expected in a box,
    // otherwise in the status line, where it carries the count.
    int imported;
};

ZipEntryBytes encryptedEntry (const std::string& name)
{
    // The data is not really encrypted. The flag in the entry's header is what must lead to the
    // skip, before anything is unpacked.
    ZipEntryBytes entry { name, "scrambled" };
    entry.moreFlags = 1;
    return entry;
}

ZipEntryBytes entryOfMethod (const std::string& name, int method)
{
    ZipEntryBytes entry { name, "packed" };
    // Just the number in the header changes; the data is still stored as it is.
    entry.method = method;
    return entry;
}

constexpr int bzip2Method = 12, lzmaMethod = 14;

const SkippedEntriesCase skippedEntriesCases[] = {
    { "one_encrypted", { goodEntry(), encryptedEntry ("Bank/Secret.qmp") }, "Imported 1 presets; 1 encrypted preset was skipped", 1 },
    { "encrypted_and_unsupported", { encryptedEntry ("Bank/A.qmp"), goodEntry(), encryptedEntry ("Bank/B.qmp"), entryOfMethod ("Bank/C.qmp", bzip2Method) }, "Imported 1 presets; 2 encrypted presets and 1 preset compressed by an unsupported method were skipped", 1 },
    { "two_unsupported", { goodEntry(), entryOfMethod ("Bank/C.qmp", bzip2Method), entryOfMethod ("Bank/D.qmp", lzmaMethod) }, "Imported 1 presets; 2 presets compressed by an unsupported method were skipped", 1 },
    { "encrypted_file_that_is_no_preset", { goodEntry(), encryptedEntry ("Bank/readme.txt") }, "Imported 1 presets", 1 },
    { "every_preset_encrypted", { encryptedEntry ("Bank/A.qmp"), encryptedEntry ("Bank/B.qmp") }, "Preset archive contains no importable presets; 2 encrypted presets were skipped", 0 },
    { "every_preset_unsupported", { entryOfMethod ("Bank/C.qmp", lzmaMethod) }, "Preset archive contains no importable presets; 1 preset compressed by an unsupported method was skipped", 0 },
};

void PrintTo (const SkippedEntriesCase& c, std::ostream* os)
{
    *os << c.name;
}

class SkippedEntries : public ArchiveImportFixture, public testing::WithParamInterface<SkippedEntriesCase>
{
};

TEST_P (SkippedEntries, AreCountedForTheUser)
{
    scan (*browser);
    desktop.boxes.clear();
    const auto archive = archives.getChildFile ("Bank.zip");
    writeZip (archive, GetParam().entries);
    const auto treeBefore = presetstest::treeOf (root);

    importThroughDialog (archive);
    // An archive with no preset that can be unpacked is a failure and must not create an empty
    // bank, so the tree is compared before leaving.
    if (GetParam().imported == 0)
    {
        ASSERT_EQ (desktop.boxes.size(), 1u);
        EXPECT_EQ (lastBoxText(), juce::String (GetParam().expectedText));
        EXPECT_EQ (presetstest::treeOf (root), treeBefore);
        return;
    }
    EXPECT_TRUE (desktop.boxes.empty()) << lastBoxText();
    EXPECT_EQ (browser->getStatusText(), juce::String (GetParam().expectedText));
    juce::StringArray imported;
    for (const auto& item : juce::RangedDirectoryIterator (root.getChildFile ("Bank"), true))
        imported.add (item.getFile().getFileName());
    // The exact list shows that a skipped preset leaves no file behind, not even an empty one.
    EXPECT_EQ (imported.joinIntoString (","), "Good.qmp");
    // Told until something else is: the rescan that follows keeps it.
    waitUntilScanned (*browser);
    EXPECT_EQ (browser->getStatusText(), juce::String (GetParam().expectedText));
}

INSTANTIATE_TEST_SUITE_P (Archives, SkippedEntries, testing::ValuesIn (skippedEntriesCases), [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (ArchiveImportFixture, ManyEntriesOfOneNameAreNumberedInTurnPastTakenNames)
{
    scan (*browser);
    // Every entry holds its own number; "Dup5.qmp" and "Pad1_2.qmp" come as names of their own,
    // early, so that the numbering passes them by.
    constexpr int duplicates = 600;
    std::vector<ZipEntryBytes> entries { { "Many/Dup.qmp", "0" }, { "Many/Dup5.qmp", "own 5" }, { "Many/Pad1_2.qmp", "own pad" } };
    for (int i = 1; i < duplicates; ++i)
    {
        // Each later Dup holds its place in the order as its text, so the contents reveal which
        // entry got which number.
        entries.push_back ({ "Many/Dup.qmp", std::to_string (i) });
        if (i <= 3)
            entries.push_back ({ "Many/Pad1.qmp", "pad " + std::to_string (i) });
        if (i == 100)
            entries.push_back ({ "Many/Dup5.qmp", "second 5" });
    }
    const auto archive = archives.getChildFile ("Many.zip");
    writeZip (archive, entries);

    importThroughDialog (archive);
    EXPECT_TRUE (desktop.boxes.empty()) << lastBoxText();
    EXPECT_EQ (browser->getStatusText(), "Imported " + juce::String (static_cast<int> (entries.size())) + " presets");

    const auto bank = root.getChildFile ("Many");
    juce::StringPairArray expected;
    expected.set ("Dup.qmp", "0");
    expected.set ("Dup5.qmp", "own 5");
    // The n-th later entry takes the n-th free number from 2 on: 5 is taken.
    for (int i = 1; i < duplicates; ++i)
        expected.set ("Dup" + juce::String (i + 1 < 5 ? i + 1 : i + 2) + ".qmp", juce::String (i));
    // Dup5 ends in a digit, so its second entry is numbered with an underscore. For the same
    // reason Pad1 takes Pad1_3 and Pad1_4 for its second and third entries, Pad1_2 being taken by
    // an entry of that name.
    expected.set ("Dup5_2.qmp", "second 5");
    expected.set ("Pad1_2.qmp", "own pad");
    expected.set ("Pad1.qmp", "pad 1");
    expected.set ("Pad1_3.qmp", "pad 2");
    expected.set ("Pad1_4.qmp", "pad 3");

    juce::StringPairArray found;
    for (const auto& item : juce::RangedDirectoryIterator (bank, false))
        found.set (item.getFile().getFileName(), item.getFile().loadFileAsString());
    // The size is compared first, so a file that was overwritten or left over shows as a plain
    // difference in number before the long lists are compared.
    EXPECT_EQ (found.size(), static_cast<int> (entries.size()));
    EXPECT_EQ (found, expected);
}

TEST_F (ArchiveImportFixture, UnixNamesNotInUtf8KeepThePrintableCharactersOfWindows1252)
{
    scan (*browser);
    const auto preset = presetstest::presetXml().toStdString();
    // The mode of an ordinary file. Combined with system 3 and no UTF-8 flag below, it makes these
    // entries count as made on Unix with names in an unstated encoding.
    constexpr juce::uint32 unixFile = 0100644u << 16;
    const auto archive = archives.getChildFile ("Tarifs.zip");
    // Made on Unix from names a Windows system wrote: a euro sign, typographic quotes, a dash and
    // "é"; and a byte Windows-1252 does not define.
    writeZip (archive, { { "Tarifs/Prix \x80 \x93"
                           "cit\xe9\x94 \x96 1.qmp",
                           preset,
                           unixFile,
                           -1,
                           false,
                           false,
                           3 },
                         { "Tarifs/Lost \x81 byte.qmp", preset, unixFile, -1, false, false, 3 } });

    importThroughDialog (archive);
    EXPECT_TRUE (desktop.boxes.empty()) << lastBoxText();
    EXPECT_EQ (browser->getStatusText(), "Imported 2 presets");
    const auto bank = root.getChildFile ("Tarifs");
    // The bytes 0x80, 0x93, 0x94 and 0x96 are control characters in Latin-1 but become the euro
    // sign, the two quotes and the dash in Windows-1252. The literals are split because the c of
    // "cit" would otherwise be taken for a hex digit of the escape before it.
    EXPECT_EQ (presetstest::bytesOf (bank.getChildFile (juce::CharPointer_UTF8 ("Prix \xe2\x82\xac \xe2\x80\x9c"
                                                                                "cit\xc3\xa9\xe2\x80\x9d \xe2\x80\x93 1.qmp"))),
               preset);
    // 0x81 stands for no character in Windows-1252, so it becomes the replacement character U+FFFD
    // and the preset is still imported.
    EXPECT_EQ (presetstest::bytesOf (bank.getChildFile (juce::CharPointer_UTF8 ("Lost \xef\xbf\xbd byte.qmp"))), preset);
    // No name holds a control character.
    for (const auto& item : juce::RangedDirectoryIterator (bank, false))
        for (const auto c : item.getFile().getFileName())
            EXPECT_FALSE (c < 0x20 || (c >= 0x7f && c <= 0x9f)) << item.getFile().getFileName();
}

// Each é takes two bytes in UTF-8, so the length in bytes is twice count. This tells a limit in
// bytes from one in letters, and a cut in the middle of a letter would show as a broken name.
std::string eAcutes (int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\xc3\xa9";
    return text;
}

struct LongNamesCase
{
    const char* name;
    std::vector<std::string> entries;
    /** The bank the import makes, and its files below it with their contents ("name = n"), sorted. */
    std::string bank;
    // A cut at 229 bytes leaves a folder 114 letters, 228 bytes. A preset has 229 - 8 = 221 bytes
    // including ".qmp", so 108 letters make 220 and the second of that name, with its "2", makes
    // exactly 221. A shortened folder counts once however many presets lie in it, and a name of
    // which only spaces would remain is left out.
    std::vector<std::string> files;
    const char* status;
};

// A name may hold 229 bytes in the library, so that its hidden working siblings still fit the
// file system's 255; a preset's name leaves 8 of them for the number of a second of that name.
const LongNamesCase longNamesCases[] = {
    { "file_name_of_200_letters", { "Bank/Good.qmp", "Bank/" + eAcutes (200) + ".qmp" }, "Bank", { "Good.qmp = 0", eAcutes (108) + ".qmp = 1" }, "Imported 2 presets; 1 name was shortened to fit the file system" },
    { "two_long_names_of_one_start", { "Bank/" + eAcutes (200) + ".qmp", "Bank/" + eAcutes (150) + ".qmp", "Bank/Good.qmp" }, "Bank", { "Good.qmp = 2", eAcutes (108) + ".qmp = 0", eAcutes (108) + "2.qmp = 1" }, "Imported 3 presets; 2 names were shortened to fit the file system" },
    { "top_folder_of_120_letters", { eAcutes (120) + "/A.qmp", eAcutes (120) + "/Sub/B.qmp" }, eAcutes (114), { "A.qmp = 0", "Sub/B.qmp = 1" }, "Imported 2 presets; 1 name was shortened to fit the file system" },
    { "folder_of_130_letters", { "Bank/" + eAcutes (130) + "/A.qmp", "Bank/Good.qmp" }, "Bank", { "Good.qmp = 1", eAcutes (114) + "/A.qmp = 0" }, "Imported 2 presets; 1 name was shortened to fit the file system" },
    { "name_of_spaces_only", { "Bank/" + std::string (300, ' ') + "x.qmp", "Bank/" + std::string (300, ' ') + ".qmp", "Bank/Good.qmp" }, "Bank", { "Good.qmp = 2" }, "Imported 1 presets; 2 presets were left out: their names were too long to shorten" },
};

void PrintTo (const LongNamesCase& c, std::ostream* os)
{
    *os << c.name;
}

class LongEntryNames : public ArchiveImportFixture, public testing::WithParamInterface<LongNamesCase>
{
};

TEST_P (LongEntryNames, AreShortenedOrLeftOutAndTheRestIsImported)
{
    scan (*browser);
    std::vector<ZipEntryBytes> entries;
    // The number is read before the entry is added, so n is the entry's place in the list: 0 for
    // the first. It tells later which entry became which file.
    for (const auto& name : GetParam().entries)
        entries.push_back ({ name, presetstest::presetXml ("", " n=\"" + juce::String (static_cast<int> (entries.size())) + "\"").toStdString() });
    const auto archive = archives.getChildFile ("Long.zip");
    writeZip (archive, entries);

    importThroughDialog (archive);
    EXPECT_TRUE (desktop.boxes.empty()) << lastBoxText();
    EXPECT_EQ (browser->getStatusText(), juce::String (GetParam().status));
    const auto bank = root.getChildFile (juce::CharPointer_UTF8 (GetParam().bank.c_str()));
    ASSERT_TRUE (bank.isDirectory());
    std::vector<std::string> files;
    for (const auto& item : juce::RangedDirectoryIterator (bank, true, "*", juce::File::findFiles))
    {
        const auto document = juce::parseXML (item.getFile());
        // A file that cannot be parsed is listed with nothing after the equals sign, so it shows
        // up in the comparison below instead of being passed over.
        files.push_back (item.getFile().getRelativePathFrom (bank).toStdString() + " = " + (document != nullptr ? document->getStringAttribute ("n") : juce::String()).toStdString());
    }
    // The order in which a directory is listed is not fixed, so the names are sorted to match the
    // order in the cases.
    std::sort (files.begin(), files.end());
    EXPECT_EQ (files, GetParam().files);
    EXPECT_TRUE (workingNames().isEmpty()) << workingNames().joinIntoString (", ");

    // What the import wrote, the library lists and can change: a rating goes through the hidden
    // sibling beside each file.
    waitUntilScanned (*browser);
    for (const auto& item : juce::RangedDirectoryIterator (bank, true, "*", juce::File::findFiles))
    {
        EXPECT_NE (entryNamed (*browser, item.getFile().getFileName()), nullptr) << item.getFile().getFileName();
        // The hidden sibling's name is longer than the preset's own. A preset shortened too little
        // would be imported but could not be rated, and this write would fail.
        const auto result = browser->writePresetMetadata (item.getFile(), { 4, {}, {} });
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        // The rating is read back from the file, so a write that reports success without changing
        // anything is noticed too.
        EXPECT_EQ (browser->readPresetMetadata (item.getFile()).rating, 4);
    }
}

INSTANTIATE_TEST_SUITE_P (Archives, LongEntryNames, testing::ValuesIn (longNamesCases), [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
