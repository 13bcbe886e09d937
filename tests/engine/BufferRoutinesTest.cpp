/*
 * Exercises the buffer copy, add and mix routines and the trimming and fading of a section, using
 * sources whose contents make the result easy to predict. Numbered buffers show where each output
 * sample came from, and constant-one buffers turn the faded output directly into its gain curve.
 * The stereo routines write into a destination supplied by the caller, so the tests also check
 * what must stay untouched there; trimAndFade returns a new buffer whose size is part of the
 * check.
 */
#include "engine/BufferRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/** A buffer whose sample (channel, i) is base + 100 channel + i, so every value names its place. */
juce::AudioBuffer<float> numbered (int numChannels, int numSamples, float base)
{
    // All values used are small whole numbers, which float holds exactly, so tests can compare
    // copied samples with EXPECT_EQ.
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, base + 100.0f * static_cast<float> (channel) + static_cast<float> (i));
    return buffer;
}

TEST (BufferRoutines, StereoRoutinesComputeTheirSumsOnChannelsZeroAndOne)
{
    constexpr int length = 32;
    // Only 20 of the 32 samples are processed. The remaining 12, and the third channel, reveal a
    // routine that writes too far.
    constexpr int used = 20;
    const auto a = numbered (3, length, 1.0f);
    const auto b = numbered (3, length, 1000.0f);

    struct Case
    {
        const char* name;
        // A plain function pointer accepts only lambdas without captures. They can still use the
        // sample count because it is a constexpr constant.
        void (*run) (juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&);
        // Gives the wanted value of one sample from the old destination and the two sources.
        float (*expected) (float dst, float a, float b);
        // False for routines that write channel 0 alone; channel 1 must then keep its old
        // contents.
        bool channelOneToo;
    };

    // In the mix routines the first factor scales the destination and the second the source: for
    // mixStereo, a destination of -500 and a source of 1 give -250 - 2 = -252.
    const Case cases[] = {
        { "copyFirstChannel", [] (auto& d, auto& x, auto&) { torvel::copyFirstChannel (d, x, used); }, [] (float, float x, float) { return x; }, false },
        { "copyStereo", [] (auto& d, auto& x, auto&) { torvel::copyStereo (d, x, used); }, [] (float, float x, float) { return x; }, true },
        { "addStereo", [] (auto& d, auto& x, auto&) { torvel::addStereo (d, x, used); }, [] (float d, float x, float) { return d + x; }, true },
        { "sumStereo", [] (auto& d, auto& x, auto& y) { torvel::sumStereo (d, x, y, used); }, [] (float, float x, float y) { return x + y; }, true },
        { "mixStereo", [] (auto& d, auto& x, auto&) { torvel::mixStereo (d, x, used, 0.5f, -2.0f); }, [] (float d, float x, float) { return d * 0.5f - 2.0f * x; }, true },
        { "mixFirstChannel", [] (auto& d, auto& x, auto&) { torvel::mixFirstChannel (d, x, used, 0.25f, 3.0f); }, [] (float d, float x, float) { return d * 0.25f + 3.0f * x; }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Kept as a second copy, because adding and mixing overwrite the old destination values
        // the expectation needs. Starting at -500 keeps the destination's values all negative,
        // apart from both sources.
        const auto before = numbered (3, length, -500.0f);
        auto dst = before;
        c.run (dst, a, b);

        for (int channel = 0; channel < 3; ++channel)
            for (int i = 0; i < length; ++i)
            {
                const bool written = i < used && (channel == 0 || (channel == 1 && c.channelOneToo));
                const float want = written ? c.expected (before.getSample (channel, i), a.getSample (channel, i), b.getSample (channel, i))
                                           : before.getSample (channel, i);
                ASSERT_FLOAT_EQ (dst.getSample (channel, i), want) << "channel " << channel << " sample " << i;
            }
    }
}

TEST (BufferRoutines, NoSamplesLeavesTheDestinationUntouched)
{
    const auto src = numbered (2, 8, 1.0f);
    // A negative count must behave like zero.
    for (const int count : { 0, -3 })
    {
        juce::AudioBuffer<float> dst (2, 8);
        dst.clear();
        torvel::copyFirstChannel (dst, src, count);
        torvel::copyStereo (dst, src, count);
        torvel::addStereo (dst, src, count);
        torvel::sumStereo (dst, src, src, count);
        torvel::mixStereo (dst, src, count, 1.0f, 1.0f);
        torvel::mixFirstChannel (dst, src, count, 1.0f, 1.0f);
        // JUCE drops the cleared flag as soon as a write pointer is requested, so this also
        // catches a routine that touches the destination without changing a sample.
        EXPECT_TRUE (dst.hasBeenCleared());
        EXPECT_EQ (dst.getMagnitude (0, 8), 0.0f);
    }
}

TEST (BufferRoutines, CopyFirstChannelWorksWithMonoBuffers)
{
    // With one channel on each side, the routine must not reach for channel 1.
    const auto src = numbered (1, 16, 3.0f);
    juce::AudioBuffer<float> dst (1, 16);
    dst.clear();
    torvel::copyFirstChannel (dst, src, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (dst.getSample (0, i), src.getSample (0, i));
}

TEST (TrimAndFade, SectionBoundsFollowTheLimitedFractions)
{
    const auto src = numbered (2, 1000, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float start, end;
        int firstSample, length;
    };

    // The fractions are limited to 0..1 and scaled by the 1000 samples: 0.25 and 0.75 give a start
    // of 250 and a length of 750 - 250 = 500. A start that is not finite counts as 0. The section
    // keeps at least one sample, so a start of 1.0 is drawn back to sample 999.
    for (const auto& c : { Case { 0.25f, 0.75f, 250, 500 },
                           Case { 0.9f, 0.1f, 900, 1 },  // end before start: one sample at the start
                           Case { 0.1f, nan, 100, 900 }, // end not finite: to the end of the source
                           Case { -0.5f, 2.0f, 0, 1000 },
                           Case { nan, -1.0f, 0, 1 },
                           Case { 1.0f, 1.0f, 999, 1 },
                           Case { inf, 0.5f, 0, 500 } })
    {
        SCOPED_TRACE (testing::Message() << c.start << " .. " << c.end);
        // Fade lengths of zero leave the edge samples at full gain, so they can be compared
        // exactly with the source.
        const auto section = torvel::trimAndFade (src, c.start, c.end, 0.0f, 0.5f, 0.0f, 0.5f);
        ASSERT_EQ (section.getNumChannels(), 2);
        ASSERT_EQ (section.getNumSamples(), c.length);
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ (section.getSample (channel, 0), src.getSample (channel, c.firstSample));
            EXPECT_EQ (section.getSample (channel, c.length - 1), src.getSample (channel, c.firstSample + c.length - 1));
        }
    }
}

TEST (TrimAndFade, EmptySourceGivesEmptyResult)
{
    // Two kinds of empty source: channels without samples, and no channels at all. Both give a
    // result with no channels, even though the first source has two.
    const juce::AudioBuffer<float> noSamples (2, 0);
    const juce::AudioBuffer<float> noChannels;
    for (const auto* src : { &noSamples, &noChannels })
    {
        const auto result = torvel::trimAndFade (*src, 0.0f, 1.0f, 0.1f, 0.5f, 0.1f, 0.5f);
        EXPECT_EQ (result.getNumChannels(), 0);
        EXPECT_EQ (result.getNumSamples(), 0);
    }
}

TEST (TrimAndFade, OnlyTheFirstTwoChannelsCarryTheSection)
{
    const auto four = numbered (4, 64, 1.0f);
    const auto section = torvel::trimAndFade (four, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.5f);
    // The channel count of the source is kept, but channels 2 and 3 come out silent although the
    // source holds values from 201 upwards there.
    ASSERT_EQ (section.getNumChannels(), 4);
    EXPECT_GT (section.getMagnitude (1, 0, 64), 0.0f);
    EXPECT_EQ (section.getMagnitude (2, 0, 64), 0.0f);
    EXPECT_EQ (section.getMagnitude (3, 0, 64), 0.0f);

    const auto mono = numbered (1, 64, 1.0f);
    const auto monoSection = torvel::trimAndFade (mono, 0.5f, 1.0f, 0.0f, 0.5f, 0.0f, 0.5f);
    ASSERT_EQ (monoSection.getNumChannels(), 1);
    // The start is at 0.5 * 64 = sample 32.
    EXPECT_EQ (monoSection.getSample (0, 0), mono.getSample (0, 32));
}

/** Gain applied to each sample of a constant-one source. */
std::vector<float> gainsOf (const juce::AudioBuffer<float>& faded, int channel)
{
    std::vector<float> gains (static_cast<size_t> (faded.getNumSamples()));
    for (int i = 0; i < faded.getNumSamples(); ++i)
        gains[static_cast<size_t> (i)] = faded.getSample (channel, i);
    return gains;
}

juce::AudioBuffer<float> ones (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, numSamples);
    return buffer;
}

