/*
 * Checks which folders and files ProductInfo names under the XDG data directory, and that it
 * strips spaces from the names used in those paths. Expected paths are built from the root of a
 * scoped data folder. The parameterised suite sets XDG_DATA_HOME and HOME for one case at a time
 * and builds its ProductInfo afterwards. Two tests put a symbolic link where the data folder
 * belongs before calling a getter, and the last two cover the samples folder with and without a
 * stored custom path.
 */
#include "TestSupport.h"

#include "core/ProductInfo.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using testsupport::ScopedEnvironment;

// Members are built in declaration order, so data is in place before info is constructed and
// outlives it.
class ProductInfoFolders : public testing::Test
{
protected:
    testsupport::ScopedDataFolder data;
    ProductInfo info;
};

TEST_F (ProductInfoFolders, NamesHaveNoSpaces)
{
    // Removing the space leaves letter case alone, so "Quill moore" keeps its small m.
    ProductInfo spaced ("Canti Flora", "Quill moore");
    EXPECT_EQ (spaced.productName, "CantiFlora");
    EXPECT_EQ (spaced.companyName, "Quillmoore");
    EXPECT_EQ (info.productName, "Cantiflora");
    EXPECT_EQ (info.companyName, "Quillmoore");
}

TEST_F (ProductInfoFolders, AbsoluteXdgDataHomeHoldsTheDataFolder)
{
    const auto root = data.root().getFullPathName();
    EXPECT_EQ (info.getDataFolder().getFullPathName(), root + "/Quillmoore");
    // The getter has a side effect: asking for the folder leaves it existing on disk, unlike the
    // file getters checked at the end.
    EXPECT_TRUE (info.getDataFolder().isDirectory());
    EXPECT_EQ (info.getProductSettingsFile(), root + "/Quillmoore/Settings/Cantiflora.qms");
    EXPECT_EQ (info.getGlobalSettingsFile(), root + "/Quillmoore/Settings/Quillmoore.qms");
    EXPECT_EQ (info.getMidiLearnFile(), root + "/Quillmoore/Settings/Cantiflora.qma");
    EXPECT_EQ (info.getFrameworkSettingsFile(), root + "/Quillmoore/Settings/Cantiflora.qmc");
    EXPECT_EQ (info.getNotificationsFile(), root + "/Quillmoore/Temp/News/Cantiflora.qmn");
    EXPECT_EQ (info.getPresetsFolder().getFullPathName(), root + "/Quillmoore/Presets/Cantiflora");
    EXPECT_EQ (info.getPatternsFolder().getFullPathName(), root + "/Quillmoore/Presets/Cantiflora/Patterns");
    EXPECT_EQ (info.getDefaultSamplesFolder(), root + "/Quillmoore/Samples/Cantiflora");
    EXPECT_EQ (info.getLanguagesFolder (true).getFullPathName(), root + "/Quillmoore/Languages");
    EXPECT_EQ (info.getLanguagesFolder (false).getFullPathName(), root + "/Quillmoore/Languages/Cantiflora");
    EXPECT_TRUE (info.getNewsFolder().isDirectory());
    EXPECT_FALSE (juce::File (info.getProductSettingsFile()).exists()) << "asking for a file's path does not create it";
}

struct EnvironmentCase
{
    const char* xdgDataHome; // null: unset
    const char* home;        // relative to the test's root; null: unset
    const char* expected;    // relative to the test's root
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Null is replaced
// by text because streaming a null char pointer is undefined.
void PrintTo (const EnvironmentCase& c, std::ostream* os)
{
    *os << "XDG_DATA_HOME=" << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
}

class DataFolderEnvironment : public testing::TestWithParam<EnvironmentCase>
{
protected:
    testsupport::ScopedDataFolder data;
};

TEST_P (DataFolderEnvironment, FollowsXdgThenHome)
{
    const auto& c = GetParam();
    const auto root = data.root().getFullPathName();
    // A leading slash puts the value under the root: "/home/u" becomes root + "/home/u". Any other
    // value would pass through unchanged.
    const auto home = c.home == nullptr ? juce::String() : (juce::String (c.home).startsWith ("/") ? root + c.home : juce::String (c.home));

    // The replaced String dies at the end of this declaration, so its pointer is valid only while
    // the constructor runs.
    ScopedEnvironment xdg ("XDG_DATA_HOME", c.xdgDataHome == nullptr ? nullptr : juce::String (c.xdgDataHome).replace ("ROOT", root).toRawUTF8());
    ScopedEnvironment homeVariable ("HOME", c.home == nullptr ? nullptr : home.toRawUTF8());

    EXPECT_EQ (ProductInfo().getDataFolder().getFullPathName(), root + c.expected);
}

// A blank or relative XDG_DATA_HOME counts as unset, so "relative/data" with "/home/u" gives
// "/home/u/.local/share/Quillmoore". A trailing slash must not double the separator: "ROOT/x/" and
// "ROOT/x" give the same folder.
INSTANTIATE_TEST_SUITE_P (Variables,
                          DataFolderEnvironment,
                          testing::Values (EnvironmentCase { "ROOT/x", "/home/u", "/x/Quillmoore" },
                                           EnvironmentCase { "  ", "/home/u", "/home/u/.local/share/Quillmoore" },
                                           EnvironmentCase { nullptr, "/home/u", "/home/u/.local/share/Quillmoore" },
                                           EnvironmentCase { "relative/data", "/home/u", "/home/u/.local/share/Quillmoore" },
                                           EnvironmentCase { "ROOT/x/", "/home/u", "/x/Quillmoore" }));

TEST_F (ProductInfoFolders, SymbolicLinkToTheDataFolderIsReplacedByItsTarget)
{
    const auto elsewhere = data.root().getChildFile ("real-data");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (elsewhere.createSymbolicLink (data.dataFolder(), true));

    EXPECT_EQ (info.getDataFolder(), elsewhere);
    EXPECT_EQ (juce::File (info.getMidiLearnFile()).getParentDirectory(), elsewhere.getChildFile ("Settings"));
    // The path calls above must have created Settings through the link, inside its target.
    EXPECT_TRUE (elsewhere.getChildFile ("Settings").isDirectory());
}

TEST_F (ProductInfoFolders, RelativeLinkTargetIsTakenFromTheLinksFolder)
{
    const auto target = data.root().getChildFile ("relative-target");
    ASSERT_TRUE (target.createDirectory());
    // symlink fails if the path already exists, so neither the fixture nor constructing info may
    // create the data folder beforehand. The bare target name resolves against the link's own
    // folder, not the working directory.
    ASSERT_EQ (symlink ("relative-target", data.dataFolder().getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (info.getDataFolder(), target);
}

TEST_F (ProductInfoFolders, CustomSamplesPathIsCutBeforeItsSeparatorAndSavedBack)
{
    info.setProductString ("CustomSamplesPath", "/a/b||c", true);

    EXPECT_EQ (info.getCustomSamplesPath(), "/a/b");

    // Parsing the file from disk shows that the shortened path was written back by the time the
    // getter returned, not just kept in memory.
    const auto stored = juce::XmlDocument::parse (juce::File (info.getProductSettingsFile()));
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("CustomSamplesPath"), "/a/b");
}

TEST_F (ProductInfoFolders, SamplesFolderIsTheDefaultUntilOneIsSet)
{
    EXPECT_EQ (info.getSamplesFolder().getFullPathName(), info.getDefaultSamplesFolder());
    EXPECT_TRUE (info.getSamplesFolder().isDirectory());
}
} // namespace
