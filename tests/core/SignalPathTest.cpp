// The voice's render inside the processor: MIDI pre-processing, the buses and their gains, the
// sag, the key clicks, "Bypass", the absence of allocation, and the same sound at every rate.
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
// Holds one processor at 48 kHz and drives it block by block through processBlock, as a host
// would. Tests read the sound from channel 0 and the state from the processor's own members.
class SignalPath : public testing::Test
{
protected:
    // Click and drift are turned off so that they add nothing to the sound under test. Tests about
    // them turn them on again.
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, blockSize);
        set ("Key Click", 0.0f);
        set ("Oscillators Drift Amount", 0.0f);
    }

    void set (const char* name, float normalised) { testsupport::parameterNamed (processor, name).setValue (normalised); }

    /** Renders numSamples (at most blockSize) with the messages at sample 0; returns channel 0. */
    std::vector<float> render (int numSamples, std::initializer_list<juce::MidiMessage> messages = {})
    {
        // A new AudioBuffer is not cleared, so whatever the test reads back must have been written
        // by processBlock.
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::MidiBuffer midi;
        for (const auto& message : messages)
            midi.addEvent (message, 0);
        processor.processBlock (buffer, midi);
        // The braces build the vector from a pair of pointers, first and one past the last. With
        // no samples the two are equal and the vector is empty.
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples };
    }

    // The messages go into the first block and the later ones get none, so pressed keys stay held.
    // Twenty blocks are 5120 samples, about 107 ms at 48 kHz.
    std::vector<float> renderLong (int numBlocks, std::initializer_list<juce::MidiMessage> messages = {})
    {
        auto all = render (blockSize, messages);
        for (int block = 1; block < numBlocks; ++block)
        {
            const auto more = render (blockSize);
            all.insert (all.end(), more.begin(), more.end());
        }
        return all;
    }

    // Counts the keys the tone generator holds down, which shows whether a note got through
    // without listening for it.
    int keysDown() const { return processor.toneGenerator.getCore().getKeysDown(); }

    static constexpr int blockSize = 256;
    // Declared before the reference below, which is bound to the processor this owns.
    testsupport::ProcessorFixture fixture;
    CantifloraProcessor& processor = *fixture.processor;
};

// Tries both edges of the range from either side: 35 is dropped, 36 and 85 pass, 86 is dropped.
// From 36 to 85 inclusive there are 50 keys.
TEST_F (SignalPath, KeyRangeOptionPassesOnlyTheOriginalFiftyKeys)
{
    processor.keyRangeOriginal = true;
    struct Case
    {
        int note;
        bool passes;
    };
    for (const auto& c : { Case { 35, false }, Case { 36, true }, Case { 85, true }, Case { 86, false }, Case { 0, false }, Case { 127, false } })
    {
        // No key is released between the cases, so the count keeps growing and each case looks at
        // the difference it makes.
        const int before = keysDown();
        render (16, { juce::MidiMessage::noteOn (1, c.note, 1.0f) });
        EXPECT_EQ (keysDown() - before, c.passes ? 1 : 0) << c.note;
    }

    // Controllers and pitch bend pass.
    render (16, { juce::MidiMessage::controllerEvent (1, 64, 127), juce::MidiMessage::pitchWheel (1, 0) });
    EXPECT_TRUE (processor.toneGenerator.getCore().isSustainPedalDown());
    // Pitch wheel values run from 0 to 16383 with the centre at 8192, so 0 is the full bend down.
    EXPECT_NEAR (processor.toneGenerator.getPitchBend(), -1.0f, 1e-6f);
}

