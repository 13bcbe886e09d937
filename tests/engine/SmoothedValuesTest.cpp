/*
 * Checks linear per-channel ramps by stepping, skipping or applying them as gain, and comparing
 * with values worked out from the ramp length. reset fixes the channel count and length,
 * setTargetValue starts a ramp, and getNextValue moves it one step. Channel index -1 asks whether
 * any channel is still moving. Gain is applied to raw samples, buffers and audio blocks.
 */
#include "engine/SmoothedValues.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using torvel::SmoothedValues;

// With no reset there is no ramp length, so the target becomes the current value without a glide.
TEST (SmoothedValues, TargetBeforeAnyResetIsTakenAtOnce)
{
    SmoothedValues<float> ramp;
    ramp.setTargetValue (0, 0.75f);
    EXPECT_FALSE (ramp.isSmoothing (0));
    EXPECT_EQ (ramp.getCurrentValue (0), 0.75f);
    EXPECT_EQ (ramp.getNextValue (0), 0.75f);
}

TEST (SmoothedValues, FiftyMillisecondRampReachesTargetOnItsLastSample)
{
    SmoothedValues<float> ramp;
    ramp.reset (1, 44100.0, 0.05);
    ASSERT_EQ (ramp.getRampLengthSamples(), 2205);

    ramp.setTargetValue (0, 1.0f);
    float value = 0.0f;
    for (int i = 1; i <= 2205; ++i)
    {
        value = ramp.getNextValue (0);
        // A linear ramp from 0 has covered 1000 / 2205 = 0.4535 of the way after 1000 steps.
        if (i == 1000)
        {
            EXPECT_NEAR (value, 1000.0f / 2205.0f, 1e-5f);
        }
        if (i < 2205)
        {
            EXPECT_TRUE (ramp.isSmoothing (0));
        }
    }
    // The last step may carry the rounding of 2205 additions, hence the tolerance; the call after
    // it returns the exact target.
    EXPECT_NEAR (value, 1.0f, 1e-4f);
    EXPECT_FALSE (ramp.isSmoothing (0));
    EXPECT_EQ (ramp.getNextValue (0), 1.0f);
}

TEST (SmoothedValues, RepeatingTheTargetDoesNotRestartTheRamp)
{
    SmoothedValues<double> ramp;
    ramp.reset (1, 1000.0, 0.01); // 10 samples
    ramp.setTargetValue (0, 1.0);
    for (int i = 0; i < 4; ++i)
        ramp.getNextValue (0);

    // Four steps are done and five follow, so the next call is the tenth and lands on 1. A restart
    // from 0.4 would have reached only 0.4 + 6 * 0.06 = 0.76 by then.
    ramp.setTargetValue (0, 1.0);
    for (int i = 0; i < 5; ++i)
        ramp.getNextValue (0);
    EXPECT_NEAR (ramp.getNextValue (0), 1.0, 1e-12);
    EXPECT_FALSE (ramp.isSmoothing (0));
}

TEST (SmoothedValues, NewChannelCountCopiesFirstTargetAndSettles)
{
    SmoothedValues<float> ramp;
    ramp.reset (1, 44100.0, 0.05);
    ramp.setTargetValue (0, 0.3f);
    ASSERT_TRUE (ramp.isSmoothing (-1));

    // The reset comes in mid-ramp: the channels settle on the first channel's target of 0.3, not
    // on the value reached so far.
    ramp.reset (3, 44100.0, 0.05);
    EXPECT_EQ (ramp.getNumChannels(), 3);
    EXPECT_FALSE (ramp.isSmoothing (-1));
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ (ramp.getTargetValue (c), 0.3f);
        EXPECT_EQ (ramp.getCurrentValue (c), 0.3f);
    }
}

TEST (SmoothedValues, ChannelsRampIndependently)
{
    SmoothedValues<float> ramp;
    ramp.reset (2, 100.0, 0.1); // 10 samples
    ramp.setTargetValue (1, 2.0f);
    EXPECT_FALSE (ramp.isSmoothing (0));
    EXPECT_TRUE (ramp.isSmoothing (1));
    EXPECT_TRUE (ramp.isSmoothing (-1));
    EXPECT_EQ (ramp.getNextValue (0), 0.0f);
    // The way from 0 to 2 in 10 steps makes 0.2 a step; reading channel 0 before it has no effect
    // on this ramp.
    EXPECT_NEAR (ramp.getNextValue (1), 0.2f, 1e-6f);
}

