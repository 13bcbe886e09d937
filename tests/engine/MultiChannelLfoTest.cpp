/*
 * Tests an LFO that keeps a separate phase and depth ramp for its channels. getNextValue returns
 * the value at a channel's present phase and then advances that channel. prepare comes first in
 * the tests; reset sets the phase, and depth changes made after it ramp where earlier ones jump.
 * Shapes, skew, phase limits and block processing are compared with values worked out by hand or
 * with a second instance.
 */
#include "engine/MultiChannelLfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using torvel::MultiChannelLfo;

constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

// The four shapes at chosen samples of a 400-sample period, straight from their definitions: every
// shape is -1 at phase 0; the triangle peaks at half a period; the saw rises linearly; the square is
// high in the first half (sampled either side of its edge).
TEST (MultiChannelLfo, ShapesAcrossOnePeriod)
{
    struct Case
    {
        int shape;
        int samples[4];
        double expected[4];
    };
    // A quarter into the period the saw is at 2 * 0.25 - 1 = -0.5. The square is not read at
    // samples 0 and 200, where rounding of the phase could put it on either side of an edge. Shape
    // 7 is expected to be silent.
    const std::vector<Case> cases {
        { 0, { 0, 100, 200, 300 }, { -1.0, 0.0, 1.0, 0.0 } },
        { 1, { 0, 100, 200, 300 }, { -1.0, 0.0, 1.0, 0.0 } },
        { 2, { 0, 100, 200, 300 }, { -1.0, -0.5, 0.0, 0.5 } },
        { 3, { 1, 199, 201, 399 }, { 1.0, 1.0, -1.0, -1.0 } },
        { 7, { 0, 100, 200, 300 }, { 0.0, 0.0, 0.0, 0.0 } },
    };

    for (const auto& c : cases)
    {
        MultiChannelLfo<double> lfo;
        lfo.prepare (64, 1, 400.0);
        lfo.setRate (1.0);
        lfo.setShape (c.shape);
        lfo.reset (0.0);
        std::vector<double> period;
        for (int i = 0; i < 400; ++i)
            period.push_back (lfo.getNextValue (0));

        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR (period[static_cast<size_t> (c.samples[k])], c.expected[k], 1e-9) << "shape " << c.shape << " sample " << c.samples[k];
    }
}

TEST (MultiChannelLfo, OneHertzTriangleAtCdRatePeaksHalfwayAndReturns)
{
    MultiChannelLfo<float> lfo;
    lfo.prepare (512, 1, 44100.0);
    lfo.setShape (1);
    lfo.reset (0.0);

    float peak = -2.0f;
    int peakIndex = -1;
    for (int i = 0; i < 44100; ++i)
    {
        const float value = lfo.getNextValue (0);
        // The strict comparison keeps the first of equal maxima, so a flat top would report its
        // earliest sample.
        if (value > peak)
        {
            peak = value;
            peakIndex = i;
        }
    }
    EXPECT_EQ (peakIndex, 22050);
    EXPECT_NEAR (peak, 1.0f, 1e-6f);
    const double phase = lfo.getPhase (0);
    // After a whole period rounding can leave the phase just above 0 or just below 2 pi. Taking
    // the shorter way round the circle accepts both.
    EXPECT_LT (std::min (phase, twoPi - phase), 1e-9);
}

TEST (MultiChannelLfo, SkewMovesTheTrianglePeak)
{
    MultiChannelLfo<double> lfo;
    lfo.prepare (512, 1, 1000.0);
    lfo.setShape (1);
    lfo.setSkew (0.25);
    lfo.reset (0.0);

    std::vector<double> period;
    for (int i = 0; i < 1000; ++i)
        period.push_back (lfo.getNextValue (0));

    // With skew 0.25 the rise takes 250 samples and the fall 750. The zero crossings lie half-way
    // through each: 125, and 250 + 375 = 625.
    EXPECT_NEAR (period[0], -1.0, 1e-12);
    EXPECT_NEAR (period[125], 0.0, 1e-9);
    EXPECT_NEAR (period[250], 1.0, 1e-9);
    EXPECT_NEAR (period[625], 0.0, 1e-9);
    for (int i = 1; i <= 250; ++i)
        EXPECT_GT (period[static_cast<size_t> (i)], period[static_cast<size_t> (i - 1)]);
    for (int i = 251; i < 1000; ++i)
        EXPECT_LT (period[static_cast<size_t> (i)], period[static_cast<size_t> (i - 1)]);
}