// Turning the range on while an outside key is held leaves that key without a release. The
// all-notes-off request is what ends it.
TEST_F (SignalPath, ReleasesOfKeysOutsideTheRangeAreDroppedUntilAllNotesOff)
{
    render (16, { juce::MidiMessage::noteOn (1, 90, 1.0f), juce::MidiMessage::noteOn (1, 60, 1.0f) });
    ASSERT_EQ (keysDown(), 2);

    processor.keyRangeOriginal = true;
    // A note-on with velocity 0 is a release in MIDI. The cast picks the overload that takes a
    // byte instead of the one that takes a float.
    render (16, { juce::MidiMessage::noteOn (1, 90, static_cast<juce::uint8> (0)) });
    EXPECT_EQ (keysDown(), 2) << "the release of key 90 is filtered out";

    // Switching the option raises the request; the next block releases every key.
    processor.allNotesOffRequested = true;
    render (16);
    EXPECT_EQ (keysDown(), 0);
    // The block that served the request also clears it, so later blocks do not cut their notes
    // short.
    EXPECT_FALSE (processor.allNotesOffRequested.load());
}

// Asks for an ending while a key is held, then presses another key at sample 0 of the next block.
// One key down at the end is the right answer: 2 would mean the ending did not come, 0 that it
// came after the new note and took it along.
TEST_F (SignalPath, TheEndingsAskedForComeBeforeEveryEventOfTheNextBlock)
{
    // The key-range option's all-notes-off, and a host's reset, which lets the pedals up as well.
    struct Case
    {
        const char* name;
        // A plain function pointer, which the lambdas below can become because they capture
        // nothing.
        void (*ask) (CantifloraProcessor&);
        bool releasesThePedal;
    };
    const Case cases[] = {
        { "all-notes-off", [] (CantifloraProcessor& organ) { organ.allNotesOffRequested = true; }, false },
        { "a host's reset", [] (CantifloraProcessor& organ) { organ.endEveryNote(); }, true },
    };
    const int volume = processor.getParameters().indexOf (&testsupport::parameterNamed (processor, "Volume"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Pedal down and one key held, so that both kinds of ending have something to act on.
        render (16, { juce::MidiMessage::controllerEvent (1, 64, 127), juce::MidiMessage::noteOn (1, 48, 1.0f) });
        ASSERT_EQ (keysDown(), 1);
        // A parameter waiting to learn a controller learns none of the endings.
        processor.midiLearn.learnTarget = volume;

        c.ask (processor);
        render (16, { juce::MidiMessage::noteOn (1, 60, 1.0f) });
        EXPECT_EQ (keysDown(), 1) << "the key pressed at the block's first sample did not stay down";
        EXPECT_EQ (processor.toneGenerator.getCore().isSustainPedalDown(), ! c.releasesThePedal);
        // All-notes-off is itself a controller message. Had the ending passed through the learning
        // step, Volume would have been bound to it and the target cleared.
        EXPECT_EQ (processor.midiLearn.learnTarget.load(), volume);

        // Cleared before the next render, whose pedal message would otherwise be learned. That
        // render lets pedal and keys up, so the next case starts from none.
        processor.midiLearn.learnTarget = -1;
        render (16, { juce::MidiMessage::controllerEvent (1, 64, 0), juce::MidiMessage::allNotesOff (1) });
    }
}

// The message that teaches the binding also moves the parameter: 127 gives 1.0 in the same block,
// and the target returns to -1.
TEST_F (SignalPath, LearnedControllerBindsAndMovesItsParameterAtOnce)
{
    const auto& parameters = processor.getParameters();
    const int volume = parameters.indexOf (&testsupport::parameterNamed (processor, "Volume"));
    processor.midiLearn.learnTarget = volume;

    render (16, { juce::MidiMessage::controllerEvent (3, 7, 127) });
    EXPECT_EQ (processor.midiLearn.learnTarget.load(), -1);
    EXPECT_EQ (processor.midiLearn.getControllerForParameter (volume), 7);
    EXPECT_FLOAT_EQ (parameters[volume]->getValue(), 1.0f);

    // Sent on channel 1 although it was learned on channel 3: the binding goes by the controller's
    // number alone.
    render (16, { juce::MidiMessage::controllerEvent (1, 7, 0) });
    EXPECT_FLOAT_EQ (parameters[volume]->getValue(), 0.0f);
}

// Hosts may call with an empty buffer to deliver events. Bound controllers, notes, on-screen keys
// and a pending all-notes-off must all take effect although no sample is rendered.
TEST_F (SignalPath, BlockOfNoSamplesStillPassesItsMidiOn)
{
    const int volume = processor.getParameters().indexOf (&testsupport::parameterNamed (processor, "Volume"));
    processor.midiLearn.bindController (volume, 11);
    processor.keyboardState.noteOn (1, 64, 1.0f); // a note of the on-screen keyboard

    render (0, { juce::MidiMessage::controllerEvent (1, 11, 0), juce::MidiMessage::noteOn (1, 60, 1.0f) });
    EXPECT_FLOAT_EQ (processor.getParameters()[volume]->getValue(), 0.0f);
    // One key from the on-screen keyboard, 64, and one from the MIDI buffer, 60.
    EXPECT_EQ (keysDown(), 2);

    processor.allNotesOffRequested = true;
    render (0);
    EXPECT_EQ (keysDown(), 0);
}

// Waits until no glide is running, then flips VOX II to start a new one. Twenty milliseconds are
// 960 steps, but four are taken per sample, so the glide lasts 240 samples, or 5 ms.
TEST_F (SignalPath, CompensationGlideOfTwentyMillisecondsEndsAfterAQuarterOfItsSteps)
{
    render (blockSize);
    while (processor.compensationRamp.isRunning())
        render (blockSize);

    // 960 steps at 48 kHz, four per sample.
    set ("VOX II", processor.params.voxII->value.load() < 0.5f ? 1.0f : 0.0f);
    // 239 samples take 956 of the 960 steps, so the glide is still running. The one further sample
    // takes the last four.
    render (239);
    EXPECT_TRUE (processor.compensationRamp.isRunning());
    render (1);
    EXPECT_FALSE (processor.compensationRamp.isRunning());
}

TEST_F (SignalPath, LoadingSagFollowsKeysAndFootagesDownToItsFloor)
{
    // Each key takes 0.035 and each footage 0.09 off the level; a chord that would take it to zero
    // or below holds at the floor instead, 0.0125, below every level the sag reaches above zero.
    struct Case
    {
        int keys;
        int footages;
        float settled;
    };
    // The cases sit on both sides of the floor. With 20 keys and 3 footages, 0.70 + 0.27 leaves
    // 0.03. One key more gives 0.735 + 0.27 = 1.005, past zero, so the floor holds. The lowest sum
    // above the floor here is 23 keys and 2 footages, 0.805 + 0.18, leaving 0.015.
    for (const auto& c : { Case { 0, 0, 1.0f },
                           Case { 10, 3, 0.38f },
                           Case { 20, 3, 0.03f },
                           Case { 21, 3, 0.0125f },
                           Case { 40, 3, 0.0125f },
                           Case { 23, 2, 0.015f },
                           Case { 24, 2, 0.0125f },
                           Case { 25, 1, 0.035f },
                           Case { 28, 0, 0.02f },
                           Case { 29, 0, 0.0125f },
                           Case { 61, 1, 0.0125f } })
    {
        const char* footages[] = { "Octave 8", "Octave 4", "Octave 2" };
        // Turns on the first footages up to the case's count and turns the rest off, so nothing
        // carries over from the case before.
        for (int i = 0; i < 3; ++i)
            set (footages[i], i < c.footages ? 1.0f : 0.0f);
        // Ends the previous case's keys in a short block before the new ones are pressed.
        // Otherwise they would add to the count.
        processor.allNotesOffRequested = true;
        render (16);
        for (int key = 0; key < c.keys; ++key)
            render (16, { juce::MidiMessage::noteOn (1, 30 + key, 1.0f) });
        // Gives the ramp time to arrive, since the level glides to its new value instead of
        // jumping there.
        renderLong (20);

        EXPECT_NEAR (processor.loadingRamp.current, c.settled, 1e-6f) << c.keys << " keys, " << c.footages << " footages";
    }
}

// A key pressed while the click level is zero must stay silent even if the level is raised while
// it is held. The click belongs to the press, and the next press has one.
TEST_F (SignalPath, NoKeyClickWhileItsLevelIsZeroEvenWhenRaisedDuringTheNote)
{
    // No footage and no leakage: the tone is silent and only a click could sound.
    for (const char* name : { "Octave 8", "Octave 4", "Octave 2", "Leakage" })
        set (name, 0.0f);
    // Lets the footages and the leakage fade out first. The checks that follow ask for exact
    // zeros, which a remaining tail would break.
    renderLong (10);

    for (const float sample : renderLong (4, { juce::MidiMessage::noteOn (1, 60, 1.0f) }))
        ASSERT_EQ (sample, 0.0f);
    set ("Key Click", 1.0f);
    for (const float sample : renderLong (4))
        ASSERT_EQ (sample, 0.0f);

    // A new note clicks.
    float loudest = 0.0f;
    // Key 60 is still held and silent, so whatever sounds here comes from pressing 62.
    for (const float sample : renderLong (4, { juce::MidiMessage::noteOn (1, 62, 1.0f) }))
        loudest = std::max (loudest, std::abs (sample));
    EXPECT_GT (loudest, 1e-3f);
}

// The parameter works the other way round from its name: 0 silences the organ and 1 lets it play.
// Going silent must also end the held notes, since key 67 gets no release at all and still may not
// sound on afterwards.
TEST_F (SignalPath, BypassOffIsExactSilenceAndNothingSoundsOnWhenItReturns)
{
    set ("Key Click", 0.5f);
    renderLong (20, { juce::MidiMessage::noteOn (1, 48, 1.0f), juce::MidiMessage::noteOn (1, 67, 1.0f) });

    set ("Bypass", 0.0f);
    // One buffer serves all ten blocks and is not cleared in between, so the silence has to be
    // written by the processor.
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int block = 0; block < 10; ++block)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOff (1, 48), 0); // dropped while bypassed
        processor.processBlock (buffer, midi);
        ASSERT_EQ (buffer.getMagnitude (0, 0, blockSize), 0.0f);
        ASSERT_EQ (buffer.getMagnitude (1, 0, blockSize), 0.0f);
    }

    set ("Bypass", 1.0f);
    for (const float sample : renderLong (40))
        ASSERT_EQ (sample, 0.0f);
}

