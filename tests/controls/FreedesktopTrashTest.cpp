// The freedesktop trash under the data home: the moved file, its info with the original path and
// the deletion date, folders made when missing, numbered names on collision, and failures that
// leave the file where it was.
#include "controls/FreedesktopTrash.h"
#include "controls/DesktopServices.h"

#include "core/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The files and the trash lie under one temporary data folder, which dataHome() reports as well,
// so a move through DesktopServices and a move given data.root() end in the same trash.
class FreedesktopTrashTest : public testing::Test
{
protected:
    // Gives the file its text under Presets, making the folder when it is missing. The checks are
    // EXPECT because ASSERT can't be used in a function that returns a value.
    juce::File makeFile (const juce::String& relativePath, const juce::String& text)
    {
        const auto file = data.root().getChildFile ("Presets").getChildFile (relativePath);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Trailing line ends are trimmed first, so that they do not count as a further line. A missing
    // info gives an empty array.
    juce::StringArray infoOf (const juce::String& name) const
    {
        return juce::StringArray::fromLines (trash.getChildFile ("info/" + name + ".trashinfo").loadFileAsString().trimEnd());
    }

    // Gives just the permission bits, or -1 when stat fails, which no real mode can equal.
    static int modeOf (const juce::File& folder)
    {
        // The word struct is needed here because stat also names the function called below; the
        // empty braces zero the variable.
        struct stat status
        {
        };
        return stat (folder.getFullPathName().toRawUTF8(), &status) == 0 ? static_cast<int> (status.st_mode & 0777) : -1;
    }

    testsupport::ScopedDataFolder data;
    // Must stay after data, whose root it reads while the fixture is being made.
    juce::File trash = data.root().getChildFile ("Trash");
};

TEST_F (FreedesktopTrashTest, TheDataHomeIsTheAbsoluteXdgFolderElseTheHomesLocalShare)
{
    EXPECT_EQ (torvel::FreedesktopTrash::dataHome(), data.root());
    // The 1 overwrites the value that is already set. A relative value does not count, so the
    // folder in the user's home is the answer.
    setenv ("XDG_DATA_HOME", "relative/folder", 1);
    EXPECT_EQ (torvel::FreedesktopTrash::dataHome(), juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share"));
}

TEST_F (FreedesktopTrashTest, AMovedFileKeepsItsContentAndItsInfoSaysWhereAndWhenItCameFrom)
{
    // The name holds a two-byte letter, a space, a percent sign and a hash, each of which must be
    // escaped in the info.
    const auto name = juce::String::fromUTF8 ("W\xc3\xa4rm 100%#.qmp");
    const auto file = makeFile ("Bank 1/" + name, "<CANTIFLORA/>");
    const auto path = file.getFullPathName();
    ASSERT_TRUE (torvel::DesktopServices::current().moveToTrash (file).wasOk());

    EXPECT_FALSE (file.exists());
    EXPECT_EQ (trash.getChildFile ("files/" + name).loadFileAsString(), "<CANTIFLORA/>");
    // The move had to make these three folders itself, and leaves them open to their owner alone.
    for (const auto& folder : { trash, trash.getChildFile ("files"), trash.getChildFile ("info") })
        EXPECT_EQ (modeOf (folder), 0700) << folder.getFullPathName();

    const auto info = infoOf (name);
    ASSERT_EQ (info.size(), 3);
    EXPECT_EQ (info[0], "[Trash Info]");
    // Slashes stay as they are, while the letter becomes %C3%A4, the space %20, the percent sign
    // %25 and the hash %23. The root is compared unescaped, so its path must hold nothing that
    // needs escaping.
    EXPECT_EQ (info[1], "Path=" + data.root().getFullPathName() + "/Presets/Bank%201/W%C3%A4rm%20100%25%23.qmp");
    EXPECT_EQ (juce::URL::removeEscapeChars (info[1].fromFirstOccurrenceOf ("Path=", false, false)), path);
    const auto date = info[2].fromFirstOccurrenceOf ("DeletionDate=", false, false);
    // Ten characters of date, the T and eight of time make 19.
    ASSERT_EQ (date.length(), 19) << info[2];
    EXPECT_EQ (date.substring (0, 4).getIntValue(), juce::Time::getCurrentTime().getYear());
    EXPECT_EQ (date.substring (10, 11), "T");
}

TEST_F (FreedesktopTrashTest, ANameTakenInTheTrashGetsTheNextNumber)
{
    // Each move frees the path, so the same file can be made again; its text, 0 to 2, tells later
    // which move it came from.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (torvel::FreedesktopTrash::moveToTrash (makeFile ("Warm.qmp", juce::String (i)), data.root()).wasOk());
    // A file in files/ without its info still holds its name.
    ASSERT_TRUE (trash.getChildFile ("files/Warm 4.qmp").replaceWithText ("stray"));
    // The next number would be 4, but the stray file holds it, so this one becomes 5.
    ASSERT_TRUE (torvel::FreedesktopTrash::moveToTrash (makeFile ("Warm.qmp", "3"), data.root()).wasOk());

    EXPECT_EQ (trash.getChildFile ("files/Warm.qmp").loadFileAsString(), "0");
    EXPECT_EQ (trash.getChildFile ("files/Warm 2.qmp").loadFileAsString(), "1");
    EXPECT_EQ (trash.getChildFile ("files/Warm 3.qmp").loadFileAsString(), "2");
    EXPECT_EQ (trash.getChildFile ("files/Warm 4.qmp").loadFileAsString(), "stray");
    EXPECT_EQ (trash.getChildFile ("files/Warm 5.qmp").loadFileAsString(), "3");
    // Passing over a taken number must leave no info for it.
    EXPECT_FALSE (trash.getChildFile ("info/Warm 4.qmp.trashinfo").exists());
    // The number belongs to the name in the trash; the info keeps the original name.
    EXPECT_TRUE (infoOf ("Warm 5.qmp")[1].endsWith ("/Presets/Warm.qmp"));
}

TEST_F (FreedesktopTrashTest, AFailedMoveLeavesTheFileAndNoInfoBehind)
{
    const auto file = makeFile ("Warm.qmp", "keep");
    const auto blocked = data.root().getChildFile ("blocked");
    // A plain file can have no folder inside it, so no trash can be made there.
    ASSERT_TRUE (blocked.replaceWithText ("a file where the data home should be"));
    const struct
    {
        juce::File file;
        juce::File home;
        const char* what;
    } cases[] = {
        { file, blocked, "the trash cannot be made" },
        { data.root().getChildFile ("Presets/Gone.qmp"), data.root(), "no file" },
        { data.root().getChildFile ("Presets"), data.root(), "a folder" },
    };
    for (const auto& c : cases)
    {
        const auto result = torvel::FreedesktopTrash::moveToTrash (c.file, c.home);
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << c.what;
    }
    EXPECT_EQ (file.loadFileAsString(), "keep");
    // The count is 0 for an empty info folder and also for one that was not made.
    EXPECT_EQ (trash.getChildFile ("info").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (FreedesktopTrashTest, ALinkMovesAsALinkAndItsTargetStays)
{
    const auto target = makeFile ("Target.qmp", "target");
    const auto linkFile = data.root().getChildFile ("Presets/Link.qmp");
    // The link holds the target's full path, so moving the link does not change what it points to.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), linkFile.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (torvel::FreedesktopTrash::moveToTrash (linkFile, data.root()).wasOk());
    EXPECT_TRUE (trash.getChildFile ("files/Link.qmp").isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "target");
}
} // namespace
