/*
 * Runs the phaser in place on stereo blocks and compares the result with a second phaser, with the
 * dry input or with fixed limits. The mix and enable ramps belong to the caller and are handed to
 * process with the audio, while the phaser keeps the sweep and the filter states between calls.
 * Tests that compare two phasers therefore give both the same settings and the same run of active
 * samples. The sweep test reads the coefficient after each sample instead of judging the sound.
 */
#include "engine/Phaser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Current value and target are equal, so the ramp stays constant however many samples are taken
// from it.
torvel::LinearRamp restingAt (float value)
{
    torvel::LinearRamp ramp;
    ramp.setCurrentAndTarget (value);
    return ramp;
}

// Left carries two tones and right a different one with a phase offset, so swapped or merged
// channels would show in a comparison. Copying the struct copies both vectors, which lets a test
// keep the dry input while process overwrites its copy.
struct StereoSignal
{
    explicit StereoSignal (int length, double sampleRate = 48000.0)
        : left (static_cast<size_t> (length))
        , right (static_cast<size_t> (length))
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            const double t = static_cast<double> (i) / sampleRate;
            left[i] = static_cast<float> (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t) + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 3100.0 * t));
            right[i] = static_cast<float> (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 660.0 * t + 1.0));
        }
    }

    std::vector<float> left, right;
};

void setUpPhaser (torvel::Phaser& phaser, double sampleRate, float rateHz, float feedback)
{
    phaser.prepare (sampleRate);
    phaser.setRate (rateHz);
    phaser.setFeedback (feedback);
}

float mixDryGain (float m)
{
    return m <= 0.5f ? 1.0f : 1.8f * (1.0f - m);
}
// Mirror image of the dry gain: m = 0.25 gives 0.45, and from 0.5 upwards the wet signal is at
// full level. At exactly 0.5 both gains are 1.
float mixWetGain (float m)
{
    return m >= 0.5f ? 1.0f : 1.8f * m;
}

class PhaserMixTest : public testing::TestWithParam<float>
{
};
} // namespace

TEST_P (PhaserMixTest, MixesDryAndAllPassOutputByTheMixLaw)
{
    const float mixValue = GetParam();
    // wetOnly runs at mix 1, where the dry gain is 0 and the wet gain 1, so its output is the bare
    // wet signal. Equal settings keep its sweep and states in step with stage.
    torvel::Phaser stage, wetOnly;
    setUpPhaser (stage, 48000.0, 1.3f, 0.6f);
    setUpPhaser (wetOnly, 48000.0, 1.3f, 0.6f);

    const StereoSignal input (9000);
    auto left = input.left, right = input.right;
    auto wetLeft = input.left, wetRight = input.right;

    auto mix = restingAt (mixValue);
    auto enable = restingAt (1.0f);
    auto fullMix = restingAt (1.0f);
    auto fullEnable = restingAt (1.0f);
    // stage gets its 9000 samples in two calls and wetOnly in one, so the comparison also needs
    // the state to carry over between blocks.
    stage.process (left.data(), right.data(), 4000, mix, enable);
    wetOnly.process (wetLeft.data(), wetRight.data(), 9000, fullMix, fullEnable);
    // Then "Phaser Enable" switches off: a 10 ms crossfade back to the dry signal.
    enable.reset (48000.0, 0.01);
    // The ramp length has to be set before the target, since the new target starts the fade. At 48
    // kHz, 10 ms is about 480 samples, so the remaining 5000 cover the fade and the dry signal
    // after it.
    enable.setTarget (0.0f);
    // Copied before process runs, so that it starts from the same ramp position as the fade inside
    // the phaser.
    auto expectedEnable = enable;
    stage.process (left.data() + 4000, right.data() + 4000, 5000, mix, enable);

    for (size_t i = 0; i < left.size(); ++i)
    {
        // One ramp step is taken for each sample from 4000 on; both channels of a sample share the
        // same v.
        const float v = i < 4000 ? 1.0f : expectedEnable.getNextValue();
        const float expectedLeft = (mixWetGain (mixValue) * wetLeft[i] + mixDryGain (mixValue) * input.left[i]) * v + input.left[i] * (1.0f - v);
        const float expectedRight = (mixWetGain (mixValue) * wetRight[i] + mixDryGain (mixValue) * input.right[i]) * v + input.right[i] * (1.0f - v);
        ASSERT_NEAR (left[i], expectedLeft, 1.0e-6f) << "sample " << i;
        ASSERT_NEAR (right[i], expectedRight, 1.0e-6f) << "sample " << i;
    }
}