// Turns on as many paths as it can and then counts allocations over twenty blocks. An allocation
// on the audio thread can take an unbounded time and cause a dropout.
TEST_F (SignalPath, RenderAllocatesNothing)
{
    processor.keyRangeOriginal = true;
    set ("Key Click", 0.7f);
    set ("Vibrato", 1.0f);
    set ("Oscillators Drift Amount", 0.5f);
    processor.keyboardState.noteOn (1, 50, 1.0f);
    // Both endings are left pending, so the first counted block has to serve them.
    processor.allNotesOffRequested = true;
    processor.endEveryNote();
    const int volume = processor.getParameters().indexOf (&testsupport::parameterNamed (processor, "Volume"));
    // Controller 20 is the first controller in the buffer, so it is learned inside the counted
    // block and the binding is part of what is measured.
    processor.midiLearn.learnTarget = volume;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // 65 notes, from 30 to 94, each at the sample equal to its number. With the key range on, 50
    // of them pass and 15 are dropped, so both ways are taken.
    for (int note = 30; note < 95; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), note % blockSize);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 90), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 4);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 5);
    // Too long for the storage inside a juce::MidiMessage, so copying it into one would allocate
    // and be counted.
    std::vector<juce::uint8> longSysEx (200, 0x11);
    midi.addEvent (juce::MidiMessage::createSysExMessage (longSysEx.data(), static_cast<int> (longSysEx.size())), 6);

    // The blocks' MIDI is built before counting: copying a MidiBuffer allocates in the test itself.
    std::vector<juce::MidiBuffer> blocksMidi (20);
    blocksMidi[0] = midi;
    // Room is reserved ahead because the processor may add events to the buffer it is given, such
    // as the on-screen keyboard's. A buffer that had to grow would count as an allocation.
    for (auto& blockMidi : blocksMidi)
        blockMidi.ensureSize (4096);

    // Created after all preparation, so that the counter sees the processBlock calls and not the
    // test's own vectors and buffers.
    const testsupport::ScopedAllocationCounter allocations;
    for (auto& blockMidi : blocksMidi)
        processor.processBlock (buffer, blockMidi);
    EXPECT_EQ (allocations.count(), 0);
}

