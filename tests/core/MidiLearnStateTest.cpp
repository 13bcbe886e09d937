#include "TestSupport.h"

#include "core/CantifloraProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using testsupport::parameterNamed;

class MidiLearn : public testing::Test
{
protected:
    CantifloraProcessor& processor() { return *fixture.processor; }
    MidiLearnState& learn() { return fixture.processor->midiLearn; }

    int indexOf (const char* name) { return parameterNamed (processor(), name).getParameterIndex(); }

    juce::File mapFile() const { return fixture.data.settingsFolder().getChildFile ("Cantiflora.qma"); }

    std::unique_ptr<juce::XmlElement> storedMap() const { return juce::XmlDocument::parse (mapFile()); }

    void writeMap (const juce::String& attributes) const
    {
        ASSERT_TRUE (mapFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (mapFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Cantiflora_MidiLearn " + attributes + "/>\r\n"));
    }

    /** Runs a call on a thread of its own, as the host's audio thread would. */
    template <typename Function>
    static void onAudioThread (Function&& function)
    {
        std::thread audio (std::forward<Function> (function));
        audio.join();
    }

    testsupport::ProcessorFixture fixture;
};

TEST_F (MidiLearn, ControllerMovesToTheParameterThatLearnsItLast)
{
    const int vibratoAmount = indexOf ("Vibrato Amount");
    const int volume = indexOf ("Volume");

    learn().bindController (vibratoAmount, 20);
    learn().bindController (volume, 20);
    learn().serviceAudioThreadRequests();

    EXPECT_EQ (learn().getControllerForParameter (vibratoAmount), -1);
    EXPECT_EQ (learn().getControllerForParameter (volume), 20);
    EXPECT_EQ (learn().getParameterForController (20), volume);
    EXPECT_TRUE (learn().midiLearnChanged.load());

    const auto map = storedMap();
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (map->getTagName(), "Cantiflora_MidiLearn");
    EXPECT_EQ (map->getNumAttributes(), 1);
    EXPECT_EQ (map->getIntAttribute ("Volume", -1), 20);
}

TEST_F (MidiLearn, LearningOnTheAudioThreadLeavesTheFileToTheMessageThread)
{
    learn().learnTarget.store (indexOf ("Key Tuning C#"));
    int allocations = -1;

    onAudioThread ([&] {
        testsupport::ScopedAllocationCounter counter;
        learn().learnController (64);
        allocations = counter.count();
    });

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (learn().learnTarget.load(), -1);
    EXPECT_EQ (learn().getParameterForController (64), indexOf ("Key Tuning C#"));
    EXPECT_FALSE (mapFile().exists()) << "the audio thread must not write the file";

    learn().serviceAudioThreadRequests(); // the message thread's timer

    const auto text = mapFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("KeyTuningC_sharp_=\"64\""));
    EXPECT_FALSE (text.contains ("#"));
}

TEST_F (MidiLearn, UnbindingRemovesTheBindingAndWritesTheFileAtOnce)
{
    learn().bindController (indexOf ("Bias"), 7);
    learn().bindController (indexOf ("Leakage"), 8);
    learn().serviceAudioThreadRequests();
    learn().midiLearnChanged.store (false);

    learn().unbindParameter (indexOf ("Bias"));

    EXPECT_EQ (learn().getParameterForController (7), -1);
    EXPECT_EQ (learn().getControllerForParameter (indexOf ("Bias")), -1);
    EXPECT_TRUE (learn().midiLearnChanged.load());
    const auto map = storedMap();
    ASSERT_NE (map, nullptr);
    EXPECT_FALSE (map->hasAttribute ("Bias"));
    EXPECT_EQ (map->getIntAttribute ("Leakage"), 8);
}

TEST_F (MidiLearn, BindingsComeBackInTheNextInstance)
{
    learn().bindController (indexOf ("Key Tuning C#"), 3);
    learn().bindController (indexOf ("Oversampling"), 127);
    learn().bindController (indexOf ("Flanger Enable"), 0);
    learn().serviceAudioThreadRequests();

    const auto next = fixture.makeProcessor();

    EXPECT_EQ (next->midiLearn.getParameterForController (3), indexOf ("Key Tuning C#"));
    EXPECT_EQ (next->midiLearn.getParameterForController (127), indexOf ("Oversampling"));
    EXPECT_EQ (next->midiLearn.getParameterForController (0), indexOf ("Flanger Enable"));
    EXPECT_TRUE (next->midiLearn.tablesAgree());
}

struct MapFileCase
{
    const char* attributes;
    int controllerOfVibratoAmount;
    int controllerOfVolume;
    bool rewritten;
    const char* description;
};

void PrintTo (const MapFileCase& c, std::ostream* os)
{
    *os << c.description;
}

class MidiLearnMapFile : public MidiLearn, public testing::WithParamInterface<MapFileCase>
{
};

TEST_P (MidiLearnMapFile, LoadsOnlyValidBindings)
{
    const auto& c = GetParam();
    writeMap (c.attributes);
    const auto before = mapFile().loadFileAsString();

    const auto next = fixture.makeProcessor();

    EXPECT_EQ (next->midiLearn.getControllerForParameter (indexOf ("Vibrato Amount")), c.controllerOfVibratoAmount);
    EXPECT_EQ (next->midiLearn.getControllerForParameter (indexOf ("Volume")), c.controllerOfVolume);
    EXPECT_TRUE (next->midiLearn.tablesAgree());
    EXPECT_EQ (mapFile().loadFileAsString() != before, c.rewritten);
    const auto map = storedMap();
    ASSERT_NE (map, nullptr);
    if (c.rewritten)
    {
        for (int p = 0; p < 52; ++p)
        {
            EXPECT_EQ (map->getIntAttribute (MidiLearnState::attributeNameFor (*processor().getParameters()[p]), -1), next->midiLearn.getControllerForParameter (p)) << "parameter " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Files,
                          MidiLearnMapFile,
                          testing::Values (MapFileCase { "VibratoAmount=\"12\"", 12, -1, true, "one binding, written back" },
                                           MapFileCase { "VibratoAmount=\"200\"", -1, -1, true, "out of range, dropped from the file" },
                                           MapFileCase { "VibratoAmount=\"-1\"", -1, -1, false, "negative, ignored" },
                                           MapFileCase { "Volume=\"5\" VibratoAmount=\"5\"", -1, 5, true, "same controller twice: the later parameter keeps it" },
                                           MapFileCase { "VibratoAmount=\"x\"", 0, -1, true, "no number reads as controller 0" }));

TEST_F (MidiLearn, MapFileThatDoesNotParseIsIgnoredAndLeftAlone)
{
    writeMap ("VibratoAmount=\"12");
    const auto before = mapFile().loadFileAsString();

    const auto next = fixture.makeProcessor();

    for (int c = 0; c < MidiLearnState::numControllers; ++c)
        EXPECT_EQ (next->midiLearn.getParameterForController (c), -1);
    EXPECT_EQ (mapFile().loadFileAsString(), before);
}

TEST_F (MidiLearn, LearnedControllerSetsItsParameterWithoutAllocating)
{
    auto& volume = parameterNamed (processor(), "Volume");
    learn().bindController (volume.getParameterIndex(), 11);
    bool applied = false;
    int allocations = -1;

    onAudioThread ([&] {
        testsupport::ScopedAllocationCounter counter;
        applied = learn().applyController (11, 127);
        learn().applyController (12, 64); // unbound: ignored
        allocations = counter.count();
    });

    EXPECT_TRUE (applied);
    EXPECT_EQ (allocations, 0);
    EXPECT_FLOAT_EQ (volume.getValue(), 1.0f);
    EXPECT_FALSE (learn().applyController (12, 64));
}

TEST_F (MidiLearn, ConcurrentLearningAndUnbindingKeepBothTablesInAgreement)
{
    // The render learns controllers on its thread while the window unbinds on the message thread.
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        for (int round = 0; ! stop.load(); ++round)
        {
            learn().learnTarget.store (round % 52);
            learn().learnController ((round * 7) % 128);
        }
    });

    for (int round = 0; round < 500; ++round)
    {
        learn().unbindParameter (round % 52);
        if (round % 100 == 0)
        {
            ASSERT_TRUE (learn().tablesAgree()) << "round " << round;
        }
    }

    stop.store (true);
    audio.join();
    learn().serviceAudioThreadRequests();

    EXPECT_TRUE (learn().tablesAgree());
    const auto map = storedMap();
    ASSERT_NE (map, nullptr) << "the map file stays well-formed";
    for (int p = 0; p < 52; ++p)
        EXPECT_EQ (map->getIntAttribute (MidiLearnState::attributeNameFor (*processor().getParameters()[p]), -1), learn().getControllerForParameter (p));
}
} // namespace
