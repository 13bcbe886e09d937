/*
 * Checks how MIDI controllers are tied to the organ's parameters, both in the two lookup tables
 * held in memory and in the XML file that stores them. Bindings are made directly or learned on a
 * second thread; the tests then call serviceAudioThreadRequests, the message thread's turn, before
 * they look at the file. Unbinding a bound parameter writes without that call. Loading is tested
 * by putting a file in the settings folder, or leaving one there, and then building another
 * processor, which reads it at construction. The last test runs learning and unbinding side by
 * side and compares tables and file afterwards.
 */
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"
#include "support/OutsideFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace
{
using testsupport::parameterNamed;

class MidiLearn : public testing::Test
{
protected:
    CantifloraProcessor& processor() { return *fixture.processor; }
    MidiLearnState& learn() { return fixture.processor->midiLearn; }

    // Takes the parameter's display name, not its attribute name in the file ("Vibrato Amount"
    // against "VibratoAmount"). The index comes from the fixture's processor and is also used on
    // later instances, so it relies on both listing their parameters in the same order.
    int indexOf (const char* name) { return parameterNamed (processor(), name).getParameterIndex(); }

    juce::File mapFile() const { return fixture.data.settingsFolder().getChildFile ("Cantiflora.qma"); }

    // Parses the file afresh at each call. The result is null when the file is missing or
    // malformed, so callers assert on it before they read attributes.
    std::unique_ptr<juce::XmlElement> storedMap() const { return juce::XmlDocument::parse (mapFile()); }

    // Pastes the attributes in as raw text: the caller escapes special characters itself, and can
    // leave a quote open to get a malformed file. ASSERT_TRUE needs a function that returns void.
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
        // Joining before the return lets the function capture the test's locals by reference, and
        // lets the test read them afterwards without further synchronisation.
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
    // A single attribute shows that Vibrato Amount's entry is gone from the file, not merely
    // overruled by Volume's.
    EXPECT_EQ (map->getNumAttributes(), 1);
    EXPECT_EQ (map->getIntAttribute ("Volume", -1), 20);
}

TEST_F (MidiLearn, LearningOnTheAudioThreadLeavesTheFileToTheMessageThread)
{
    // The target is the parameter that takes the next controller to arrive. Learning uses it up,
    // and it falls back to -1, which means that nothing is waiting.
    learn().learnTarget.store (indexOf ("Key Tuning C#"));
    // Starts at a value the check below refuses, so a count that was never taken cannot pass for
    // zero allocations.
    int allocations = -1;

    onAudioThread ([&] {
        // Opened inside the thread's function, so that creating the thread lies outside the
        // counted stretch.
        testsupport::ScopedAllocationCounter counter;
        learn().learnController (64);
        allocations = counter.count();
    });

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (learn().learnTarget.load(), -1);
    EXPECT_EQ (learn().getParameterForController (64), indexOf ("Key Tuning C#"));
    EXPECT_FALSE (mapFile().exists()) << "the audio thread must not write the file";

    learn().serviceAudioThreadRequests(); // the message thread's timer

    // Read as plain text because a parser would hide what is checked here: the exact declaration
    // with its line ending, and the spelling of the name. XML allows no '#' in an attribute name,
    // so "Key Tuning C#" is stored as KeyTuningC_sharp_.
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
    // The two bindings above may have raised the flag; clearing it makes the check below speak for
    // the unbinding alone.
    learn().midiLearnChanged.store (false);

    // No serviceAudioThreadRequests follows, so the file checked below can only have been written
    // by this call.
    learn().unbindParameter (indexOf ("Bias"));

    EXPECT_EQ (learn().getParameterForController (7), -1);
    EXPECT_EQ (learn().getControllerForParameter (indexOf ("Bias")), -1);
    EXPECT_TRUE (learn().midiLearnChanged.load());
    const auto map = storedMap();
    ASSERT_NE (map, nullptr);
    EXPECT_FALSE (map->hasAttribute ("Bias"));
    EXPECT_EQ (map->getIntAttribute ("Leakage"), 8);
}

// Covers both ends of the controller range, 0 and 127, and a parameter whose name is altered in
// the file and has to be matched again on loading.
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

// One map file and the controllers it should give two parameters, where -1 stands for no binding.
struct MapFileCase
{
    const char* attributes;
    int controllerOfVibratoAmount;
    int controllerOfVolume;
    const char* description;
};

void PrintTo (const MapFileCase& c, std::ostream* os)
{
    *os << c.description;
}

// Adds the parameter through WithParamInterface because MidiLearn already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class MidiLearnMapFile : public MidiLearn, public testing::WithParamInterface<MapFileCase>
{
};

TEST_P (MidiLearnMapFile, LoadsOnlyValidBindingsAndLeavesTheFileAsItWas)
{
    const auto& c = GetParam();
    writeMap (c.attributes);
    // A time long past, so that even a rewrite with identical bytes would show as a changed
    // modification time.
    const auto written = juce::Time (2001, 0, 1, 0, 0);
    ASSERT_TRUE (mapFile().setLastModificationTime (written));
    juce::MemoryBlock before;
    ASSERT_TRUE (mapFile().loadFileAsData (before));

    const auto next = fixture.makeProcessor();
    // Called so that a write left pending by the loading would happen now and be caught below.
    next->midiLearn.serviceAudioThreadRequests(); // what the message thread's timer would do

    EXPECT_EQ (next->midiLearn.getControllerForParameter (indexOf ("Vibrato Amount")), c.controllerOfVibratoAmount);
    EXPECT_EQ (next->midiLearn.getControllerForParameter (indexOf ("Volume")), c.controllerOfVolume);
    EXPECT_TRUE (next->midiLearn.tablesAgree());
    juce::MemoryBlock after;
    ASSERT_TRUE (mapFile().loadFileAsData (after));
    EXPECT_EQ (after, before) << "loading writes nothing";
    EXPECT_EQ (mapFile().getLastModificationTime(), written);
}

// Accepted values are plain decimal digits from 0 to 127. 4294967308 is 2^32 + 12, which would
// become 12 if cut to 32 bits. Where both parameters claim controller 5, Volume wins although it
// stands first in the text, so the order of the entries in the file does not decide. An entry of
// an unknown name does not occupy its controller: Volume still gets 9.
INSTANTIATE_TEST_SUITE_P (Files,
                          MidiLearnMapFile,
                          testing::Values (MapFileCase { "VibratoAmount=\"12\"", 12, -1, "one binding" },
                                           MapFileCase { "VibratoAmount=\"0\" Volume=\"127\"", 0, 127, "both ends of the range" },
                                           MapFileCase { "VibratoAmount=\"200\"", -1, -1, "out of range" },
                                           MapFileCase { "VibratoAmount=\"128\"", -1, -1, "one beyond the range" },
                                           MapFileCase { "VibratoAmount=\"-1\"", -1, -1, "negative" },
                                           MapFileCase { "Volume=\"5\" VibratoAmount=\"5\"", -1, 5, "same controller twice: the later parameter keeps it" },
                                           MapFileCase { "VibratoAmount=\"abc\"", -1, -1, "a word binds nothing (not controller 0)" },
                                           MapFileCase { "VibratoAmount=\"x\" Volume=\"\"", -1, -1, "a letter or nothing binds nothing" },
                                           MapFileCase { "VibratoAmount=\"12.5\" Volume=\"7abc\"", -1, -1, "a fraction or trailing letters bind nothing" },
                                           MapFileCase { "VibratoAmount=\"+5\" Volume=\"0x10\"", -1, -1, "a sign or hexadecimal binds nothing" },
                                           MapFileCase { "VibratoAmount=\"4294967308\"", -1, -1, "a number that wraps to 12 binds nothing" },
                                           MapFileCase { "FutureKnob=\"9\" Volume=\"9\"", -1, 9, "entries naming no parameter are ignored" }));

TEST_F (MidiLearn, RewriteKeepsTheEntriesItDoesNotUnderstand)
{
    // Two entries name no parameter, one is a valid binding, and Volume's value is unusable. After
    // Bias is bound, four attributes remain: FutureKnob, Note, VibratoAmount and Bias.
    writeMap ("FutureKnob=\"9\" VibratoAmount=\"12\" Note=\"free &amp; text\" Volume=\"abc\"");
    const auto next = fixture.makeProcessor();

    // The change is made on the new instance because that one has read the file; the fixture's own
    // processor was built before the file existed.
    next->midiLearn.bindController (indexOf ("Bias"), 30);
    next->midiLearn.serviceAudioThreadRequests();

    const auto map = storedMap();
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (map->getIntAttribute ("VibratoAmount", -1), 12);
    EXPECT_EQ (map->getIntAttribute ("Bias", -1), 30);
    EXPECT_EQ (map->getStringAttribute ("FutureKnob"), "9");
    EXPECT_EQ (map->getStringAttribute ("Note"), "free & text");
    EXPECT_FALSE (map->hasAttribute ("Volume")) << "an entry of a parameter holds that parameter's binding";
    EXPECT_EQ (map->getNumAttributes(), 4);
}

TEST_F (MidiLearn, OnlyAChangedBindingWritesTheFile)
{
    learn().bindController (indexOf ("Bias"), 7);
    learn().serviceAudioThreadRequests();
    // With the file gone, any later write shows up as the file's return.
    ASSERT_TRUE (mapFile().deleteFile());

    learn().bindController (indexOf ("Bias"), 7);  // the same binding again
    learn().unbindParameter (indexOf ("Leakage")); // nothing to unbind
    learn().serviceAudioThreadRequests();
    EXPECT_FALSE (mapFile().exists());

    // Removing the last binding is a change too: a file is written although no binding is left to
    // store.
    learn().unbindParameter (indexOf ("Bias"));
    EXPECT_TRUE (mapFile().existsAsFile());
}

class MidiLearnOutsideMap : public MidiLearn, public testing::WithParamInterface<outsidefiles::Kind>
{
};

TEST_P (MidiLearnOutsideMap, BindsNothingWithoutWaitingAndIsLeftAlone)
{
    const auto path = mapFile().getFullPathName().toStdString();
    outsidefiles::make (GetParam(), path, "Cantiflora_MidiLearn");
    // symlink_status looks at the path itself and does not follow a link, so a link replaced by a
    // plain file would be noticed.
    const auto typeBefore = std::filesystem::symlink_status (path).type();

    const auto next = fixture.makeProcessor();
    next->midiLearn.serviceAudioThreadRequests();

    for (int c = 0; c < MidiLearnState::numControllers; ++c)
        EXPECT_EQ (next->midiLearn.getParameterForController (c), -1) << "controller " << c;
    EXPECT_EQ (std::filesystem::symlink_status (path).type(), typeBefore);

    // A folder is left out because it is not moved aside: it stays in place and a change cannot be
    // saved.
    if (GetParam() != outsidefiles::Kind::folder)
    {
        next->midiLearn.unbindParameter (indexOf ("Volume")); // nothing bound: no write
        EXPECT_EQ (std::filesystem::symlink_status (path).type(), typeBefore);
        next->midiLearn.bindController (indexOf ("Volume"), 9);
        next->midiLearn.serviceAudioThreadRequests();
        const auto map = storedMap();
        ASSERT_NE (map, nullptr) << "a change makes a new file with a map";
        EXPECT_EQ (map->getIntAttribute ("Volume"), 9);
        EXPECT_EQ (map->getNumAttributes(), 1);
        EXPECT_EQ (std::filesystem::symlink_status (path + ".unreadable-1").type(), typeBefore) << "the refused one is kept beside it, as it was";
    }
    outsidefiles::remove (path);
    outsidefiles::remove (path + ".unreadable-1");
}

INSTANTIATE_TEST_SUITE_P (Kinds,
                          MidiLearnOutsideMap,
                          testing::ValuesIn (outsidefiles::allKinds()),
                          outsidefiles::KindName());

TEST_F (MidiLearn, MapFileThatDoesNotParseIsIgnoredAndLeftAlone)
{
    // The quote is never closed, so the ending that writeMap appends becomes part of the value and
    // the document stops inside it.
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
        // Counted together with the bound controller, as ignoring a message must not allocate
        // either.
        learn().applyController (12, 64); // unbound: ignored
        allocations = counter.count();
    });

    EXPECT_TRUE (applied);
    EXPECT_EQ (allocations, 0);
    // The controller's top value, 127, maps to the top of the parameter's normalised range, 1.0.
    EXPECT_FLOAT_EQ (volume.getValue(), 1.0f);
    EXPECT_FALSE (learn().applyController (12, 64));
}