/** Amplitudes of the first harmonics of f in a signal, by projection on whole periods. */
std::vector<double> harmonicAmplitudes (const std::vector<float>& signal, double f, double sampleRate, int numHarmonics)
{
    // 110 periods of 220 Hz are half a second: 22050 samples at 44.1 kHz, 24000 at 48 kHz. Over
    // whole periods the other harmonics cancel in the sum and do not leak into the one being
    // measured.
    const auto periodSamples = static_cast<size_t> (std::round (sampleRate / f * 110.0));
    std::vector<double> amplitudes;
    // Measures the end of the signal, after the note's onset. The signal must be at least as long
    // as the window, as the subtraction is unsigned and would wrap.
    const size_t start = signal.size() - periodSamples;
    for (int k = 1; k <= numHarmonics; ++k)
    {
        std::complex<double> sum;
        for (size_t n = 0; n < periodSamples; ++n)
            sum += static_cast<double> (signal[start + n]) * std::polar (1.0, -2.0 * M_PI * k * f * static_cast<double> (n) / sampleRate);
        // A sine of amplitude 1 sums to half the number of samples, so this factor brings the
        // result back to 1. Element 0 is the first harmonic.
        amplitudes.push_back (2.0 * std::abs (sum) / static_cast<double> (periodSamples));
    }
    return amplitudes;
}

