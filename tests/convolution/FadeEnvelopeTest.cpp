/*
 * Checks the fade gains on their own and as applied to buffers. A Gains sequence yields one gain
 * per call, rising to 1 over its length; FadeEnvelope takes the fade points as fractions of the
 * length and scales the samples in place. The buffers are filled with ones, so a sample read after
 * apply is the gain it received.
 */
#include "convolution/FadeEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
juce::AudioBuffer<float> ones (int channels, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, length);
    return buffer;
}

// Element j - 1 holds the gain g_j, for j = 1 to length. Each next call advances the sequence, so
// the gains come in order; the range is the 80 dB that the envelopes here are set to.
std::vector<double> gains (float curve, int length)
{
    torvel::FadeEnvelope::Gains sequence (curve, 80.0f, length);
    std::vector<double> g;
    for (int j = 1; j <= length; ++j)
        g.push_back (sequence.next());
    return g;
}
} // namespace

TEST (FadeEnvelope, CurveBasesOverEightyDecibels)
{
    struct Case
    {
        float curve;
        double base;
    };
    // 80 dB is a factor of 10000, and curve 0 gives one less. Curves equally far from 0.5 give
    // nearly reciprocal bases (140.25 and 0.00713). The tolerance is relative because no fixed one
    // would suit both 9999 and 0.0001.
    for (const auto& c : { Case { 0.0f, 9999.0 }, Case { 0.25f, 140.25 }, Case { 0.5f, 0.99526 }, Case { 0.75f, 0.0071300 }, Case { 1.0f, 0.00010003 } })
        EXPECT_NEAR (torvel::FadeEnvelope::curveBase (c.curve, 80.0f), c.base, c.base * 2e-4) << c.curve;
}

TEST (FadeEnvelope, GainsOfAFourSampleFadeRiseLateLinearlyOrAtOnce)
{
    struct Case
    {
        float curve;
        std::vector<double> expected;
    };
    // At curve 0 each gain is 100 times the one before; at curve 1 the distance to 1 shrinks
    // 100-fold per step (0.01, 0.0001, 0.000001).
    const std::vector<Case> cases {
        { 0.0f, { 0.000001, 0.0001, 0.01, 1.0 } },
        { 0.5f, { 0.25089, 0.50119, 0.75089, 1.0 } },
        { 1.0f, { 0.99000, 0.99990, 0.999999, 1.0 } },
    };
    for (const auto& c : cases)
    {
        const auto g = gains (c.curve, 4);
        for (std::size_t j = 0; j < 4; ++j)
            EXPECT_NEAR (g[j], c.expected[j], std::max (1e-5, c.expected[j] * 1e-4)) << c.curve << " g" << j + 1;
    }
}

TEST (FadeEnvelope, DegenerateRangesKeepGainsBetweenZeroAndOne)
{
    for (const float range : { 120.0f, 200.0f, 6.0f, 0.0f })
        for (const float curve : { 0.0f, 0.3f, 0.5f, 0.7f, 1.0f })
        {
            torvel::FadeEnvelope::Gains sequence (curve, range, 50);
            double last = 0.0;
            for (int j = 1; j <= 50; ++j)
            {
                const double g = sequence.next();
                ASSERT_TRUE (std::isfinite (g)) << range << "/" << curve;
                ASSERT_GE (g, 0.0) << range << "/" << curve;
                ASSERT_LE (g, 1.0 + 1e-9) << range << "/" << curve;
                ASSERT_GE (g, last - 1e-12) << "rises: " << range << "/" << curve;
                last = g;
            }
            // The last gain must reach 1, or the level would jump at the first sample past the
            // fade.
            EXPECT_NEAR (last, 1.0, 1e-9) << range << "/" << curve;
        }
}

