// The options the editor and its menus change, as the product settings file holds them after the
// processor saves them: key names, order, number formats, the scale's range, and the keys of others.
#include "core/CantifloraProcessor.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
const juce::StringArray savedKeys { "WindowSize", "MIDIchannel", "VOXIIIoriginal", "ReverbOriginal", "GlobalTuning", "KeyRangeOriginal", "CaseSound", "Brightness", "Contrast" };

class SavedOptionsFile : public testing::Test
{
protected:
    juce::File file() const { return data.settingsFolder().getChildFile ("Cantiflora.qms"); }

    void write (const juce::String& text) const
    {
        ASSERT_TRUE (data.settingsFolder().createDirectory());
        ASSERT_TRUE (file().replaceWithText (text));
    }

    /** The saved element as the next reader sees it; fails the test when the file does not parse. */
    std::unique_ptr<juce::XmlElement> saved() const
    {
        auto element = juce::XmlDocument::parse (file());
        EXPECT_NE (element, nullptr) << file().loadFileAsString();
        return element;
    }

    static juce::StringArray namesOf (const juce::XmlElement& element)
    {
        juce::StringArray names;
        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.add (element.getAttributeName (i));
        return names;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    testsupport::ScopedDataFolder data;
};

TEST_F (SavedOptionsFile, HoldsTheNineKeysInOrderWithIntegersForSwitches)
{
    CantifloraProcessor processor;
    processor.windowScale = 1.25;
    processor.midiChannel = 7;
    processor.voxIIIOriginal = false;
    processor.reverbOriginal = true;
    processor.globalTuning = true;
    processor.keyRangeOriginal = false;
    processor.caseSound = true;
    processor.brightness = 0.05f;
    processor.contrast = -0.3f;
    file().deleteFile();
    processor.saveGlobalOptions();

    const auto element = saved();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "Cantiflora_GLOBAL_SETTINGS");
    EXPECT_EQ (namesOf (*element), savedKeys);
    EXPECT_EQ (element->getDoubleAttribute ("WindowSize"), 1.25);
    const char* const integers[][2] = { { "MIDIchannel", "7" }, { "VOXIIIoriginal", "0" }, { "ReverbOriginal", "1" }, { "GlobalTuning", "1" }, { "KeyRangeOriginal", "0" }, { "CaseSound", "1" } };
    for (const auto& [key, text] : integers)
        EXPECT_EQ (element->getStringAttribute (key), text) << key;

    // The single-precision options widened, not rounded to their decimals: the next reader gets
    // the same floats back.
    EXPECT_EQ (element->getDoubleAttribute ("Brightness"), static_cast<double> (0.05f));
    EXPECT_NE (element->getDoubleAttribute ("Brightness"), 0.05);
    EXPECT_EQ (static_cast<float> (element->getDoubleAttribute ("Contrast")), -0.3f);
    CantifloraProcessor next;
    EXPECT_EQ (next.brightness, 0.05f);
    EXPECT_EQ (next.contrast, -0.3f);
}

TEST_F (SavedOptionsFile, KeepsTheWindowScaleWithinHalfAndDoubleSize)
{
    struct Case
    {
        double field, stored;
    } const cases[] = { { 2.5, 2.0 }, { 0.2, 0.5 }, { 1.5, 1.5 }, { std::nan (""), 1.0 } };
    CantifloraProcessor processor;
    for (const auto& c : cases)
    {
        processor.windowScale = c.field;
        processor.saveGlobalOptions();
        const auto element = saved();
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->getDoubleAttribute ("WindowSize"), c.stored) << c.field;
    }
}

TEST_F (SavedOptionsFile, KeepsTheKeysOfOthersSortedAndAppendsMissingOnes)
{
    CantifloraProcessor first;
    CantifloraProcessor second;
    // Written by others since the processors read the file.
    write (R"(<Cantiflora_GLOBAL_SETTINGS zeta="1" Alpha="2" WindowSize="1" CustomSamplesPath="/x"/>)");

    first.windowScale = 0.75;
    first.saveGlobalOptions();
    auto element = saved();
    ASSERT_NE (element, nullptr);
    juce::StringArray expected { "Alpha", "CustomSamplesPath", "WindowSize", "zeta" };
    for (const auto& key : savedKeys)
        if (key != "WindowSize")
            expected.add (key);
    EXPECT_EQ (namesOf (*element), expected);
    EXPECT_EQ (element->getDoubleAttribute ("WindowSize"), 0.75);
    EXPECT_EQ (element->getStringAttribute ("CustomSamplesPath"), "/x");

    // The other instance reads the file again before it writes: the first one's keys survive
    // unless it writes them itself.
    write (file().loadFileAsString().replace ("zeta=\"1\"", "zeta=\"1\" Extra=\"9\""));
    second.saveGlobalOptions();
    element = saved();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("Extra"), "9");
    EXPECT_EQ (element->getStringAttribute ("Alpha"), "2");
    EXPECT_EQ (element->getDoubleAttribute ("WindowSize"), 1.0);
}

TEST_F (SavedOptionsFile, AMissingOrBrokenFileIsReplacedByTheNineKeys)
{
    CantifloraProcessor processor;
    for (const bool deleted : { true, false })
    {
        if (deleted)
            ASSERT_TRUE (file().deleteFile());
        else
            write ("<Cantiflora_GLOBAL_SETTINGS Alpha=\"2\" WindowSize=");
        processor.saveGlobalOptions();
        const auto element = saved();
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (namesOf (*element), savedKeys) << (deleted ? "deleted" : "broken");
    }
}
} // namespace