TEST (MultiChannelLfo, PhaseIsLimitedAndWraps)
{
    MultiChannelLfo<float> lfo;
    lfo.prepare (512, 2, 44100.0);
    lfo.setPhase (0, -1.0);
    lfo.setPhase (1, 10.0);
    EXPECT_EQ (lfo.getPhase (0), 0.0);
    // The upper limit itself is kept and not folded to 0; the wrap happens when the next read
    // advances the phase.
    EXPECT_EQ (lfo.getPhase (1), twoPi);

    lfo.getNextValue (1);
    EXPECT_NEAR (lfo.getPhase (1), twoPi / 44100.0, 1e-12);
}

TEST (MultiChannelLfo, PrepareKeepsPhasesForTheSameChannelCount)
{
    MultiChannelLfo<float> lfo;
    lfo.prepare (512, 2, 44100.0);
    lfo.setPhase (1, 1.5);
    lfo.prepare (256, 2, 48000.0);
    // The phase is an angle, not a sample count, so it stays valid when the sample rate changes.
    EXPECT_EQ (lfo.getPhase (1), 1.5);

    lfo.prepare (256, 3, 48000.0);
    EXPECT_EQ (lfo.getPhase (1), 1.5);
    EXPECT_EQ (lfo.getPhase (2), 0.0);

    // With no channels left, the depth must still be readable.
    lfo.prepare (256, 0, 48000.0);
    EXPECT_EQ (lfo.getDepth(), 1.0f);
}

TEST (MultiChannelLfo, DepthJumpsBeforeResetAndRampsFiftyMillisecondsAfter)
{
    MultiChannelLfo<float> lfo;
    lfo.prepare (512, 2, 44100.0);
    lfo.setShape (3); // square: +1 for the first half period
    lfo.setDepth (0.5f);
    EXPECT_FLOAT_EQ (lfo.getNextValue (0), 0.5f);

    lfo.reset (0.0);
    lfo.setDepth (1.0f);
    EXPECT_EQ (lfo.getDepth(), 1.0f);
    float value = 0.0f;
    // Covers 50 ms at 44.1 kHz. That is a twentieth of the 1 Hz period, so the square is still
    // high and the output equals the depth.
    for (int i = 0; i < 2205; ++i)
        value = lfo.getNextValue (1);
    EXPECT_NEAR (value, 1.0f, 1e-4f);
    // Channel 0 has not been read since the reset, so it is at its first ramp step, about 0.50023,
    // while channel 1 has finished. A ramp shared by both would give 1 here.
    EXPECT_NEAR (lfo.getNextValue (0), 0.5f + 0.5f / 2205.0f, 1e-5f);
}

TEST (MultiChannelLfo, BlockProcessMatchesSampleBySample)
{
    MultiChannelLfo<float> byBlock;
    MultiChannelLfo<float> bySample;
    for (auto* lfo : { &byBlock, &bySample })
    {
        lfo->prepare (64, 2, 48000.0);
        lfo->setShape (0);
        lfo->setRate (3.0f);
        lfo->reset (pi / 3.0);
        // Set after reset, so the depth is still ramping throughout the 64 samples and the block
        // path has to follow the ramp too.
        lfo->setDepth (0.25f);
    }

    // The samples start out undefined, so process has to overwrite them and not add to them.
    juce::AudioBuffer<float> buffer (2, 64);
    byBlock.process (juce::dsp::AudioBlock<float> (buffer));
    // bySample runs through channel 0 completely before channel 1, which matches the block only if
    // reading one channel leaves the other alone.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            EXPECT_NEAR (buffer.getSample (ch, i), bySample.getNextValue (ch), 1e-6f);
}
} // namespace