TEST_F (MidiLearn, ConcurrentLearningAndUnbindingKeepBothTablesInAgreement)
{
    // The render learns controllers on its thread while the window unbinds on the message thread.
    std::atomic<bool> stop { false };
    std::atomic<int> audioRounds { 0 };
    std::thread audio ([&] {
        for (int round = 0; ! stop.load(); ++round)
        {
            learn().learnTarget.store (round % 52);
            // 7 and 128 share no factor, so the steps pass through all 128 controllers before one
            // repeats: 0, 7, 14 and so on, with round 19 giving 133 % 128 = 5.
            learn().learnController ((round * 7) % 128);
            audioRounds.store (round + 1);
        }
    });

    // Both threads run at least 500 rounds side by side (unbinding an unbound parameter writes
    // no file and takes next to no time, so the message thread could otherwise finish first).
    for (int round = 0; round < 500 || audioRounds.load() < 500; ++round)
    {
        learn().unbindParameter (round % 52);
        if (round % 100 == 0)
        {
            ASSERT_TRUE (learn().tablesAgree()) << "round " << round;
        }
    }

    stop.store (true);
    // Once the thread has ended, nothing can learn between the last write of the file and the
    // comparison below.
    audio.join();
    learn().serviceAudioThreadRequests();

    EXPECT_TRUE (learn().tablesAgree());
    const auto map = storedMap();
    ASSERT_NE (map, nullptr) << "the map file stays well-formed";
    // The default of -1 equals the table's value for an unbound parameter, so this also proves
    // that unbound parameters have no valid controller left in the file.
    for (int p = 0; p < 52; ++p)
        EXPECT_EQ (map->getIntAttribute (MidiLearnState::attributeNameFor (*processor().getParameters()[p]), -1), learn().getControllerForParameter (p));
}
} // namespace