// The values cover both ends, a point on each slope, and 0.5, where both gains take their
// full-level branch.
INSTANTIATE_TEST_SUITE_P (Mixes, PhaserMixTest, testing::Values (0.0f, 0.25f, 0.5f, 0.75f, 1.0f));

// Exact equality is possible because the wet gain is 1.8 * 0 = 0 and the dry gain is 1. Feedback
// of 0.99 makes the wet signal strong, so a leak would be visible.
TEST (PhaserTest, MixAtZeroIsTheDrySignalExactly)
{
    torvel::Phaser phaser;
    setUpPhaser (phaser, 44100.0, 3.0f, 0.99f);
    const StereoSignal input (5000, 44100.0);
    auto left = input.left, right = input.right;
    auto mix = restingAt (0.0f);
    auto enable = restingAt (1.0f);
    phaser.process (left.data(), right.data(), 5000, mix, enable);
    EXPECT_EQ (left, input.left);
    EXPECT_EQ (right, input.right);
}

TEST (PhaserTest, DisabledPhaserPassesTheBlockAndFreezes)
{
    torvel::Phaser interrupted, continuous;
    setUpPhaser (interrupted, 48000.0, 2.0f, -0.5f);
    setUpPhaser (continuous, 48000.0, 2.0f, -0.5f);
    auto mix = restingAt (0.7f);
    auto on = restingAt (1.0f);
    auto off = restingAt (0.0f);

    const StereoSignal input (6000);
    auto first = input;
    auto expected = input;
    interrupted.process (first.left.data(), first.right.data(), 3000, mix, on);

    // A second of blocks with the pedal off: untouched, and the phaser's LFO and states stand still.
    StereoSignal bypassed (48000);
    const auto original = bypassed;
    for (int block = 0; block < 48000 / 480; ++block)
        interrupted.process (bypassed.left.data() + block * 480, bypassed.right.data() + block * 480, 480, mix, off);
    EXPECT_EQ (bypassed.left, original.left);
    EXPECT_EQ (bypassed.right, original.right);

    // Carries on with the second half of the input after the bypassed second. The result equals
    // the unbroken 6000-sample run only if the filter states were left as they stood at sample
    // 3000.
    interrupted.process (first.left.data() + 3000, first.right.data() + 3000, 3000, mix, on);
    continuous.process (expected.left.data(), expected.right.data(), 6000, mix, on);
    EXPECT_EQ (first.left, expected.left);
    EXPECT_EQ (first.right, expected.right);
}

struct AllPassCase
{
    double sampleRate;
    double toneHz;
};

class PhaserAllPassTest : public testing::TestWithParam<AllPassCase>
{
};

TEST_P (PhaserAllPassTest, WetPathWithoutFeedbackKeepsTheLevel)
{
    // Sixteen all-pass stages change only the phase: a steady tone keeps its power while the sweep moves.
    const auto& c = GetParam();
    torvel::Phaser phaser;
    setUpPhaser (phaser, c.sampleRate, 0.5f, 0.0f);
    const int length = static_cast<int> (c.sampleRate);
    std::vector<float> left (static_cast<size_t> (length)), right (static_cast<size_t> (length));
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = static_cast<float> (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * c.toneHz * static_cast<double> (i) / c.sampleRate));

    auto mix = restingAt (1.0f);
    auto enable = restingAt (1.0f);
    const auto dry = left;
    phaser.process (left.data(), right.data(), length, mix, enable);

    double dryPower = 0.0, wetPower = 0.0;
    // The first tenth of a second is left out of both sums, so the start-up of the filter chain
    // does not disturb the power ratio.
    for (size_t i = left.size() / 10; i < left.size(); ++i)
    {
        dryPower += static_cast<double> (dry[i]) * static_cast<double> (dry[i]);
        wetPower += static_cast<double> (left[i]) * static_cast<double> (left[i]);
    }
    EXPECT_NEAR (wetPower / dryPower, 1.0, 0.02);
    // Both channels had the same input, so identical output shows that they share one sweep
    // position.
    EXPECT_EQ (left, right);
}

