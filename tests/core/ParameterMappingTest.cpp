// The parameters as the voice receives them: the tone generators' settings, the compensation and
// key-click levels and the bypass flag after a recompute.
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"
#include "engine/CantifloraClick.h"

#include <gtest/gtest.h>

namespace
{
using Organ = torvel::DividerOrgan;

// The fixture member owns the processor and the reference points into it, so fixture must be
// declared first.
class ParameterMapping : public testing::Test
{
protected:
    // Takes the 0..1 setting, not the plain value. The tone generators see it only after a
    // recompute, either by updateDspFromParameters or within processBlock.
    void set (const char* name, float normalised) { testsupport::parameterNamed (processor, name).setValue (normalised); }

    testsupport::ProcessorFixture fixture;
    CantifloraProcessor& processor = *fixture.processor;
};

TEST_F (ParameterMapping, EnvelopeTimesGrowWithTheSquareOfTheirSetting)
{
    struct Case
    {
        float normalised;
        float expectedMs;
    };
    // The time is 5000 ms times the square of the setting: 0.1 gives 50 and 0.5 gives 1250. At
    // 0.0006 the square would give 0.0018 ms, so the expected 1 ms is the lower limit at work.
    for (const auto& c : { Case { 0.0006f, 1.0f }, Case { 0.1f, 50.0f }, Case { 0.5f, 1250.0f }, Case { 1.0f, 5000.0f } })
    {
        set ("Attack", c.normalised);
        set ("Release", c.normalised);
        processor.updateDspFromParameters();
        // The tolerance is a thousandth of the expected time, as the times span 1 to 5000 ms.
        EXPECT_NEAR (processor.toneGenerator.getParameterValue (Organ::attackMs), c.expectedMs, 1e-3f * c.expectedMs) << c.normalised;
        EXPECT_NEAR (processor.toneGenerator.getParameterValue (Organ::releaseMs), c.expectedMs, 1e-3f * c.expectedMs) << c.normalised;
    }
}

TEST_F (ParameterMapping, MasterTuneSpansFourHundredTwentyToFourHundredSixty)
{
    // The pitch is 420 + 40 times the setting, which puts 440 Hz in the middle.
    for (const auto& [normalised, hz] : { std::pair { 0.0f, 420.0f }, std::pair { 0.5f, 440.0f }, std::pair { 1.0f, 460.0f } })
    {
        set ("Master Tune", normalised);
        processor.updateDspFromParameters();
        EXPECT_FLOAT_EQ (processor.toneGenerator.getParameterValue (Organ::masterHz), hz);
        // Relies on voxIIIOriginal being on as the fixture leaves it: with the option off this
        // generator keeps its old tuning, as a later test shows.
        EXPECT_FLOAT_EQ (processor.voxIIIToneGenerator.getParameterValue (Organ::masterHz), hz);
    }
}

TEST_F (ParameterMapping, KeyTuningDetunesTheGeneratorOfItsPitchClassOnly)
{
    // Sets every key to the centre first, which is no detune, so the one key changed next is the
    // only difference.
    for (auto* tuning : processor.params.keyTuning)
        tuning->setValue (0.5f);
    // The distance from the centre counts 200 cents per unit: (0.75 - 0.5) * 200 = 50 cents. Key
    // tunings and generators are numbered differently, as key 9 lands on generator 10.
    processor.params.keyTuning[9]->setValue (0.75f); // A
    processor.updateDspFromParameters();

    const auto& core = processor.toneGenerator.getCore();
    for (int generator = 0; generator < Organ::numGenerators; ++generator)
    {
        const float expected = generator == 10 ? 50.0f : 0.0f; // generator 10 gives every A
        EXPECT_NEAR (core.getDetune (generator), expected, 1e-4f) << generator;
        // The base detune is the key tuning alone, and getDetune is what sounds, drift included.
        // Without drift the two must agree.
        EXPECT_NEAR (core.getBaseDetune (generator), expected, 1e-4f) << generator;
    }
}

TEST_F (ParameterMapping, BiasSetsTheLevelsOfAFootageAndItsOctaves)
{
    struct Case
    {
        float bias;
        float own, first, second;
    };
    // The first and third levels are straight lines, 0.6 + 0.2 * bias and 0.06 + 0.2 * bias. The
    // middle one bends at 0.5: it rises from 0.16 to 0.26 in the lower half and from 0.26 to 0.7
    // in the upper, so a bias of 0.75 gives 0.48. The row at 0.75 is there to catch a single
    // straight line.
    for (const auto& c : { Case { 1.0f, 0.8f, 0.7f, 0.26f }, Case { 0.0f, 0.6f, 0.16f, 0.06f }, Case { 0.5f, 0.7f, 0.26f, 0.16f }, Case { 0.75f, 0.75f, 0.48f, 0.21f } })
    {
        set ("Bias", c.bias);
        processor.updateDspFromParameters();
        EXPECT_NEAR (processor.toneGenerator.getBiasLevel (0), c.own, 1e-6f) << c.bias;
        EXPECT_NEAR (processor.toneGenerator.getBiasLevel (1), c.first, 1e-6f) << c.bias;
        EXPECT_NEAR (processor.toneGenerator.getBiasLevel (2), c.second, 1e-6f) << c.bias;
    }
}

TEST_F (ParameterMapping, SlowestDriftRateKeepsEveryDriftLfoAboveItsFloor)
{
    set ("Oscillators Drift Rate", 0.0f); // 0.001 Hz
    processor.updateDspFromParameters();
    // One entry per drift LFO, indexed by k below, so it has to grow with numDriftLfos. The third
    // LFO runs a fixed 0.001642 Hz above the shared rate.
    const double expected[] = { 0.001, 0.001, 0.001 + 0.001642, 0.001 };
    for (int k = 0; k < CantifloraToneGenerator::numDriftLfos; ++k)
        EXPECT_NEAR (processor.toneGenerator.getDriftLfo (k).getRate(), expected[k], 1e-7) << k;
}

TEST_F (ParameterMapping, DriftBackToZeroRestoresTheKeyTunings)
{
    processor.prepareToPlay (48000.0, 256);
    // (0.6 - 0.5) * 200 = 20 cents. A value other than zero lets the end of the test tell a
    // restored tuning from a cleared one.
    for (auto* tuning : processor.params.keyTuning)
        tuning->setValue (0.6f); // +20 cents
    set ("Oscillators Drift Amount", 1.0f);
    set ("Oscillators Drift Rate", 1.0f);
    processor.updateDspFromParameters();
    EXPECT_TRUE (processor.toneGenerator.isDriftOn());

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // 400 blocks of 256 samples are about 2.1 seconds at 48 kHz, time for the drift to move the
    // detune away from its base.
    for (int block = 0; block < 400; ++block)
        processor.processBlock (buffer, midi);
    const auto& core = processor.toneGenerator.getCore();
    EXPECT_NE (core.getDetune (3), core.getBaseDetune (3)) << "drifting";

    set ("Oscillators Drift Amount", 0.0f);
    // No explicit recompute here: the block itself must notice the changed parameter, turn the
    // drift off and put the tunings back.
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.toneGenerator.isDriftOn());
    for (int generator = 0; generator < Organ::numGenerators; ++generator)
        EXPECT_NEAR (core.getDetune (generator), 20.0f, 1e-4f) << generator;
}

