/*
 * Checks the compander's level laws, time behaviour and state handling by comparing its output
 * with closed-form values or with a second instance fed matching input. Each test builds its own
 * instances and passes them through one shared setup, so they start from an empty envelope with
 * the same three times. Samples mostly go in one at a time, since each output depends on the
 * envelope left by earlier ones; the last test holds block processing to that same path.
 */
#include "engine/Compander.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using torvel::Compander;

// First-sample gain of a trapezoidal one-pole low-pass starting from rest, with 1 / seconds as its
// corner: 0.04 s at 44100 Hz means 25 Hz and a result near 0.00178.
double onePoleCoefficient (double seconds, double sampleRate)
{
    const double g = std::tan (M_PI / (seconds * sampleRate));
    return g / (1.0 + g);
}

void configure (Compander& compander, double sampleRate)
{
    compander.setAttackTime (0.04);
    compander.setReleaseTime (0.08);
    compander.setSmoothingTime (0.004);
    compander.prepare (512, 2, sampleRate);
}

// Static curve: a constant input settles where the compressor's output level equals its output,
// y = x / |y|, so y = sqrt (x) (2:1 in decibels); the expander returns x |x| (1:2); in series they
// give back the input.
TEST (Compander, StaticCurveIsTwoToOneAndOneToTwo)
{
    for (double x : { 1.0e-4, 0.01, 0.25, 1.0, 4.0 })
    {
        // Each path needs its own envelope, and the round trip needs two, because its expander
        // must follow the compressed signal. For x = 0.25 the targets are 0.5, 0.0625 and 0.25.
        Compander compressor, expander, roundTripIn, roundTripOut;
        for (auto* c : { &compressor, &expander, &roundTripIn, &roundTripOut })
            configure (*c, 44100.0);

        float compressed = 0.0f, expanded = 0.0f, roundTrip = 0.0f;
        for (int n = 0; n < 44100 * 3; ++n)
        {
            compressed = compressor.compress (0, static_cast<float> (x));
            expanded = expander.expand (0, static_cast<float> (x));
            roundTrip = roundTripOut.expand (0, roundTripIn.compress (0, static_cast<float> (x)));
        }
        EXPECT_NEAR (compressed, std::sqrt (x), 1e-5 * std::sqrt (x)) << x;
        EXPECT_NEAR (expanded, x * x, 1e-5 * x * x) << x;
        EXPECT_NEAR (roundTrip, x, 1e-5 * x) << x;
    }
}

// For a tone the follower sees the rectified average, so the output level in decibels moves by half
// of the input level's change: 2:1 across a 60 dB range.
TEST (Compander, CompressorHalvesLevelChangesOfATone)
{
    std::vector<double> outputDb;
    for (double inputDb : { -60.0, -40.0, -20.0, 0.0 })
    {
        Compander compressor;
        configure (compressor, 48000.0);
        const double amplitude = std::pow (10.0, inputDb / 20.0);
        double peak = 0.0;
        for (int n = 0; n < 48000 * 2; ++n)
        {
            const float y = compressor.compress (1, static_cast<float> (amplitude * std::sin (2.0 * M_PI * 1000.0 * n / 48000.0)));
            // The first second is left out because the output overshoots while the envelope is
            // still rising from zero.
            if (n > 48000)
                peak = std::max (peak, static_cast<double> (std::abs (y)));
        }
        outputDb.push_back (20.0 * std::log10 (peak));
    }

    // Only differences are compared: the ratio between a sine's peak and its rectified average
    // shifts every level equally and cancels out.
    for (size_t i = 1; i < outputDb.size(); ++i)
        EXPECT_NEAR (outputDb[i] - outputDb[i - 1], 10.0, 0.2);
}

TEST (Compander, FirstSampleAfterResetIsTheRootOfInputOverCoefficients)
{
    Compander compressor;
    configure (compressor, 44100.0);
    // From rest the envelope is |y| times both coefficients, so y = x / envelope solves to this
    // root, about 127 here.
    const double expected = std::sqrt (0.5 / (onePoleCoefficient (0.04, 44100.0) * onePoleCoefficient (0.004, 44100.0)));
    EXPECT_NEAR (compressor.compress (0, 0.5f), expected, expected * 1e-6);
    EXPECT_GT (expected, 50.0);
}

TEST (Compander, BothRolesAreOddFunctionsOfTheInput)
{
    Compander positive, negative;
    configure (positive, 44100.0);
    configure (negative, 44100.0);
    juce::Random random (9);
    for (int n = 0; n < 5000; ++n)
    {
        const float x = random.nextFloat();
        // The role switches every 100 samples on the same instance, so the symmetry must also
        // survive an envelope left by the other role.
        const bool useExpand = (n / 100) % 2 == 1;
        const float a = useExpand ? positive.expand (0, x) : positive.compress (0, x);
        const float b = useExpand ? negative.expand (0, -x) : negative.compress (0, -x);
        ASSERT_EQ (a, -b) << n;
    }
}

TEST (Compander, ExpandingSilenceGivesSilenceAndLetsTheEnvelopeFallWithRelease)
{
    Compander expander;
    configure (expander, 44100.0);
    for (int n = 0; n < 44100; ++n)
        expander.expand (0, 0.5f);
    const float before = expander.expand (0, 1.0f) / 1.0f;

    EXPECT_EQ (expander.expand (0, 0.0f), 0.0f);
    for (int n = 0; n < 4410; ++n)
        expander.expand (0, 0.0f);
    // The probe is tiny so that it hardly lifts the envelope it measures; dividing by it yields
    // the gain.
    const float after = expander.expand (0, 1.0e-9f) / 1.0e-9f;
    // 100 ms of silence with an 80 ms release leaves roughly exp (-2 pi 100 / 80) of the level.
    EXPECT_LT (after, before * 0.01f);
    EXPECT_GT (after, 0.0f);
}

TEST (Compander, TimeChangesApplyWithoutClearingTheState)
{
    Compander changed, reference;
    configure (changed, 44100.0);
    configure (reference, 44100.0);
    for (int n = 0; n < 1000; ++n)
    {
        changed.compress (0, 0.3f);
        reference.compress (0, 0.3f);
    }

    changed.setReleaseTime (0.5);
    // The same state continues: at a constant input the release path is not taken, so both agree.
    EXPECT_EQ (changed.compress (0, 0.3f), reference.compress (0, 0.3f));

    // An instance without history would start near 98, so a difference shows that the earlier
    // samples still count.
    Compander fresh;
    configure (fresh, 44100.0);
    fresh.setReleaseTime (0.5);
    EXPECT_NE (changed.compress (0, 0.3f), fresh.compress (0, 0.3f));
}

TEST (Compander, BlocksMatchSamples)
{
    Compander byBlock, bySample;
    configure (byBlock, 44100.0);
    configure (bySample, 44100.0);
    juce::AudioBuffer<float> buffer (2, 300);
    juce::Random random (4);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    // Processing overwrites the buffer, so the sample path needs this copy of the input.
    const juce::AudioBuffer<float> input (buffer);

    byBlock.processCompress (juce::dsp::AudioBlock<float> (buffer));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), bySample.compress (ch, input.getSample (ch, i)));
}
} // namespace