INSTANTIATE_TEST_SUITE_P (TonesAndRates,
                          PhaserAllPassTest,
                          testing::Values (AllPassCase { 44100.0, 110.0 },
                                           AllPassCase { 44100.0, 1000.0 },
                                           AllPassCase { 48000.0, 5000.0 },
                                           AllPassCase { 96000.0, 440.0 },
                                           AllPassCase { 96000.0, 12000.0 }));

TEST (PhaserTest, SweepSpansEightyHertzToEightKilohertz)
{
    for (const double sampleRate : { 44100.0, 96000.0, 16000.0 })
    {
        torvel::Phaser phaser;
        // At 1 Hz the two seconds below hold two full sweeps, so both turning points are reached.
        setUpPhaser (phaser, sampleRate, 1.0f, 0.0f);
        auto mix = restingAt (1.0f);
        auto enable = restingAt (1.0f);
        float lowestHz = 1.0e9f, highestHz = 0.0f;
        float left = 0.0f, right = 0.0f;
        for (int i = 0; i < static_cast<int> (2.0 * sampleRate); ++i)
        {
            // Blocks of one sample allow the coefficient to be read at each step of the sweep.
            phaser.process (&left, &right, 1, mix, enable);
            // Undo the coefficient: c = 0.666 (1 - x) / (1 + x) with x the sweep over the Nyquist frequency.
            const float c = phaser.getCoefficient() / 0.666f;
            // Solving c = (1 - x) / (1 + x) for x gives (1 - c) / (1 + c). At a 16 kHz rate, 80 Hz
            // is x = 0.01 and c = 0.98; the upper end there is 0.99 * 8000 = 7920 Hz, not 8000.
            const float hz = static_cast<float> (sampleRate) * 0.5f * (1.0f - c) / (1.0f + c);
            lowestHz = std::min (lowestHz, hz);
            highestHz = std::max (highestHz, hz);
        }
        EXPECT_NEAR (lowestHz, 80.0f, 2.0f) << sampleRate;
        // Past 0.99 of the Nyquist frequency the coefficient stops at (1 - 0.99) / (1 + 0.99).
        EXPECT_NEAR (highestHz, std::min (8000.0f, 0.99f * static_cast<float> (sampleRate) * 0.5f), 8.0f) << sampleRate;
    }
}

TEST (PhaserTest, ExtremeFeedbackStaysBounded)
{
    // The values of 5 and -5 lie far beyond the other pair and have to respect the same bound.
    for (const float feedback : { -0.99f, 0.99f, 5.0f, -5.0f })
    {
        torvel::Phaser phaser;
        setUpPhaser (phaser, 48000.0, 0.3f, feedback);
        auto mix = restingAt (1.0f);
        auto enable = restingAt (1.0f);
        std::vector<float> left (96000), right (96000);
        // The sign flips every 200 samples, a 120 Hz square wave at 48 kHz, for two seconds.
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = (i / 200) % 2 == 0 ? 2.0f : -2.0f; // a loud square
        phaser.process (left.data(), right.data(), static_cast<int> (left.size()), mix, enable);
        for (const float sample : left)
        {
            ASSERT_TRUE (std::isfinite (sample));
            // Input 2 plus fed-back tanh, low-passed: the all-pass chain can at most double the peak.
            ASSERT_LT (std::abs (sample), 12.0f) << feedback;
        }
    }
}