TEST (SignalPathRates, OrganSoundsTheSameAtEveryRate)
{
    // All five buses and footages on: the bus filters shape the harmonics of A3 (220 Hz).
    auto spectrumAt = [] (double sampleRate) {
        // A new organ for each rate, so no filter or oscillator state carries over from one
        // measurement to the next.
        testsupport::ProcessorFixture fixture;
        auto& processor = *fixture.processor;
        for (const char* name : { "VOX I", "VOX II", "VOX III", "VOX IV", "VOX V", "Octave 8", "Octave 4", "Octave 2" })
            testsupport::parameterNamed (processor, name).setValue (1.0f);
        testsupport::parameterNamed (processor, "Key Click").setValue (0.0f);
        testsupport::parameterNamed (processor, "Oscillators Drift Amount").setValue (0.0f);
        processor.prepareToPlay (sampleRate, 512);

        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, 512);
        // About one second, rounded down to whole blocks: 86 blocks, or 44032 samples, at 44.1
        // kHz. That is twice the window measured at the end.
        for (int block = 0; block < static_cast<int> (sampleRate) / 512; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 57, 1.0f), 0);
            processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        return harmonicAmplitudes (out, 220.0, sampleRate, 16);
    };

    // The other rates are compared with this one. The highest harmonic measured, the sixteenth, is
    // at 3520 Hz, well below half of any rate used.
    const auto reference = spectrumAt (44100.0);
    for (const double sampleRate : { 48000.0, 88200.0, 96000.0 })
    {
        const auto spectrum = spectrumAt (sampleRate);
        for (size_t k = 0; k < reference.size(); ++k)
        {
            // Harmonics more than 40 dB below the first are left out: a ratio of two tiny
            // amplitudes would turn small numerical differences into many decibels.
            if (reference[k] > 0.01 * reference[0])
            {
                // Half a decibel allows a ratio of about 1.06 either way.
                EXPECT_NEAR (20.0 * std::log10 (spectrum[k] / reference[k]), 0.0, 0.5) << sampleRate << " Hz rate, harmonic " << k + 1;
            }
        }
    }
}