TEST (FadeEnvelope, DefaultsLeaveTheBufferUnchanged)
{
    torvel::FadeEnvelope envelope;
    auto buffer = ones (2, 100);
    envelope.apply (buffer, 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (buffer.getSample (1, i), 1.0f);
}

TEST (FadeEnvelope, FadeInScalesTheLeadingFraction)
{
    torvel::FadeEnvelope envelope;
    envelope.set (0.1f, 0.5f, 1.0f, 0.5f, 80.0f);
    auto buffer = ones (2, 1000);
    envelope.apply (buffer, 1000);

    // A tenth of 1000 samples gives N = 100: sample 0 is silent, sample j gets g_j, and sample 100
    // is already at full level.
    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
    for (int j = 1; j < 100; ++j)
    {
        EXPECT_NEAR (buffer.getSample (0, j), j / 100.0, 0.005) << j; // close to linear at 0.5
        EXPECT_EQ (buffer.getSample (1, j), buffer.getSample (0, j));
        EXPECT_GT (buffer.getSample (0, j), buffer.getSample (0, j - 1));
    }
    for (int j = 100; j < 1000; ++j)
        ASSERT_EQ (buffer.getSample (0, j), 1.0f) << j;
}

TEST (FadeEnvelope, FadeOutScalesTheTrailingFractionFromTheLastSample)
{
    torvel::FadeEnvelope envelope;
    envelope.set (0.0f, 0.5f, 0.9f, 0.5f, 80.0f);
    auto buffer = ones (1, 1000);
    envelope.apply (buffer, 1000);

    const auto g = gains (0.5f, 100);
    EXPECT_EQ (buffer.getSample (0, 999), 0.0f);
    // The fade-out mirrors the fade-in: sample 999 - j gets g_j, so 998 gets g[0] and 900 gets
    // g[98].
    for (int j = 1; j < 100; ++j)
        EXPECT_NEAR (buffer.getSample (0, 999 - j), g[static_cast<std::size_t> (j - 1)], 1e-6) << j;
    for (int i = 0; i < 900; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 1.0f) << i;
}

TEST (FadeEnvelope, FadeLengthsRoundToNearestWithTiesToEven)
{
    struct Case
    {
        int length;
        float fadeIn;
        std::vector<float> expectedStart;
    };
    const auto g2 = gains (0.5f, 2);
    const auto g4 = gains (0.5f, 4);
    // Rounding 2.5 up to 3 would leave sample 2 of the second case at about 0.67 instead of 1.0.
    const std::vector<Case> cases {
        { 100, 0.001f, { 0.0f, 1.0f, 1.0f } },                                                                            // N = 0: only sample 0 is silenced
        { 10, 0.25f, { 0.0f, static_cast<float> (g2[0]), 1.0f } },                                                        // 2.5 -> 2
        { 40, 0.1f, { 0.0f, static_cast<float> (g4[0]), static_cast<float> (g4[1]), static_cast<float> (g4[2]), 1.0f } }, // N = 4
    };
    for (const auto& c : cases)
    {
        torvel::FadeEnvelope envelope;
        envelope.set (c.fadeIn, 0.5f, 1.0f, 0.5f, 80.0f);
        auto buffer = ones (1, c.length);
        envelope.apply (buffer, c.length);
        for (std::size_t i = 0; i < c.expectedStart.size(); ++i)
            EXPECT_NEAR (buffer.getSample (0, static_cast<int> (i)), c.expectedStart[i], 1e-6) << c.length << "/" << i;
    }
    // The cases above compare the envelope with its own Gains; this ties those gains to a fixed
    // number.
    EXPECT_NEAR (g4[0], 0.25089, 1e-5);
}

TEST (FadeEnvelope, FractionsAndLengthsOutsideTheirRangesStayInsideTheBuffer)
{
    struct Case
    {
        float fadeIn, fadeOut;
        int length;
    };
    // Length 50 is more than the 20 samples the buffer holds, so apply has to stop at the buffer's
    // end as well as at the given length.
    for (const auto& c : { Case { 3.0f, 1.0f, 10 }, Case { 0.0f, -2.0f, 10 }, Case { 5.0f, -5.0f, 10 }, Case { 0.5f, 0.5f, 50 }, Case { 0.5f, 0.5f, 1 } })
    {
        torvel::FadeEnvelope envelope;
        envelope.set (c.fadeIn, 0.3f, c.fadeOut, 0.7f, 80.0f);
        // A guard channel of the same buffer past the treated length shows any overrun.
        auto buffer = ones (1, 20);
        envelope.apply (buffer, c.length);
        for (int i = 0; i < 20; ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
            ASSERT_LE (std::abs (buffer.getSample (0, i)), 1.0f);
        }
        // For length 50 this starts at 20 and checks nothing; for the shorter lengths the samples
        // past them must still be 1.
        for (int i = std::min (c.length, 20); i < 20; ++i)
            ASSERT_EQ (buffer.getSample (0, i), 1.0f) << "overrun at " << i;
    }
}
