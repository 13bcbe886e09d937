/*
 * Exercises the whole processor: switching the organ on and off, parameter ramps, options kept on
 * disk, and the impulse responses shared between instances. The option tests write settings files
 * into a test data folder before they construct a processor, since construction reads them. The
 * sharing tests compare response pointers to see who reuses what, and compare rendered audio
 * sample by sample to show that sharing does not alter the sound. Much of the behaviour takes
 * effect in prepareToPlay or at the next processBlock, so the order of these calls matters.
 */
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"
#include "support/SoundCardPace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace
{
using testsupport::parameterNamed;

// Plays one block without MIDI. Parameter changes such as Bypass are picked up while a block is
// processed, so tests call this before they look at the result.
void render (CantifloraProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// The parameter works the other way round from its name: 1 lets the organ play and 0 sets the
// bypassed flag and silences the output.
TEST (CantifloraProcessor, BypassParameterSwitchesTheOrganOffAtTheNextBlock)
{
    testsupport::ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);

    render (processor, buffer);
    EXPECT_FALSE (processor.bypassed) << "\"Bypass\" is on by default and the organ plays";

    parameterNamed (processor, "Bypass").setValueNotifyingHost (0.0f);
    render (processor, buffer);
    EXPECT_TRUE (processor.bypassed);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (buffer.getMagnitude (channel, 0, 64), 0.0f);

    parameterNamed (processor, "Bypass").setValueNotifyingHost (1.0f);
    render (processor, buffer);
    EXPECT_FALSE (processor.bypassed);
}

struct RampCase
{
    double sampleRate;
    int steps;
};

class ParameterRampLength : public testing::TestWithParam<RampCase>
{
};

// Ten milliseconds are 480 steps at 48000 Hz and 960 at 96000 Hz. A processor that has not been
// prepared already has ramps of 441 steps, which is ten milliseconds at 44100 Hz.
TEST_P (ParameterRampLength, PrepareSetsTenMillisecondRampsOnEveryFloatAndSwitch)
{
    testsupport::ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    if (GetParam().sampleRate > 0.0)
        processor.prepareToPlay (GetParam().sampleRate, 128);

    // The choice parameter matches neither cast and is passed over, as its ramp is not part of
    // this rule.
    for (auto* parameter : processor.getParameters())
    {
        if (auto* continuous = dynamic_cast<torvel::TorvelParameterFloat*> (parameter))
        {
            EXPECT_EQ (continuous->valueRamp.getStepsToTarget(), GetParam().steps) << parameter->getName (50);
        }
        else if (auto* onOff = dynamic_cast<torvel::TorvelParameterBool*> (parameter))
        {
            EXPECT_EQ (onOff->valueRamp.getStepsToTarget(), GetParam().steps) << parameter->getName (50);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates,
                          ParameterRampLength,
                          testing::Values (RampCase { 0.0, 441 }, // not prepared yet
                                           RampCase { 48000.0, 480 },
                                           RampCase { 96000.0, 960 },
                                           RampCase { -1.0, 441 })); // a rate of 0 or less counts as 44100

// After prepare a ramp rests at the parameter's value, so its next value equals it exactly and
// playback does not begin with a glide.
TEST (CantifloraProcessor, PrepareStopsEveryRampAtItsValue)
{
    testsupport::ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    processor.prepareToPlay (48000.0, 128);
    auto& rate = *processor.params.vibratoRate;

    EXPECT_FALSE (rate.valueRamp.isRunning());
    EXPECT_EQ (rate.valueRamp.getNextValue(), rate.value.load());
}

TEST (CantifloraProcessor, SettingParametersOnTheAudioThreadAllocatesNothing)
{
    testsupport::ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    processor.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Construction leaves a recompute request pending. This block deals with work left from
    // start-up before counting begins.
    render (processor, buffer);
    // A start value of -1 makes the test fail if the thread never stores its count.
    int allocations = -1;

    std::thread audio ([&] {
        testsupport::ScopedAllocationCounter counter;
        for (auto* parameter : processor.getParameters())
        {
            if (parameter->getName (50) == "Oversampling")
                continue; // its change repeats the prepare step, which may size buffers
            // Two different values go through both setters, because setting the value already held
            // raises no request and would test little.
            parameter->setValueNotifyingHost (0.3f);
            parameter->setValue (0.6f);
        }
        processor.processBlock (buffer, midi);
        // Steps through one block's worth of a ramp, so the advance after a change is covered as
        // well as the change itself.
        for (int i = 0; i < 256; ++i)
            processor.params.volume->valueRamp.getNextValue();
        // Taken inside the thread, before the counter goes out of scope and before any GoogleTest
        // check that might allocate.
        allocations = counter.count();
    });
    audio.join();

    EXPECT_EQ (allocations, 0);
}

// For tests of stored options. They construct their processors themselves, because the files must
// exist before the constructor runs.
class ProductOptions : public testing::Test
{
protected:
    // Writes the product's own store and the one shared between products. The arguments are
    // complete attribute lists, and an empty one still gives valid XML. A failed ASSERT here
    // leaves this function but not the calling test.
    void writeStores (const juce::String& productAttributes, const juce::String& sharedAttributes) const
    {
        const auto settings = data.settingsFolder();
        ASSERT_TRUE (settings.createDirectory());
        ASSERT_TRUE (settings.getChildFile ("Cantiflora.qms").replaceWithText ("<Cantiflora_GLOBAL_SETTINGS " + productAttributes + "/>"));
        ASSERT_TRUE (settings.getChildFile ("Quillmoore.qms").replaceWithText ("<QUILLMOORE_GLOBAL_SETTINGS " + sharedAttributes + "/>"));
    }

    // Declared before the data folder and so destroyed after it; a processor local to a test is
    // gone before either.
    juce::ScopedJuceInitialiser_GUI juceInit;
    testsupport::ScopedDataFolder data;
};

TEST_F (ProductOptions, MissingStoresGiveTheDefaults)
{
    CantifloraProcessor processor;
    EXPECT_EQ (processor.windowScale, 1.0);
    EXPECT_EQ (processor.midiChannel, -1);
    EXPECT_TRUE (processor.voxIIIOriginal);
    EXPECT_FALSE (processor.reverbOriginal);
    EXPECT_FALSE (processor.globalTuning);
    EXPECT_FALSE (processor.keyRangeOriginal);
    EXPECT_TRUE (processor.caseSound);
    EXPECT_EQ (processor.brightness, 0.0f);
    EXPECT_EQ (processor.contrast, 0.0f);
    EXPECT_FALSE (processor.leftHandedMouse);
    EXPECT_FALSE (processor.accelerateGui);
}

// Switches are understood as 1 and 0 and also as words such as yes, no and true. Numbers outside
// their range are moved to the nearest limit: a window size of 3 becomes 2.0 and a brightness of
// -0.9 becomes -0.5. The last two options come from the shared store.
TEST_F (ProductOptions, StoredOptionsAreReadAndLimited)
{
    writeStores (R"(WindowSize="3" MIDIchannel="5" VOXIIIoriginal="no" ReverbOriginal="1" GlobalTuning="yes" KeyRangeOriginal="1" CaseSound="0" Brightness="-0.9" Contrast="0.25")",
                 R"(QM-LHMouse="1" QM-AccelerateGUI="true")");

    CantifloraProcessor processor;

    EXPECT_EQ (processor.windowScale, 2.0);
    EXPECT_EQ (processor.midiChannel, 5);
    EXPECT_FALSE (processor.voxIIIOriginal);
    EXPECT_TRUE (processor.reverbOriginal);
    EXPECT_TRUE (processor.globalTuning);
    EXPECT_TRUE (processor.keyRangeOriginal);
    EXPECT_FALSE (processor.caseSound);
    EXPECT_EQ (processor.brightness, -0.5f);
    EXPECT_EQ (processor.contrast, 0.25f);
    EXPECT_TRUE (processor.leftHandedMouse);
    EXPECT_TRUE (processor.accelerateGui);
}

struct ScaleCase
{
    const char* stored;
    double expected;
};

// Takes the parameter through WithParamInterface because ProductOptions already derives from
// testing::Test, and TestWithParam would bring in that base a second time.
class StoredWindowScale : public ProductOptions, public testing::WithParamInterface<ScaleCase>
{
};

TEST_P (StoredWindowScale, IsLimitedToHalfAndDoubleSize)
{
    writeStores ("WindowSize=\"" + juce::String (GetParam().stored) + "\"", "");
    CantifloraProcessor processor;
    EXPECT_DOUBLE_EQ (processor.windowScale, GetParam().expected);
}

// Text that is no number ends at the lower limit, as a stored zero would. A stored nan needs its
// own handling, because it compares false with both limits, and falls back to the default of 1.0.
INSTANTIATE_TEST_SUITE_P (Values,
                          StoredWindowScale,
                          testing::Values (ScaleCase { "3", 2.0 },
                                           ScaleCase { "0.1", 0.5 },
                                           ScaleCase { "1.25", 1.25 },
                                           ScaleCase { "big", 0.5 },
                                           ScaleCase { "nan", 1.0 }));

// The inner scope destroys the first processor before the second is built, so the values can only
// have travelled through the file.
TEST_F (ProductOptions, SavedOptionsReadBackInTheNextInstance)
{
    {
        CantifloraProcessor processor;
        // Out of range on purpose: the next instance must see 2.0, whatever was assigned to the
        // member.
        processor.windowScale = 7.0;
        processor.midiChannel = 12;
        processor.voxIIIOriginal = false;
        processor.caseSound = false;
        processor.globalTuning = true;
        processor.brightness = 0.3f;
        processor.contrast = -0.15f;
        processor.saveGlobalOptions();
    }

    const auto stored = juce::XmlDocument::parse (data.settingsFolder().getChildFile ("Cantiflora.qms"));
    // Parsing returns null if the file is missing or malformed, and the checks below dereference
    // the result.
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getTagName(), "Cantiflora_GLOBAL_SETTINGS");
    EXPECT_EQ (stored->getStringAttribute ("VOXIIIoriginal"), "0");
    EXPECT_EQ (stored->getStringAttribute ("GlobalTuning"), "1");
    EXPECT_EQ (stored->getStringAttribute ("MIDIchannel"), "12");

    CantifloraProcessor next;
    EXPECT_EQ (next.windowScale, 2.0);
    EXPECT_EQ (next.midiChannel, 12);
    EXPECT_FALSE (next.voxIIIOriginal);
    EXPECT_FALSE (next.caseSound);
    EXPECT_TRUE (next.globalTuning);
    // Exact equality requires that the stored text keep enough digits to restore the same float.
    EXPECT_EQ (next.brightness, 0.3f);
    EXPECT_EQ (next.contrast, -0.15f);
}
} // namespace

namespace
{
/** One second of a chord through the reverb and the cabinet at rate and block size, paced like a
    sound card so that the convolution's background steps keep up on a busy machine. No key clicks
    and no pedals: their noise generators are seeded differently in every instance. */
std::vector<float> playChord (CantifloraProcessor& processor, double rate, int block)
{
    for (const char* name : { "Key Click", "Echo Enable", "Phaser Enable", "Flanger Enable" })
        parameterNamed (processor, name).setValue (0.0f);
    for (const char* name : { "Reverb", "Speakers" })
        parameterNamed (processor, name).setValue (1.0f);
    parameterNamed (processor, "Reverb Amount").setValue (0.6f);
    // Comes after the parameter changes, so the ramps start at the chosen values instead of
    // gliding to them during the first block.
    processor.prepareToPlay (rate, block);

    // One second in frames, but the loop plays whole blocks: 44100 frames in blocks of 256 take
    // 173 blocks, or 44288 frames.
    const int total = static_cast<int> (rate);
    std::vector<float> played;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    SoundCardPace pace (rate);
    for (int start = 0; start < total; start += block)
    {
        pace.startBlock (block);
        midi.clear();
        // The notes start at the first sample and are never released, so the chord sounds through
        // the whole recording.
        if (start == 0)
            for (const int note : { 48, 55, 60, 64 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
        processor.processBlock (buffer, midi);
        // Appends one block of the first channel, then one of the second. Two recordings are
        // therefore comparable only if they used the same block size.
        for (int c = 0; c < 2; ++c)
            played.insert (played.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + block);
    }
    return played;
}
} // namespace

// Prepared responses are shared when both the sample rate and the block size agree; a difference
// in either one gives a separate set. Knock sounds depend on neither, so four processors with
// different settings hold the same pointer.
TEST (CantifloraProcessor, OrgansAtOneRateAndBlockSizeShareTheirPreparedResponsesAndKnockSounds)
{
    testsupport::ProcessorFixture fixture;
    auto second = fixture.makeProcessor();
    auto otherRate = fixture.makeProcessor();
    auto otherBlock = fixture.makeProcessor();
    fixture.processor->prepareToPlay (48000.0, 512);
    second->prepareToPlay (48000.0, 512);
    otherRate->prepareToPlay (44100.0, 512);
    otherBlock->prepareToPlay (48000.0, 256);

    const auto& first = *fixture.processor;
    ASSERT_NE (first.reverbEngine.getSharedResponse(), nullptr);
    ASSERT_NE (first.speakerEngine.getSharedResponse(), nullptr);
    EXPECT_NE (first.reverbEngine.getSharedResponse(), first.speakerEngine.getSharedResponse());
    EXPECT_EQ (second->reverbEngine.getSharedResponse(), first.reverbEngine.getSharedResponse());
    EXPECT_EQ (second->speakerEngine.getSharedResponse(), first.speakerEngine.getSharedResponse());
    for (const auto* other : { otherRate.get(), otherBlock.get() })
    {
        ASSERT_NE (other->reverbEngine.getSharedResponse(), nullptr);
        EXPECT_NE (other->reverbEngine.getSharedResponse(), first.reverbEngine.getSharedResponse());
        EXPECT_NE (other->speakerEngine.getSharedResponse(), first.speakerEngine.getSharedResponse());
    }

    // The knock sounds are decoded once for all.
    ASSERT_NE (first.caseKnocks, nullptr);
    for (const auto* other : { second.get(), otherRate.get(), otherBlock.get() })
        EXPECT_EQ (other->caseKnocks, first.caseKnocks);
}

TEST (CantifloraProcessor, OrgansAtDifferentRatesSoundAsAnOrganAlone)
{
    testsupport::ProcessorFixture fixture;
    // Removes the fixture's own processor, so that no living instance can supply responses to the
    // ones below.
    fixture.processor.reset();

    // Each alone in the process: it prepares its responses itself.
    std::vector<float> aloneAt44, aloneAt48;
    {
        // The scope ends this organ's life before the next is made, which keeps each reference
        // recording independent.
        auto alone = fixture.makeProcessor();
        aloneAt44 = playChord (*alone, 44100.0, 256);
    }
    {
        auto alone = fixture.makeProcessor();
        aloneAt48 = playChord (*alone, 48000.0, 512);
    }

    // Side by side, the later ones taking over what the first at their rate prepared.
    auto first44 = fixture.makeProcessor();
    auto first48 = fixture.makeProcessor();
    // Both stay alive while the next two organs prepare, so there is a response at each rate to
    // take over.
    first44->prepareToPlay (44100.0, 256);
    first48->prepareToPlay (48000.0, 512);
    auto at44 = fixture.makeProcessor();
    auto at48 = fixture.makeProcessor();
    const auto sharedAt44 = playChord (*at44, 44100.0, 256);
    const auto sharedAt48 = playChord (*at48, 48000.0, 512);
    EXPECT_EQ (at44->reverbEngine.getSharedResponse(), first44->reverbEngine.getSharedResponse());
    EXPECT_EQ (at48->speakerEngine.getSharedResponse(), first48->speakerEngine.getSharedResponse());
    // Guards the comparisons below, since two silent recordings would also be equal.
    EXPECT_GT (*std::max_element (sharedAt48.begin(), sharedAt48.end()), 0.01f);
    // Compares bit for bit. EXPECT_TRUE is used around the comparison so that a failure does not
    // print tens of thousands of samples.
    EXPECT_TRUE (sharedAt44 == aloneAt44);
    EXPECT_TRUE (sharedAt48 == aloneAt48);

    // The one that prepared goes first; the others play on as before.
    first48.reset();
    // Made while at48 still holds the shared response, though the organ that prepared it is gone.
    // The response must therefore outlive its first owner.
    auto later48 = fixture.makeProcessor();
    EXPECT_TRUE (playChord (*later48, 48000.0, 512) == aloneAt48);
}

// Starts four constructions and prepares at once, so they may ask for the same responses before
// any has finished. They must all end up with one shared set.
TEST (CantifloraProcessor, OrgansMadeOnSeveralThreadsAtOnceShareOnePreparation)
{
    constexpr int numOrgans = 4;
    testsupport::ProcessorFixture fixture;
    std::vector<std::unique_ptr<CantifloraProcessor>> organs (numOrgans);
    std::vector<std::thread> threads;
    for (int i = 0; i < numOrgans; ++i)
        threads.emplace_back ([&fixture, &organs, i] {
            // The organ is built and prepared in a local variable and then moved into this
            // thread's own slot of a vector that never resizes, so the slots need no lock.
            auto organ = fixture.makeProcessor();
            organ->prepareToPlay (48000.0, 512);
            organs[static_cast<std::size_t> (i)] = std::move (organ);
        });
    // Joining makes the writes of the threads visible here; the slots must not be read earlier.
    for (auto& thread : threads)
        thread.join();

    const auto& first = *organs.front();
    ASSERT_NE (first.reverbEngine.getSharedResponse(), nullptr);
    for (const auto& organ : organs)
    {
        // A matching pointer is not enough: an organ that joined a preparation still under way
        // must also be ready to play.
        EXPECT_TRUE (organ->reverbEngine.isReady());
        EXPECT_TRUE (organ->speakerEngine.isReady());
        EXPECT_EQ (organ->reverbEngine.getSharedResponse(), first.reverbEngine.getSharedResponse());
        EXPECT_EQ (organ->speakerEngine.getSharedResponse(), first.speakerEngine.getSharedResponse());
        EXPECT_EQ (organ->caseKnocks, first.caseKnocks);
    }

    threads.clear();
    // Destroys the organs at the same time too, so the last references to the shared data may be
    // dropped from competing threads.
    for (int i = 0; i < numOrgans; ++i)
        threads.emplace_back ([&organs, i] { organs[static_cast<std::size_t> (i)].reset(); });
    for (auto& thread : threads)
        thread.join();
}