TEST (TrimAndFade, LinearFadesRampOverTheirFractionOfTheSection)
{
    // The fade-in takes 0.1 * 1000 = 100 samples and the fade-out 200, starting at sample 800.
    // Curve 0.5 is the straight line.
    const auto gains = gainsOf (torvel::trimAndFade (ones (2, 1000), 0.0f, 1.0f, 0.1f, 0.5f, 0.2f, 0.5f), 0);
    // The ramp begins at exactly 0 and reaches 99 / 100 on its last sample; full gain comes with
    // sample 100.
    for (int j = 0; j < 100; ++j)
        ASSERT_FLOAT_EQ (gains[static_cast<size_t> (j)], static_cast<float> (j) / 100.0f);
    for (int j = 100; j < 800; ++j)
        ASSERT_EQ (gains[static_cast<size_t> (j)], 1.0f);
    // The fade-out starts at full gain and ends on 1 / 200, not on 0.
    for (int j = 0; j < 200; ++j)
        ASSERT_NEAR (gains[static_cast<size_t> (800 + j)], 1.0f - static_cast<float> (j) / 200.0f, 1e-6f);
}

TEST (TrimAndFade, CurvedFadesFollowTheirExponentialSegments)
{
    constexpr int length = 1000;
    constexpr int fade = 250;
    for (const float curve : { 0.0f, 0.2f, 0.8f, 1.0f })
    {
        SCOPED_TRACE (curve);
        // The ratio sets how strongly the segment bends: about 1e-6 at curves 0 and 1, about
        // 2.5e-4 at 0.2 and 0.8. It would be 1 at 0.5, which the linear test covers instead.
        const double ratio = std::exp (-13.815511 * std::abs (2.0 * curve - 1.0));
        // Closed forms of the segments: a rise aiming at 1 + ratio from 0 reaches 1 after `fade`
        // steps, a fall aiming at -ratio from 1 reaches 0 after `fade` steps.
        auto rise = [&] (int steps) { return (1.0 + ratio) * (1.0 - std::pow (ratio / (1.0 + ratio), steps / double (fade))); };
        auto fall = [&] (int steps) { return (1.0 + ratio) * std::pow (ratio / (1.0 + ratio), steps / double (fade)) - ratio; };

        // Each call fades one end only, so the two shapes are measured separately.
        const auto in = gainsOf (torvel::trimAndFade (ones (2, length), 0.0f, 1.0f, 0.25f, curve, 0.0f, 0.5f), 0);
        const auto out = gainsOf (torvel::trimAndFade (ones (2, length), 0.0f, 1.0f, 0.0f, 0.5f, 0.25f, curve), 0);
        for (int j = 0; j < fade; ++j)
        {
            // Below 0.5 the fade-in is the rise, quick at first: at curve 0 it is already near
            // 0.999 half-way. Above 0.5 it is the fall read backwards, which stays low and climbs
            // at the end. The fade-out mirrors this in time, reading the rise backwards below 0.5
            // and the fall forwards above it.
            const double fadeIn = curve < 0.5f ? rise (j) : fall (fade - 1 - j);
            const double fadeOut = curve < 0.5f ? rise (fade - 1 - j) : fall (j);
            ASSERT_NEAR (in[static_cast<size_t> (j)], std::clamp (fadeIn, 0.0, 1.0), 1e-4) << j;
            ASSERT_NEAR (out[static_cast<size_t> (length - fade + j)], std::clamp (fadeOut, 0.0, 1.0), 1e-4) << j;
        }
        // The exact end point holds for one direction of the curve only. A curve below 0.5 starts
        // on rise (0) = 0, and one above 0.5 ends on fall (0) = 1. For the other direction the
        // value is compared with itself, so nothing is demanded of it.
        EXPECT_EQ (in[0], curve < 0.5f ? 0.0f : in[0]);
        EXPECT_EQ (in[fade - 1], curve > 0.5f ? 1.0f : in[fade - 1]);
        // The samples bordering the faded stretch must have a gain of exactly 1, which fixes the
        // fade at 250 samples.
        EXPECT_EQ (in[fade], 1.0f);
        EXPECT_EQ (out[length - fade - 1], 1.0f);
    }
}