TEST (SmoothedValues, SkipMatchesStepwiseAdvanceAndLandsOnTarget)
{
    struct Case
    {
        int skipSamples;
        float expected;
    };
    const std::vector<Case> cases { { 0, 0.0f }, { 3, 0.3f }, { 9, 0.9f }, { 10, 1.0f }, { 500, 1.0f } };

    for (const auto& c : cases)
    {
        SmoothedValues<float> ramp;
        ramp.reset (1, 100.0, 0.1);
        ramp.setTargetValue (0, 1.0f);
        // skip returns the value after the given steps: 3 steps of 0.1 give 0.3, 0 steps leave the
        // start value, and 500 stop at the target.
        EXPECT_NEAR (ramp.skip (c.skipSamples, 0), c.expected, 1e-6f) << c.skipSamples;
        if (c.skipSamples >= 10)
        {
            EXPECT_EQ (ramp.getCurrentValue (0), 1.0f);
            EXPECT_FALSE (ramp.isSmoothing (0));
        }
    }
}

TEST (SmoothedValues, SettledGainMultipliesOrDivides)
{
    for (bool inverse : { false, true })
    {
        SmoothedValues<float> ramp;
        ramp.setTargetValue (0, 4.0f);
        ramp.setInverse (inverse);
        std::vector<float> samples { 1.0f, -2.0f, 8.0f };
        ramp.applyGain (samples.data(), 3, 0);
        // Inverse mode divides by the gain, so a value of 4 scales by 0.25.
        const float g = inverse ? 0.25f : 4.0f;
        EXPECT_FLOAT_EQ (samples[0], 1.0f * g);
        EXPECT_FLOAT_EQ (samples[1], -2.0f * g);
        EXPECT_FLOAT_EQ (samples[2], 8.0f * g);
    }
}

TEST (SmoothedValues, MovingSingleRampScalesEveryAudioChannelAlike)
{
    SmoothedValues<float> ramp;
    ramp.reset (1, 4.0, 1.0); // 4 samples
    ramp.setTargetValue (0, 1.0f);

    juce::AudioBuffer<float> buffer (2, 4);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            buffer.setSample (ch, i, 1.0f);

    // One ramp serves two audio channels, so both must get 0.25, 0.5, 0.75 and 1. Advancing the
    // ramp separately for the second channel would give it a constant 1.
    ramp.applyGain (buffer, 4);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (buffer.getSample (ch, i), 0.25f * static_cast<float> (i + 1), 1e-6f);
}

TEST (SmoothedValues, SettledZeroGainClearsAndPerChannelRampsApplyToTheirChannels)
{
    SmoothedValues<float> single;
    single.setTargetValue (0, 0.0f);
    juce::AudioBuffer<float> buffer (2, 3);
    // Zeroes the samples first, because the buffer's constructor leaves them uninitialised.
    buffer.applyGain (0.0f);
    // NaN times zero is still NaN, so the zero expected below requires the block to be cleared,
    // not multiplied.
    buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 2, 5.0f);
    single.applyGain (juce::dsp::AudioBlock<float> (buffer));
    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 2), 0.0f);

    SmoothedValues<float> perChannel;
    perChannel.reset (2, 44100.0, 0.05);
    // Setting current value and target together avoids a ramp, so the gains 2 and 3 apply from the
    // first sample.
    perChannel.setCurrentAndTargetValue (0, 2.0f);
    perChannel.setCurrentAndTargetValue (1, 3.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3; ++i)
            buffer.setSample (ch, i, 1.0f);
    perChannel.applyGain (juce::dsp::AudioBlock<float> (buffer));
    EXPECT_EQ (buffer.getSample (0, 1), 2.0f);
    EXPECT_EQ (buffer.getSample (1, 1), 3.0f);
}
} // namespace
