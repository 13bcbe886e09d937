#include "TestSupport.h"

#include "core/ProductInfo.h"
#include "support/OutsideFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
class SettingsStoreFiles : public testing::Test
{
protected:
    juce::File productFile() const { return juce::File (info.getProductSettingsFile()); }

    void writeProductFile (const juce::String& text) const
    {
        ASSERT_TRUE (productFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (productFile().replaceWithText (text));
    }

    static juce::StringArray attributeNames (const juce::XmlElement& element)
    {
        juce::StringArray names;
        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.add (element.getAttributeName (i));
        return names;
    }

    testsupport::ScopedDataFolder data;
    ProductInfo info;
};

TEST_F (SettingsStoreFiles, LoadingAMissingStoreLeavesAnEmptyFileAndAFreshRoot)
{
    auto& root = info.loadProductSettings (true);

    EXPECT_EQ (root.getTagName(), "Cantiflora_GLOBAL_SETTINGS");
    EXPECT_EQ (root.getNumAttributes(), 0);
    EXPECT_TRUE (productFile().existsAsFile());
    EXPECT_EQ (productFile().getSize(), 0);

    EXPECT_EQ (info.loadGlobalSettings (true).getTagName(), "QUILLMOORE_GLOBAL_SETTINGS");
}

TEST_F (SettingsStoreFiles, SortedLoadOrdersAttributesIgnoringCaseAndDropsChildren)
{
    writeProductFile (R"(<?xml version="1.0" encoding="UTF-8"?>
<Other b="2" A="1" c="3"><child x="1"/>text</Other>)");

    auto& root = info.loadProductSettings (true);

    EXPECT_EQ (attributeNames (root), (juce::StringArray { "A", "b", "c" }));
    EXPECT_EQ (root.getNumChildElements(), 0);
    EXPECT_EQ (root.getTagName(), "Other") << "a foreign root name is kept";

    ASSERT_TRUE (info.saveProductSettings());
    const auto saved = juce::XmlDocument::parse (productFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "Other");
    EXPECT_EQ (attributeNames (*saved), (juce::StringArray { "A", "b", "c" }));
}

TEST_F (SettingsStoreFiles, MalformedFileGivesDefaultsAndStaysUntilTheNextSave)
{
    writeProductFile ("<Cantiflora_GLOBAL_SETTINGS WindowSize=");

    EXPECT_EQ (info.getProductInt ("MIDIchannel", -1), -1);
    EXPECT_EQ (productFile().loadFileAsString(), "<Cantiflora_GLOBAL_SETTINGS WindowSize=");

    info.setProductInt ("MIDIchannel", 3, true);

    const auto saved = juce::XmlDocument::parse (productFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("MIDIchannel"), 3);
}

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

TEST_P (SettingsValueReading, ReadsLeadingNumbersAndBooleanInitials)
{
    const auto& c = GetParam();
    info.setProductString ("Key", c.stored, true);
    info.loadProductSettings (true);

    EXPECT_EQ (info.getProductBool ("Key", ! c.expectedBool), c.expectedBool);
    EXPECT_EQ (info.getProductInt ("Key", 99), c.expectedInt);
    EXPECT_DOUBLE_EQ (info.getProductDouble ("Key", 99.0), c.expectedDouble);
}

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
    EXPECT_TRUE (info.getProductBool ("Missing", true));
    EXPECT_EQ (info.getProductInt ("Missing", 7), 7);
    EXPECT_DOUBLE_EQ (info.getProductDouble ("Missing", 0.5), 0.5);
    EXPECT_EQ (info.getProductString ("Missing", "x"), "x");
    EXPECT_EQ (info.getGlobalInt ("QM-Missing", 4), 4);
}

TEST_F (SettingsStoreFiles, SettersWriteOnlyWhenAskedAndKeysAreCaseSensitive)
{
    info.setProductDouble ("WindowSize", 1.5, false);
    EXPECT_EQ (productFile().getSize(), 0) << "not saved yet";

    info.setProductInt ("windowsize", 2, true);

    ProductInfo other;
    EXPECT_DOUBLE_EQ (other.getProductDouble ("WindowSize", 1.0), 1.5);
    EXPECT_EQ (other.getProductInt ("windowsize", 0), 2);
    EXPECT_TRUE (productFile().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST_F (SettingsStoreFiles, EachHolderSeesAnothersSaveOnlyAfterReloading)
{
    ProductInfo other;
    EXPECT_EQ (other.getGlobalInt ("QM-LHMouse", 0), 0);

    info.loadGlobalSettings (true);
    info.setGlobalInt ("QM-LHMouse", 1, false);
    info.saveGlobalSettings();

    EXPECT_EQ (other.getGlobalInt ("QM-LHMouse", 0), 0);
    other.loadGlobalSettings (true);
    EXPECT_EQ (other.getGlobalInt ("QM-LHMouse", 0), 1);
}

class SettingsStoreOutsideFile : public SettingsStoreFiles, public testing::WithParamInterface<outsidefiles::Kind>
{
};

TEST_P (SettingsStoreOutsideFile, GivesTheDefaultsWithoutWaitingAndStaysUntilTheNextSave)
{
    for (const auto& path : { info.getProductSettingsFile(), info.getGlobalSettingsFile() })
        outsidefiles::make (GetParam(), path.toStdString(), "Cantiflora_GLOBAL_SETTINGS");
    const auto productPath = info.getProductSettingsFile().toStdString();
    const auto keptPath = productPath + ".unreadable-1";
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
        EXPECT_FALSE (info.saveProductSettings()) << "a folder is left as it is";
        EXPECT_EQ (std::filesystem::symlink_status (productPath).type(), typeBefore);
    }

    for (const auto& path : { info.getProductSettingsFile(), info.getGlobalSettingsFile() })
        outsidefiles::remove (path.toStdString());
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
    info.setProductInt ("MIDIchannel", 1, false);
    EXPECT_FALSE (info.saveProductSettings());
}
} // namespace
