/*
 * Drives the chorus one sample at a time and, after each call, reads back the delay or clock its
 * delay line was given, comparing it with an LFO recomputed here from the sample index. The sweep
 * tests use silent input, because the modulation does not depend on the signal. Settings are made
 * before prepare, apart from the one test that changes mode between samples. The last tests look
 * at the audio itself: exact silence, a bound on noise, and input handed back unchanged.
 */
#include "engine/BbdChorus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using torvel::BbdChorus;

constexpr double pi = 3.141592653589793;

// Expects a phase from 0 up to 2 pi. Both shapes start at -1, cross 0 at pi / 2 and reach +1 at
// pi; the triangle at 1.5 pi gives q = 1.5 and 3 - 3 = 0.
double lfoAt (int shape, double phase)
{
    if (shape == 0)
        return -std::cos (phase);
    const double q = phase / pi;
    return phase < pi ? 2.0 * q - 1.0 : 3.0 - 2.0 * q;
}

// With the linear delay sweep the line's delay is d1 + (d2 - d1) (0.5 t + 0.5) for the LFO value t:
// a triangle at the mode's rate in modes 0 and 1 (right side a quarter period ahead), a sine with
// both sides in step in mode 2.
TEST (BbdChorus, ModesSweepTheirStatedDelayRanges)
{
    struct Case
    {
        int mode;
        bool variant;
        double rateHz;
        int shape;
        double shortest, longest;
        // Phase lead of side 1 over side 0 in radians.
        double rightOffset;
    };
    const std::vector<Case> cases {
        { 0, true, 0.513, 1, 0.00166, 0.00535, pi / 2 },
        { 0, false, 0.4, 1, 0.00166, 0.00535, pi / 2 },
        { 1, true, 0.863, 1, 0.00166, 0.00535, pi / 2 },
        { 1, false, 0.67, 1, 0.00166, 0.00535, pi / 2 },
        { 2, true, 9.75, 0, 0.0033, 0.0037, 0.0 },
        { 2, false, 8.06, 0, 0.0033, 0.0037, 0.0 },
    };

    constexpr double sampleRate = 44100.0;
    for (const auto& c : cases)
    {
        BbdChorus chorus;
        chorus.setMode (c.mode);
        chorus.setVariant (c.variant);
        chorus.setSweepCurve (0.0f);
        chorus.prepare (256, 2, sampleRate);

        double shortest = 1.0, longest = 0.0;
        // One whole period plus two samples, so both ends of the sweep are visited: 44100 / 0.4
        // gives 110250 + 2.
        const int period = static_cast<int> (sampleRate / c.rateHz) + 2;
        for (int n = 0; n < period; ++n)
        {
            // The rate goes through float first, so the expected phase is built on the
            // single-precision value and not on the decimal literal.
            const double phase = std::fmod (n * 2.0 * pi * static_cast<double> (static_cast<float> (c.rateHz)) / sampleRate, 2.0 * pi);
            for (int side = 0; side < 2; ++side)
            {
                chorus.processSample (side, 0.0f);
                // Adding the right side's lead can pass 2 pi, so the sum is wrapped again. Without
                // that, a phase of 2.25 pi would give a triangle value of -1.5.
                const double t = lfoAt (c.shape, std::fmod (phase + (side == 1 ? c.rightOffset : 0.0), 2.0 * pi));
                const double expected = c.shortest + (c.longest - c.shortest) * (0.5 * t + 0.5);
                const double delay = chorus.getDelayLine().getDelaySeconds (side);
                ASSERT_NEAR (delay, expected, 1e-9) << "mode " << c.mode << " side " << side << " sample " << n;
                shortest = std::min (shortest, delay);
                longest = std::max (longest, delay);
            }
        }
        // Looser than the per-sample check, because no sample need fall exactly on a turning
        // point. At 0.863 Hz the delay moves about 1.4e-7 s per sample, so the nearest sample can
        // miss the peak by half of that.
        EXPECT_NEAR (shortest, c.shortest, 1e-7) << c.mode;
        EXPECT_NEAR (longest, c.longest, 1e-7) << c.mode;
    }
}

