/*
 * Checks the rules that keep preset file operations inside the library: which names may stand as
 * one path component, which name a hidden working sibling gets, and whether a path still lies in
 * the root once links are resolved. The file writer is tested with them because it works through
 * such siblings: the target is replaced and not written through, so a link gives way to a real
 * file and a failure must leave nothing behind.
 */
#include "presets/PresetPathRules.h"
#include "PresetTestSupport.h"
#include "presets/SiblingFileWriter.h"

namespace
{
using torvel::PresetPathRules;

struct NameCase
{
    const char* name;
    bool usable;
};

class NameRule : public testing::TestWithParam<NameCase>
{
};

TEST_P (NameRule, ANameIsUsableOnlyAsOneLiteralPathComponent)
{
    EXPECT_EQ (PresetPathRules::isSinglePathComponent (juce::String::fromUTF8 (GetParam().name)), GetParam().usable) << GetParam().name;
}

// A leading tilde is refused because juce::File treats such a path as absolute, so getChildFile
// would leave the parent; further inside a name it is ordinary, as in a~b. The .torvel- prefix is
// kept for working files, so even the bare prefix is refused. Three dots and .old pass, since a
// leading dot alone is no reason to refuse, and shell characters count as plain text.
INSTANTIATE_TEST_SUITE_P (Names,
                          NameRule,
                          testing::Values (NameCase { "", false },
                                           NameCase { ".", false },
                                           NameCase { "..", false },
                                           NameCase { "a/b", false },
                                           NameCase { "../Factory", false },
                                           NameCase { "/etc", false },
                                           NameCase { "~", false },
                                           NameCase { "~user", false },
                                           NameCase { ".torvel-Jazz.backup", false },
                                           NameCase { ".torvel-", false },
                                           NameCase { "...", true },
                                           NameCase { ".old", true },
                                           NameCase { "Jazz#1", true },
                                           NameCase { "a~b", true },
                                           NameCase { "$(touch x)", true },
                                           NameCase { "Orgel \xc3\xa4", true }));

TEST (NameRuleOnBytes, BytesWithANulOrBrokenUtf8AreRefusedBeforeTheyBecomeAName)
{
    // These arrays have no terminator, so the size has to travel with them. Read as a C string,
    // the first would end at ab and look usable; the second ends on C3, the lead byte of a
    // two-byte sequence whose second byte is absent.
    const char withNul[] = { 'a', 'b', '\0', '.', '.' };
    const char brokenUtf8[] = { 'a', '\xc3' };
    const char plain[] = { 'J', 'a', 'z', 'z' };
    EXPECT_FALSE (PresetPathRules::isSinglePathComponent (withNul, sizeof (withNul)));
    EXPECT_FALSE (PresetPathRules::isSinglePathComponent (brokenUtf8, sizeof (brokenUtf8)));
    EXPECT_FALSE (PresetPathRules::isSinglePathComponent ("..", 2));
    EXPECT_TRUE (PresetPathRules::isSinglePathComponent (plain, sizeof (plain)));
}

using PresetPathRulesFiles = presetstest::PresetLibraryFixture;

TEST_F (PresetPathRulesFiles, ATemporarySiblingIsHiddenAndNumberedWhenTakenEvenByADanglingLink)
{
    const auto bank = root.getChildFile ("Bank");
    EXPECT_EQ (PresetPathRules::temporarySiblingFile (bank, ".backup").getFileName(), ".torvel-Bank.backup");

    root.getChildFile (".torvel-Bank.backup").createDirectory();
    EXPECT_EQ (torvel::PresetBrowser::temporarySiblingFile (bank, ".backup").getFileName(), ".torvel-Bank2.backup");

    // A link to nowhere does not count as existing when it is followed, so a plain existence test
    // would hand out Bank2 again.
    presetstest::makeLink (root.getChildFile (".torvel-Bank2.backup"), root.getChildFile ("nowhere"));
    EXPECT_EQ (PresetPathRules::temporarySiblingFile (bank, ".backup").getFileName(), ".torvel-Bank3.backup");
}

TEST_F (PresetPathRulesFiles, AFileLiesInsideOnlyWhenItsResolvedFolderDoes)
{
    const auto outside = data.root().getChildFile ("outside");
    outside.createDirectory();
    presetstest::makeLink (root.getChildFile ("Escape"), outside);
    root.getChildFile ("User").createDirectory();

    // The file a.qmp is not there: the folder is what gets resolved, so a path can be judged
    // before its file is written.
    EXPECT_TRUE (PresetPathRules::liesInside (root.getChildFile ("User/a.qmp"), root));
    EXPECT_TRUE (PresetPathRules::liesInside (root.getChildFile ("a.qmp"), root));
    EXPECT_FALSE (PresetPathRules::liesInside (root.getChildFile ("Escape/a.qmp"), root));
    EXPECT_FALSE (PresetPathRules::liesInside (root.getChildFile ("../a.qmp"), root));
    // The root's own folder is its parent, so the root does not lie inside itself.
    EXPECT_FALSE (PresetPathRules::liesInside (root, root));
    EXPECT_FALSE (PresetPathRules::liesInside (outside.getChildFile ("a.qmp"), root));
}

TEST_F (PresetPathRulesFiles, TheWriterReplacesALinkInsteadOfWritingThroughIt)
{
    const auto outsideFile = data.root().getChildFile ("outside.txt");
    outsideFile.replaceWithText ("untouched");
    const auto target = root.getChildFile ("a.qmp");
    presetstest::makeLink (target, outsideFile);

    ASSERT_TRUE (torvel::SiblingFileWriter::replaceWithText (target, "new"));
    // An ordinary write would have followed the link and changed this file.
    EXPECT_EQ (outsideFile.loadFileAsString(), "untouched");
    EXPECT_FALSE (target.isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (root.findChildFiles (juce::File::findFilesAndDirectories, false, ".torvel-*").size(), 0);
}

TEST_F (PresetPathRulesFiles, AFailedWriteLeavesTheOldFileAndNoSibling)
{
    const auto target = root.getChildFile ("Busy");
    target.createDirectory(); // a folder cannot be replaced by a file
    EXPECT_FALSE (torvel::SiblingFileWriter::replaceWithText (target, "new"));
    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (root.findChildFiles (juce::File::findFilesAndDirectories, false, ".torvel-*").size(), 0);
}
} // namespace
