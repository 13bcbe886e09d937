// Paths the disk gives back (a link's target, a resolved path) become text only when they are
// UTF-8, and "absolute" means "/" first: a "~" would have JUCE read $HOME unchecked.
#include "core/DiskPaths.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using torvel::DiskPaths;

// Makes real folders and symbolic links in a scoped folder and checks the files and texts
// DiskPaths gives for them. The links are made with system calls on raw bytes, so that names that
// are not UTF-8 reach the disk unchanged. The members depend on each other in order: folder comes
// from data, and bytes from folder.
struct DiskPathsFolder : testing::Test
{
    testsupport::ScopedDataFolder data;
    juce::File folder = data.root();
    std::string bytes = folder.getFullPathName().toStdString();
};

TEST (DiskPathsAbsolute, OnlyASlashFirstNamesAPlaceOnItsOwn)
{
    EXPECT_TRUE (DiskPaths::isAbsolute ("/home/u/Presets"));
    EXPECT_FALSE (DiskPaths::isAbsolute ("~/Presets"));
    EXPECT_FALSE (DiskPaths::isAbsolute ("Presets"));
    EXPECT_FALSE (DiskPaths::isAbsolute (""));
}

TEST_F (DiskPathsFolder, ALinksTargetIsTakenFromItsFolderAndANameIsNeverTheHomeFolder)
{
    ASSERT_TRUE (folder.getChildFile ("Real").createDirectory());
    ASSERT_EQ (::symlink ("Real", (bytes + "/Relative").c_str()), 0);
    ASSERT_EQ (::symlink ((bytes + "/Real").c_str(), (bytes + "/Absolute").c_str()), 0);
    // The target need not exist: symlink stores the text as given, here a name that starts with a
    // tilde.
    ASSERT_EQ (::symlink ("~user", (bytes + "/Tilde").c_str()), 0);

    EXPECT_EQ (DiskPaths::linkTarget (folder.getChildFile ("Relative")), folder.getChildFile ("Real"));
    EXPECT_EQ (DiskPaths::linkTarget (folder.getChildFile ("Absolute")), folder.getChildFile ("Real"));
    // The expected path is joined as text, because getChildFile would take a leading tilde for a
    // path of its own.
    EXPECT_EQ (DiskPaths::linkTarget (folder.getChildFile ("Tilde")).getFullPathName(), folder.getFullPathName() + "/~user");
    EXPECT_EQ (DiskPaths::linkTarget (folder.getChildFile ("Real")), folder.getChildFile ("Real")) << "no link: the file itself";
}

TEST_F (DiskPathsFolder, ATargetThatIsNotUtf8LeavesTheLinkAndResolvesToNothing)
{
    // The byte e9 opens a three-byte UTF-8 sequence, which the g after it cannot continue, so the
    // name is not valid UTF-8.
    ASSERT_EQ (::mkdir ((bytes + "/R\xe9glages \xe0 l'ancienne").c_str(), 0755), 0);
    ASSERT_EQ (::symlink ("R\xe9glages \xe0 l'ancienne", (bytes + "/Link").c_str()), 0);
    const auto link = folder.getChildFile ("Link");

    EXPECT_EQ (DiskPaths::linkTarget (link), link) << "a path through the link still reaches the folder";
    EXPECT_TRUE (DiskPaths::linkTarget (link).isDirectory());
    EXPECT_EQ (DiskPaths::resolved (link), juce::String());
    EXPECT_EQ (DiskPaths::resolved (folder).toStdString(), std::filesystem::canonical (bytes).string()) << "a path of UTF-8 resolves";
}
} // namespace