TEST_F (ParameterMapping, CompensationCountsVoxIIIOnlyWithoutItsOwnGenerator)
{
    // Each footage that counts takes 0.125 off a full level of 1. With these four at zero, VOX III
    // is the only one that can count.
    for (const char* name : { "VOX I", "VOX II", "VOX IV", "VOX V" })
        set (name, 0.0f);
    set ("VOX III", 1.0f);

    processor.voxIIIOriginal = true;
    // The option gives VOX III its own generator, so nothing counts and the target stays at 1.
    // With the option off it counts, and 1 - 0.125 = 0.875.
    processor.updateDspFromParameters();
    EXPECT_FLOAT_EQ (processor.compensationRamp.target, 1.0f);

    processor.voxIIIOriginal = false;
    processor.updateDspFromParameters();
    EXPECT_FLOAT_EQ (processor.compensationRamp.target, 0.875f);

    for (const char* name : { "VOX I", "VOX II", "VOX IV", "VOX V" })
        set (name, 1.0f);
    // All five count now: 1 - 5 * 0.125 = 0.375. With the option back on, four are left and the
    // target is 0.5.
    processor.updateDspFromParameters();
    EXPECT_FLOAT_EQ (processor.compensationRamp.target, 0.375f);
    processor.voxIIIOriginal = true;
    processor.updateDspFromParameters();
    EXPECT_FLOAT_EQ (processor.compensationRamp.target, 0.5f);
}

TEST_F (ParameterMapping, KeyClickLevelReachesEveryVoice)
{
    set ("Key Click", 0.5f);
    processor.updateDspFromParameters();
    // Goes through every voice, since the synth may hand the next note to any of them and one left
    // out would click at an old level.
    for (int i = 0; i < processor.clickSynth.getNumVoices(); ++i)
        EXPECT_FLOAT_EQ (dynamic_cast<torvel::CantifloraClick*> (processor.clickSynth.getVoice (i))->getLevelTarget(), 0.2375f);
}

