/*
 * Checks how the product and global settings are loaded, changed and saved as attributes of one
 * XML element, using real files below a scoped data folder. A test puts something at the store's
 * path, such as a sound file, a broken one, a link or a folder, acts through one ProductInfo and
 * then reads back through a fresh one or from the file itself. The fresh reader matters because a
 * holder keeps the values it loaded until it loads or saves again. Several tests also expect what
 * stood in the way to be moved beside the store under a name ending in ".unreadable-1", and one
 * lets several processes save at once.
 */
#include "TestSupport.h"

#include "core/KeptFileNotices.h"
#include "core/ProductInfo.h"
#include "support/OutsideFiles.h"
#include "support/ProcessesAtOnce.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Shared base of the suites below. Each test gets its own data folder and one ProductInfo, so
// nothing saved by one test is found by the next.
class SettingsStoreFiles : public testing::Test
{
protected:
    // The path is asked of ProductInfo instead of being spelled out, so the tests look exactly
    // where the store reads and writes.
    juce::File productFile() const { return juce::File (info.getProductSettingsFile()); }

    // An ASSERT inside a helper ends the helper, not the test that called it, so after a failed
    // write the test runs on and may report later failures too.
    void writeProductFile (const juce::String& text) const
    {
        // The settings folder need not exist yet in a new data folder. Creating one that is
        // already there succeeds as well.
        ASSERT_TRUE (productFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (productFile().replaceWithText (text));
    }

    // Keeps the order in which the element holds its attributes, so comparing the result checks
    // the order as well as the set of names.
    static juce::StringArray attributeNames (const juce::XmlElement& element)
    {
        juce::StringArray names;
        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.add (element.getAttributeName (i));
        return names;
    }

    // Declared before info: members are built in this order and destroyed in reverse, so the data
    // folder is in place for the whole life of the ProductInfo.
    testsupport::ScopedDataFolder data;
    ProductInfo info;
};

/** What may lie at a store's place before its first load, and where a created file would show. */
struct NothingToLoadCase
{
    // Also becomes the last part of the test's name, where GoogleTest takes letters and digits but
    // no spaces, and where two cases must not share a name.
    const char* name;
    /** A link to a file that is not there, in a folder that is (outside the data folder); else
        nothing at all. */
    bool isDanglingLink;
};

/** Prints a case by its name (GoogleTest finds this beside the type). */
void PrintTo (const NothingToLoadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs with nothing at the store's place and with a link that leads nowhere. The two look alike to
// a check that follows links.
class SettingsStoreLoadCreatesNothing : public SettingsStoreFiles, public testing::WithParamInterface<NothingToLoadCase>
{
};

// First loads both stores and checks that the disk is unchanged, then saves and checks that a
// plain file has taken the store's place, with the dangling link moved aside.
TEST_P (SettingsStoreLoadCreatesNothing, AndASaveKeepsALinkToNothingAside)
{
    // The link's target lies in a folder that exists, outside the data folder.
    const auto target = data.root().getChildFile ("elsewhere/Cantiflora.qms");
    // With this folder in place, opening the link for writing would succeed and create the target.
    // Without it such a write would fail, and the checks on the target would pass for the wrong
    // reason.
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (productFile().getParentDirectory().createDirectory());
    if (GetParam().isDanglingLink)
        std::filesystem::create_symlink (target.getFullPathName().toStdString(), productFile().getFullPathName().toStdString());

    auto& root = info.loadProductSettings (true);
    // With nothing to read, the root is an empty element that already carries the store's own tag
    // name, a different one for the global store.
    EXPECT_EQ (root.getTagName(), "Cantiflora_GLOBAL_SETTINGS");
    EXPECT_EQ (root.getNumAttributes(), 0);
    EXPECT_EQ (info.loadGlobalSettings (true).getTagName(), "QUILLMOORE_GLOBAL_SETTINGS");
    EXPECT_FALSE (target.exists()) << "a load creates no file through the link";
    // Looks at the entry itself. A check that follows links would report a dangling link as not
    // found, the same answer as for an empty place.
    EXPECT_EQ (std::filesystem::symlink_status (productFile().getFullPathName().toStdString()).type(),
               GetParam().isDanglingLink ? std::filesystem::file_type::symlink : std::filesystem::file_type::not_found)
        << "a load creates nothing at the store's place";

    // The last argument asks for a save at once. The value is then read by a new ProductInfo,
    // which has nothing in memory and must take it from the disk.
    info.setProductInt ("MIDIchannel", 3, true);
    EXPECT_EQ (ProductInfo().getProductInt ("MIDIchannel", -1), 3);
    // existsAsFile follows links, so it would also be true for a link whose target had just been
    // created. The second half rules that out.
    EXPECT_TRUE (productFile().existsAsFile() && ! productFile().isSymbolicLink()) << "the store is a file of its own";
    EXPECT_FALSE (target.exists()) << "nothing is written through the link";
    // is_symlink gives false for a path that does not exist, so one comparison serves both cases:
    // a kept link for LinkToNothing, none for Missing.
    const auto kept = productFile().getSiblingFile ("Cantiflora.qms.unreadable-1").getFullPathName().toStdString();
    EXPECT_EQ (std::filesystem::is_symlink (kept), GetParam().isDanglingLink) << "the link is kept aside, as the favourites keep it";
}

INSTANTIATE_TEST_SUITE_P (Places,
                          SettingsStoreLoadCreatesNothing,
                          testing::Values (NothingToLoadCase { "Missing", false }, NothingToLoadCase { "LinkToNothing", true }),
                          [] (const testing::TestParamInfo<NothingToLoadCase>& param) { return std::string (param.param.name); });

TEST_F (SettingsStoreFiles, SortedLoadOrdersAttributesIgnoringCaseAndDropsChildren)
{
    // The attributes are given as b, A, c and must come out as A, b, c. The child element and the
    // text are there to be dropped.
    writeProductFile (R"(<?xml version="1.0" encoding="UTF-8"?>
<Other b="2" A="1" c="3"><child x="1"/>text</Other>)");

    auto& root = info.loadProductSettings (true);

    EXPECT_EQ (attributeNames (root), (juce::StringArray { "A", "b", "c" }));
    EXPECT_EQ (root.getNumChildElements(), 0);
    EXPECT_EQ (root.getTagName(), "Other") << "a foreign root name is kept";

    // The file is parsed directly here. Reading it through a ProductInfo would sort it again and
    // hide the order in which it was written.
    ASSERT_TRUE (info.saveProductSettings());
    const auto saved = juce::XmlDocument::parse (productFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "Other");
    EXPECT_EQ (attributeNames (*saved), (juce::StringArray { "A", "b", "c" }));
}

// A file that does not parse counts as having no values, but reading it must not alter it. The
// first save then puts a well-formed store in its place.
TEST_F (SettingsStoreFiles, MalformedFileGivesDefaultsAndStaysUntilTheNextSave)
{
    writeProductFile ("<Cantiflora_GLOBAL_SETTINGS WindowSize=");

    // No load is called before this: the getter itself has to bring the store in, and it falls
    // back to the caller's -1.
    EXPECT_EQ (info.getProductInt ("MIDIchannel", -1), -1);
    EXPECT_EQ (productFile().loadFileAsString(), "<Cantiflora_GLOBAL_SETTINGS WindowSize=");

    info.setProductInt ("MIDIchannel", 3, true);

    const auto saved = juce::XmlDocument::parse (productFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("MIDIchannel"), 3);
}

// One stored text and what the three typed getters must make of it.
struct ReadCase
{
    const char* stored;
    bool expectedBool;
    int expectedInt;
    double expectedDouble;
};

class SettingsValueReading : public SettingsStoreFiles, public testing::WithParamInterface<ReadCase>
{
};

// The same text goes through the bool, int and double getters. The stored form is a string in each
// case, so the conversion takes place on reading.
TEST_P (SettingsValueReading, ReadsLeadingNumbersAndBooleanInitials)
{
    const auto& c = GetParam();
    // Saved and loaded again, so the getters work on the text that came back from the file.
    info.setProductString ("Key", c.stored, true);
    info.loadProductSettings (true);

    // The default is the opposite of the expected value, and 99 below matches no expected number,
    // so a getter that fell back to its default would fail.
    EXPECT_EQ (info.getProductBool ("Key", ! c.expectedBool), c.expectedBool);
    EXPECT_EQ (info.getProductInt ("Key", 99), c.expectedInt);
    EXPECT_DOUBLE_EQ (info.getProductDouble ("Key", 99.0), c.expectedDouble);
}

// Reading stops at the first character that does not belong to a number: "1.25x" gives 1 and 1.25,
// while "yes" gives 0. The bool goes by the first character after leading spaces, so " True" is
// true, and "-1" is false although its int is not zero.
INSTANTIATE_TEST_SUITE_P (Values,
                          SettingsValueReading,
                          testing::Values (ReadCase { "1", true, 1, 1.0 },
                                           ReadCase { "0", false, 0, 0.0 },
                                           ReadCase { "yes", true, 0, 0.0 },
                                           ReadCase { "no", false, 0, 0.0 },
                                           ReadCase { " True", true, 0, 0.0 },
                                           ReadCase { "-1", false, -1, -1.0 },
                                           ReadCase { "1.25x", true, 1, 1.25 }));

TEST_F (SettingsStoreFiles, MissingKeysGiveTheCallersDefaults)
{
    // The defaults differ from zero, false and the empty string, so a getter that returned a blank
    // value for a missing key would be noticed.
    EXPECT_TRUE (info.getProductBool ("Missing", true));
    EXPECT_EQ (info.getProductInt ("Missing", 7), 7);
    EXPECT_DOUBLE_EQ (info.getProductDouble ("Missing", 0.5), 0.5);
    EXPECT_EQ (info.getProductString ("Missing", "x"), "x");
    EXPECT_EQ (info.getGlobalInt ("QM-Missing", 4), 4);
}

TEST_F (SettingsStoreFiles, SettersWriteOnlyWhenAskedAndKeysAreCaseSensitive)
{
    // With false the value stays in memory. The next setter asks for a save, and that save must
    // carry this earlier change as well.
    info.setProductDouble ("WindowSize", 1.5, false);
    // getSize gives 0 for a file that does not exist, so this holds whether the file is missing or
    // empty.
    EXPECT_EQ (productFile().getSize(), 0) << "not saved yet";

    // Differs from the key above only in case. Both must survive side by side, 1.5 under one and 2
    // under the other.
    info.setProductInt ("windowsize", 2, true);

    ProductInfo other;
    EXPECT_DOUBLE_EQ (other.getProductDouble ("WindowSize", 1.0), 1.5);
    EXPECT_EQ (other.getProductInt ("windowsize", 0), 2);
    EXPECT_TRUE (productFile().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

// Two holders share a file but not their memory: what one saves reaches the other when that one
// loads again.
TEST_F (SettingsStoreFiles, EachHolderSeesAnothersSaveOnlyAfterReloading)
{
    ProductInfo other;
    // This read makes the second holder load before the save. Otherwise its first read could come
    // after it and find the new value without a reload.
    EXPECT_EQ (other.getGlobalInt ("QM-LHMouse", 0), 0);

    info.loadGlobalSettings (true);
    info.setGlobalInt ("QM-LHMouse", 1, false);
    info.saveGlobalSettings();

    EXPECT_EQ (other.getGlobalInt ("QM-LHMouse", 0), 0);
    other.loadGlobalSettings (true);
    EXPECT_EQ (other.getGlobalInt ("QM-LHMouse", 0), 1);
}

/** A link at the store's place to a file with a store in it, which the user may or may not let
    the organ write. */
struct LinkedFileCase
{
    const char* name;
    // Set on the link's target, not on the link.
    std::filesystem::perms targetMode;
    /** The bell's notice, empty for none. */
    const char* told;
};

/** Prints a case by its name (GoogleTest finds this beside the type). */
void PrintTo (const LinkedFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsStoreLinkedFile : public SettingsStoreFiles, public testing::WithParamInterface<LinkedFileCase>
{
};

// Starts from a link whose target holds MIDIchannel 3, changes another key and saves. The new file
// must hold both keys, and the target must keep its bytes. Only the case that expects a notice
// also expects the link to be kept.
TEST_P (SettingsStoreLinkedFile, IsReplacedByAFileOfItsOwnAndALinkToAFileThatCannotBeWrittenIsKeptAsideAndTold)
{
    // Root writes whatever the mode says: a file whose mode lets no one write counts as one the
    // user cannot write, as it does for everyone else.
    const auto target = data.root().getChildFile ("dotfiles/Cantiflora.qms");
    // Kept as exact bytes, to be compared with the target after the save.
    const std::string stored = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_GLOBAL_SETTINGS MIDIchannel=\"3\"/>\n";
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithData (stored.data(), stored.size()));
    std::filesystem::permissions (target.getFullPathName().toStdString(), GetParam().targetMode);
    ASSERT_TRUE (productFile().getParentDirectory().createDirectory());
    std::filesystem::create_symlink (target.getFullPathName().toStdString(), productFile().getFullPathName().toStdString());

    EXPECT_EQ (info.getProductInt ("MIDIchannel", -1), 3) << "the link is read";
    info.setProductInt ("CaseSound", 0, true);

    ProductInfo reader;
    EXPECT_EQ (reader.getProductInt ("MIDIchannel", -1), 3);
    EXPECT_EQ (reader.getProductInt ("CaseSound", -1), 0);
    EXPECT_FALSE (productFile().isSymbolicLink()) << "never written through";
    EXPECT_EQ (target.loadFileAsString().toStdString(), stored);

    const auto kept = productFile().getSiblingFile ("Cantiflora.qms.unreadable-1").getFullPathName().toStdString();
    const juce::String told = GetParam().told;
    EXPECT_EQ (std::filesystem::is_symlink (kept), told.isNotEmpty()) << "the link is kept aside";
    juce::StringArray notices;
    // Title and text are joined so that one string in the case covers both. The whole list is
    // compared, so a second notice would fail the test too.
    for (const auto& notice : torvel::KeptFileNotices::getAll())
        notices.add (notice.title + ": " + notice.text);
    EXPECT_EQ (notices, told.isEmpty() ? juce::StringArray() : juce::StringArray (told));
    std::filesystem::permissions (target.getFullPathName().toStdString(), std::filesystem::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P (Modes,
                          SettingsStoreLinkedFile,
                          testing::Values (LinkedFileCase { "Writable", std::filesystem::perms (0644), "" },
                                           LinkedFileCase { "ReadOnly",
                                                            std::filesystem::perms (0444),
                                                            "Settings file kept aside: Cantiflora.qms links to a file that cannot be written. It is kept as Cantiflora.qms.unreadable-1." }),
                          [] (const testing::TestParamInfo<LinkedFileCase>& param) { return std::string (param.param.name); });

// A save merges instead of writing the holder's whole copy. From CaseSound 1, MIDIchannel 3 and
// WindowSize 1.5, one holder drops WindowSize and sets MIDIchannel to 5, and the other sets
// CaseSound to 0. The file must end with 0 and 5. A plain overwrite by the second would bring back
// 3 and 1.5.
TEST_F (SettingsStoreFiles, ASaveAppliesOnlyItsOwnChangesToWhatTheFileHolds)
{
    writeProductFile (R"(<Cantiflora_GLOBAL_SETTINGS CaseSound="1" MIDIchannel="3" WindowSize="1.5"/>)");
    ProductInfo other;
    info.loadProductSettings (true);
    // The attribute is taken off the returned root without any setter, and the save has to carry
    // the removal all the same.
    other.loadProductSettings (true).removeAttribute ("WindowSize");
    other.setProductInt ("MIDIchannel", 5, false);
    ASSERT_TRUE (other.saveProductSettings());
    // This holder read the file before the other's save: its own change goes onto that save.
    info.setProductInt ("CaseSound", 0, true);

    ProductInfo reader;
    const auto& saved = reader.loadProductSettings (true);
    EXPECT_EQ (attributeNames (saved), (juce::StringArray { "CaseSound", "MIDIchannel" }));
    EXPECT_EQ (saved.getIntAttribute ("CaseSound"), 0);
    EXPECT_EQ (saved.getIntAttribute ("MIDIchannel"), 5) << "the other's change is not undone";
    // No load is called in between: saving also brought the other holder's 5 into this one's
    // memory.
    EXPECT_EQ (info.getProductInt ("MIDIchannel", -1), 5) << "the saving holder holds what it wrote";
}

TEST_F (SettingsStoreFiles, ProcessesSavingAtOnceLoseNoKeyAndMakeNoneStale)
{
    // Each process (as a host that runs each plug-in in a process of its own) loads, sets its own
    // key to the round's number and saves, round after round. A key another process saved never
    // reads older than it read before, and at the end every key holds its last round.
    constexpr int numProcesses = 3;
    constexpr int rounds = 300;
    const auto keyOf = [] (int p) { return "Writer" + juce::String (p); };

    // The lambda runs in another process, where a failed expectation would not reach this test, so
    // it reports through its return value.
    const auto exits = exitsOfProcessesAtOnce (numProcesses, [&] (int p) {
        ProductInfo writer;
        // Starts at -1, the default for a key not yet written, so a key may go from absent to
        // present but not back.
        std::vector<int> lastSeen (numProcesses, -1);
        for (int round = 0; round < rounds; ++round)
        {
            writer.loadProductSettings (true);
            for (int q = 0; q < numProcesses; ++q)
            {
                const int value = writer.getProductInt (keyOf (q), -1);
                // Each writer stores rising round numbers. Reading 6 after 7 would mean that some
                // save had put an old value back.
                if (value < lastSeen[static_cast<size_t> (q)])
                    return 2; // stale
                lastSeen[static_cast<size_t> (q)] = value;
            }
            writer.setProductInt (keyOf (p), round, false);
            if (! writer.saveProductSettings())
                return 3;
        }
        return 0;
    });
    for (const auto status : exits)
        EXPECT_EQ (status, 0) << "-1: a writer died; 2: a key read older than before; 3: a save failed";

    ProductInfo reader;
    // The last round is 299, as counting starts at 0. A smaller number or -1 means that a later
    // save lost the key.
    for (int p = 0; p < numProcesses; ++p)
        EXPECT_EQ (reader.getProductInt (keyOf (p), -1), rounds - 1) << keyOf (p);
}

class SettingsStoreOutsideFile : public SettingsStoreFiles, public testing::WithParamInterface<outsidefiles::Kind>
{
};

// Puts the same kind of thing at both stores' places. Loads must give empty defaults and leave it
// there. A save moves it aside and writes a new file, except for a folder, where the save fails
// and the folder stays.
TEST_P (SettingsStoreOutsideFile, GivesTheDefaultsWithoutWaitingAndStaysUntilTheNextSave)
{
    for (const auto& path : { info.getProductSettingsFile(), info.getGlobalSettingsFile() })
        outsidefiles::make (GetParam(), path.toStdString(), "Cantiflora_GLOBAL_SETTINGS");
    const auto productPath = info.getProductSettingsFile().toStdString();
    const auto keptPath = productPath + ".unreadable-1";
    // Taken before any load, and without following links, so that a link counts as a link when it
    // is compared after the save.
    const auto typeBefore = std::filesystem::symlink_status (productPath).type();

    EXPECT_DOUBLE_EQ (info.getProductDouble ("WindowSize", 1.0), 1.0);
    EXPECT_EQ (info.loadProductSettings (true).getNumAttributes(), 0);
    EXPECT_EQ (info.loadProductSettings (true).getTagName(), "Cantiflora_GLOBAL_SETTINGS");
    EXPECT_EQ (info.loadGlobalSettings (true).getNumAttributes(), 0);
    EXPECT_TRUE (productFile().exists()) << "a load leaves the file as it is";

    if (GetParam() != outsidefiles::Kind::folder)
    {
        info.setProductInt ("MIDIchannel", 3, true);
        ProductInfo other;
        EXPECT_EQ (other.getProductInt ("MIDIchannel", -1), 3) << "a save makes a new file with a store";
        EXPECT_EQ (std::filesystem::symlink_status (keptPath).type(), typeBefore) << "the refused one is kept beside it, as it was";
    }
    else
    {
        // Nothing was changed before this save, and it must still report that it could not write.
        EXPECT_FALSE (info.saveProductSettings()) << "a folder is left as it is";
        EXPECT_EQ (std::filesystem::symlink_status (productPath).type(), typeBefore);
    }

    for (const auto& path : { info.getProductSettingsFile(), info.getGlobalSettingsFile() })
        outsidefiles::remove (path.toStdString());
    // The kept one lies under its own name, so removing the two stores' paths does not reach it.
    outsidefiles::remove (keptPath);
}

INSTANTIATE_TEST_SUITE_P (Kinds,
                          SettingsStoreOutsideFile,
                          testing::ValuesIn (outsidefiles::allKinds()),
                          outsidefiles::KindName());

TEST_F (SettingsStoreFiles, FailedWriteIsReported)
{
    // A folder (not empty, so it cannot be replaced) where the file should be makes the write fail.
    ASSERT_TRUE (productFile().getChildFile ("keep").create());
    // Not saved here, so that the result of the write comes back from the explicit save below.
    info.setProductInt ("MIDIchannel", 1, false);
    EXPECT_FALSE (info.saveProductSettings());
}
} // namespace