TEST (TrimAndFade, LinearCurveFadesEveryChannelOtherCurvesOnlyTheFirstOfAFourChannelBuffer)
{
    // The fade-in covers 0.5 * 100 = 50 samples, so sample 10 has a gain of 10 / 50 = 0.2 on both
    // channels.
    const auto linear = torvel::trimAndFade (ones (4, 100), 0.0f, 1.0f, 0.5f, 0.5f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ (linear.getSample (0, 10), 0.2f);
    EXPECT_FLOAT_EQ (linear.getSample (1, 10), 0.2f);

    const auto curved = torvel::trimAndFade (ones (4, 100), 0.0f, 1.0f, 0.5f, 0.1f, 0.0f, 0.5f);
    EXPECT_LT (curved.getSample (0, 10), 1.0f);
    // With four channels and a curve other than 0.5, channel 1 keeps its full level inside the
    // fade.
    EXPECT_EQ (curved.getSample (1, 10), 1.0f);

    // A stereo buffer has both channels faded by a curved shape.
    const auto stereo = torvel::trimAndFade (ones (2, 100), 0.0f, 1.0f, 0.5f, 0.1f, 0.0f, 0.5f);
    EXPECT_EQ (stereo.getSample (0, 10), stereo.getSample (1, 10));
    EXPECT_LT (stereo.getSample (1, 10), 1.0f);
}
} // namespace