TEST_F (ParameterMapping, RecomputeWithUnchangedParametersStartsNoRamp)
{
    processor.prepareToPlay (48000.0, 256);
    processor.updateDspFromParameters();
    // Uses up any glide the first recompute began. Without this, isRunning could be true below for
    // a reason that has nothing to do with the second recompute.
    for (int i = 0; i < 10000; ++i)
        processor.compensationRamp.getNextValue();
    const float footageTarget = processor.toneGenerator.getFootageTarget (0);

    processor.updateDspFromParameters();
    // Setting a target again to the value it already has must not start a glide, or each recompute
    // would set the ramps going.
    EXPECT_FALSE (processor.compensationRamp.isRunning());
    EXPECT_EQ (processor.toneGenerator.getFootageTarget (0), footageTarget);
}

TEST_F (ParameterMapping, VoxIIIGeneratorFollowsOnlyWhileItsOptionIsOn)
{
    processor.voxIIIOriginal = false;
    set ("Master Tune", 1.0f);
    processor.updateDspFromParameters();
    EXPECT_FLOAT_EQ (processor.toneGenerator.getParameterValue (Organ::masterHz), 460.0f);
    EXPECT_FLOAT_EQ (processor.voxIIIToneGenerator.getParameterValue (Organ::masterHz), 440.0f);

    // Master Tune is not touched again, so the recompute has to pass on the current settings once
    // the option is on, not just those that changed since the last one.
    processor.voxIIIOriginal = true;
    processor.updateDspFromParameters();
    EXPECT_FLOAT_EQ (processor.voxIIIToneGenerator.getParameterValue (Organ::masterHz), 460.0f);
}

TEST_F (ParameterMapping, BypassOffStopsTheNotesThatSound)
{
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    processor.processBlock (buffer, midi);
    // Without a key down at this point, the zeros checked at the end would prove nothing.
    ASSERT_EQ (processor.toneGenerator.getCore().getKeysDown(), 1);

    // The parameter is the reverse of the flag: a setting of 0 makes bypassed true.
    set ("Bypass", 0.0f);
    processor.updateDspFromParameters();
    EXPECT_TRUE (processor.bypassed);
    // No block is rendered after the recompute, so the recompute itself must release the keys and
    // silence the output, with no release time to wait for.
    EXPECT_EQ (processor.toneGenerator.getCore().getKeysDown(), 0);
    EXPECT_EQ (processor.toneGenerator.getCore().getOutputLevel (72), 0.0f);
}

TEST (EchoMapping, RateSelectsANoteWithSyncAndSecondsWithout)
{
    testsupport::ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi); // no play head: the echo runs at 120 beats per minute

    struct Case
    {
        float sync;
        float rate;
        int noteIndex; // -1: not checked
        double delaySeconds;
    };
    // With sync on, the delay is a note length in beats times 60 / 120: half a beat is 0.25 s and
    // eight beats are 4 s. The rate picks the note from 21 lengths, 0 being index 0, 0.5 index 10
    // and 1 index 20. With sync off, the delay is 1 - 0.999 * rate seconds, so 0.5 gives 0.5005 s
    // and a higher rate a shorter delay.
    const Case cases[] = {
        { 1.0f, 0.5f, 10, 0.5 * 60.0 / 120.0 }, // an eighth note
        { 1.0f, 0.0f, 0, 8.0 * 60.0 / 120.0 },  // two bars
        { 1.0f, 1.0f, 20, 0.0416 * 60.0 / 120.0 },
        { 0.0f, 0.0f, -1, 1.0 },
        { 0.0f, 0.5f, -1, 1.0 - 0.999 * 0.5 },
        { 0.0f, 1.0f, -1, 0.001 },
    };
    // The rows share one processor, so the last three also check that the echo leaves the synced
    // time once sync is off.
    for (const auto& c : cases)
    {
        testsupport::parameterNamed (processor, "Echo Sync").setValue (c.sync);
        testsupport::parameterNamed (processor, "Echo Rate").setValue (c.rate);
        processor.updateDspFromParameters();
        if (c.noteIndex >= 0)
        {
            EXPECT_EQ (processor.echo.getNoteIndex(), c.noteIndex) << c.rate;
        }
        EXPECT_NEAR (processor.echo.getDelayTimeSeconds(), c.delaySeconds, 1.0e-5) << c.sync << " " << c.rate;
    }
}
} // namespace