TEST (SignalPathBusFilters, FilteringTheBusesSideBySideSoundsAsEachFilterRunAlone)
{
    // Two organs with every bus, footage and the vibrato on. In the second, every voice-path filter
    // starts a glide to the cut-off it already has: its coefficients stay as they are, but while
    // it glides the render runs each filter on its own, block by block, as a filter that moves must
    // be run. Both organs must give the same samples, bit for bit, with the switches moving too.
    constexpr int blockSize = 128;
    testsupport::ProcessorFixture fixture;
    auto second = fixture.makeProcessor();
    CantifloraProcessor* organs[] = { fixture.processor.get(), second.get() };
    for (auto* organ : organs)
    {
        for (const char* name : { "VOX I", "VOX II", "VOX III", "VOX IV", "VOX V", "Octave 8", "Octave 4", "Octave 2", "Vibrato" })
            testsupport::parameterNamed (*organ, name).setValue (1.0f);
        testsupport::parameterNamed (*organ, "Key Click").setValue (0.0f);
        testsupport::parameterNamed (*organ, "Oscillators Drift Amount").setValue (0.0f);
        organ->prepareToPlay (48000.0, blockSize);
    }

    // Each block adds its channel 0 and then its channel 1, so one comparison covers both
    // channels.
    std::vector<float> outputs[2];
    // Gives both organs the same messages at the same sample, block by block, so that any
    // difference comes from how the filters are run.
    auto renderBoth = [&] (int numBlocks, const std::vector<juce::MidiMessage>& messages) {
        for (int block = 0; block < numBlocks; ++block)
            for (size_t k = 0; k < 2; ++k)
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                if (block == 0)
                    for (const auto& message : messages)
                        midi.addEvent (message, 0);
                organs[k]->processBlock (buffer, midi);
                for (int channel = 0; channel < 2; ++channel)
                    outputs[k].insert (outputs[k].end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + blockSize);
            }
    };

    std::vector<juce::MidiMessage> chord;
    for (const int key : { 48, 55, 60, 64, 67, 72, 79, 84 })
        chord.push_back (juce::MidiMessage::noteOn (1, key, 1.0f));
    // Neither organ's filters have been touched yet, so these blocks check that the two start out
    // equal.
    renderBoth (8, chord);

    for (const size_t index : { 0u, 1u, 2u, 3u, 4u, 5u, 7u })
    {
        auto& filter = second->busFilters[index];
        const float cutoff = filter.getCutoffTarget();
        // Asking for another cut-off starts the glide, and asking for the old one before anything
        // is rendered makes it lead back to where it stands. From 1000 Hz the target would go to
        // 1500 and back to 1000 with the filter still at 1000.
        filter.setCutoff (cutoff * 1.5f);
        filter.setCutoff (cutoff);
        ASSERT_TRUE (filter.isGliding());
    }
    renderBoth (2, { juce::MidiMessage::noteOff (1, 60) });
    // Shows that the two organs really took different ways through the render. If both or neither
    // were gliding, equal samples would prove nothing.
    EXPECT_TRUE (second->busFilters[0].isGliding());
    EXPECT_FALSE (fixture.processor->busFilters[0].isGliding());

    // Switched while the second organ's filters are still gliding, so a bus going quiet is
    // compared across both ways too.
    for (auto* organ : organs)
        testsupport::parameterNamed (*organ, "VOX II").setValue (0.0f);
    renderBoth (6, { juce::MidiMessage::noteOn (1, 62, 1.0f) });
    // The glide ended within these blocks, so the change back to filtering side by side is also
    // part of the comparison.
    EXPECT_FALSE (second->busFilters[0].isGliding());

    ASSERT_EQ (outputs[0].size(), outputs[1].size());
    float loudest = 0.0f;
    for (size_t n = 0; n < outputs[0].size(); ++n)
    {
        // Exact equality, with no tolerance. The index leads to the place: 256 values per block,
        // the first 128 of them from channel 0.
        ASSERT_EQ (outputs[0][n], outputs[1][n]) << "sample " << n;
        loudest = std::max (loudest, std::abs (outputs[0][n]));
    }
    EXPECT_GT (loudest, 0.01f); // the organ sounds
}
} // namespace