// Curve 0.5: the clock runs logarithmically between its ends, 154217 Hz (1.66 ms) and 47850 Hz
// (5.35 ms) with 512 stages, through their geometric mean half-way.
TEST (BbdChorus, LogarithmicClockSweep)
{
    BbdChorus chorus;
    chorus.setSweepCurve (0.5f);
    chorus.prepare (256, 2, 48000.0);

    const double fastest = 512.0 / (2.0 * 0.00166);
    const double slowest = 512.0 / (2.0 * 0.00535);
    EXPECT_NEAR (fastest, 154217.0, 1.0);
    EXPECT_NEAR (slowest, 47850.0, 1.0);

    double highest = 0.0, lowest = 1.0e9;
    const int period = static_cast<int> (48000.0 / static_cast<double> (0.513f)) + 2;
    for (int n = 0; n < period; ++n)
    {
        chorus.processSample (0, 0.0f);
        const double clock = chorus.getDelayLine().getClockRate();
        highest = std::max (highest, clock);
        lowest = std::min (lowest, clock);
        // A quarter period in, the triangle is at 0. The geometric mean is about 85900 Hz, while a
        // linear delay sweep would be at 3.505 ms, or about 73000 Hz, far outside the tolerance.
        if (n == period / 4)
        {
            EXPECT_NEAR (clock, std::sqrt (fastest * slowest), 20.0);
        }
    }
    EXPECT_NEAR (highest, fastest, 1.0);
    EXPECT_NEAR (lowest, slowest, 1.0);
}

TEST (BbdChorus, ModeChangeActsAtTheNextSample)
{
    BbdChorus chorus;
    chorus.setSweepCurve (0.0f);
    chorus.prepare (64, 2, 44100.0);
    for (int n = 0; n < 5000; ++n)
    {
        chorus.processSample (0, 0.0f);
        chorus.processSample (1, 0.0f);
    }
    // The sides must differ here, or their equality after the mode change would prove nothing.
    ASSERT_NE (chorus.getDelayLine().getDelaySeconds (0), chorus.getDelayLine().getDelaySeconds (1));

    chorus.setMode (2);
    chorus.processSample (0, 0.0f);
    chorus.processSample (1, 0.0f);
    const double left = chorus.getDelayLine().getDelaySeconds (0);
    EXPECT_GE (left, 0.0033 - 1e-9);
    EXPECT_LE (left, 0.0037 + 1e-9);
    EXPECT_DOUBLE_EQ (chorus.getDelayLine().getDelaySeconds (1), left); // both sides in step
}

// Blocks of 4096 samples are passed although prepare was given 512. Zeros must come out as exact
// zeros, so no stage may add an offset.
TEST (BbdChorus, SilenceStaysSilentAndSignalStaysBounded)
{
    BbdChorus chorus;
    chorus.setBbdVoicing (true);
    chorus.setMode (1);
    chorus.prepare (512, 2, 96000.0);

    juce::AudioBuffer<float> buffer (2, 4096);
    buffer.clear();
    chorus.process (juce::dsp::AudioBlock<float> (buffer));
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 4096; ++n)
            ASSERT_EQ (buffer.getSample (ch, n), 0.0f);

    juce::Random random (16);
    for (int block = 0; block < 50; ++block)
    {
        // The block refers to the buffer's own memory and process writes its output there, so new
        // noise between -1 and 1 is filled in before each call.
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 4096; ++n)
                buffer.setSample (ch, n, 2.0f * random.nextFloat() - 1.0f);
        chorus.process (juce::dsp::AudioBlock<float> (buffer));
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 4096; ++n)
                ASSERT_LT (std::abs (buffer.getSample (ch, n)), 3.0f);
    }
}
TEST (BbdChorus, UnpreparedOrUnknownChannelsPassTheInput)
{
    BbdChorus chorus;
    EXPECT_EQ (chorus.processSample (0, 0.25f), 0.25f);
    chorus.prepare (64, 2, 44100.0);
    // Channel 2 is the first index past the two prepared channels.
    EXPECT_EQ (chorus.processSample (2, 0.25f), 0.25f);
}
} // namespace
