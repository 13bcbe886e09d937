/*
 * Checks a table-driven LFO by computing the expected output independently and comparing it with
 * what the LFO returns. A read such as getNextValue comes first; getLastIndex and getLastFraction
 * then tell which table point that read used, so the ideal waveform can be taken at the same phase
 * and sent through a matching one-pole. Further tests look at raw table entries, the random
 * waveform, rate limits, cycle length, depth and scheduled resets. The tests build their own LFO
 * objects, so no state passes from one to the next.
 */
#include "engine/LfoTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

/** The 100 Hz one-pole smoothing a prepared LFO applies, computed from its definition. */
struct OnePole
{
    // At 48 kHz the pole is exp (-0.01309), about 0.987, so a new input contributes about 1.3 % of
    // its value to the output.
    explicit OnePole (double sampleRate)
        : pole (std::exp (-twoPi * 100.0 / sampleRate))
    {
    }

    // A call advances the state, so the reference has to run once per LFO sample and in the same
    // order; a skipped call would falsify the comparisons after it.
    double operator() (double x)
    {
        state = x * (1.0 - pole) + state * pole;
        return state;
    }

    double pole;
    double state = 0.0;
};

/** Ideal waveforms over one cycle, phase 0 .. 1. */
double idealWave (int type, double phase)
{
    switch (type)
    {
        case 0:
            return std::sin (twoPi * phase);
        case 1:
            if (phase < 0.25)
                return 4.0 * phase;
            if (phase < 0.75)
                return 2.0 - 4.0 * phase;
            return 4.0 * phase - 4.0;
        case 3:
        {
            // A square whose edges take one table point, the last one rising to the guard value 0.
            const double point = phase * 1024.0;
            if (point < 511.0)
                return 1.0;
            // Half-way down the edge, at point 511.5, this gives 1 - 2 * 0.5 = 0.
            if (point < 512.0)
                return 1.0 - 2.0 * (point - 511.0);
            if (point < 1023.0)
                return -1.0;
            // The last interval climbs from -1 to 0, not to the +1 that the next cycle starts
            // with.
            return point - 1024.0;
        }
        case 8:
            return -idealWave (1, phase);
        default:
            return 0.0;
    }
}

struct ShapeCase
{
    int type;
    float rateHz;
    double sampleRate;
    double tolerance;
};

class LfoTableShapeTest : public testing::TestWithParam<ShapeCase>
{
};
} // namespace

TEST_P (LfoTableShapeTest, FollowsItsWaveformThroughTheSmoothing)
{
    const auto& shape = GetParam();
    torvel::LfoTable lfo;
    lfo.prepare (shape.sampleRate);
    lfo.setRate (shape.rateHz);

    OnePole reference (shape.sampleRate);
    double worst = 0.0;
    // Three cycles whatever the rate: 7 Hz at 96 kHz needs about 41 thousand samples, 0.07 Hz at
    // 48 kHz about 2.06 million.
    const int numSamples = static_cast<int> (3.0 * shape.sampleRate / shape.rateHz);
    for (int i = 0; i < numSamples; ++i)
    {
        const float value = lfo.getNextValue (shape.type);
        // The reference reads the ideal waveform at the point the LFO reports having read.
        const double phase = (lfo.getLastIndex() + static_cast<double> (lfo.getLastFraction())) / torvel::LfoTable::tableSize;
        const double expected = reference (idealWave (shape.type, phase));
        worst = std::max (worst, std::abs (static_cast<double> (value) - expected));
    }
    EXPECT_LT (worst, shape.tolerance);
}

// The square has the widest allowance: its falling edge covers 2 within one table point, whereas
// the sine changes by at most about 2 pi / 1024 = 0.006 per point.
INSTANTIATE_TEST_SUITE_P (Shapes,
                          LfoTableShapeTest,
                          testing::Values (ShapeCase { 0, 1.0f, 44100.0, 1.0e-4 },
                                           ShapeCase { 0, 7.0f, 96000.0, 1.0e-4 },
                                           ShapeCase { 0, 0.07f, 48000.0, 1.0e-4 },
                                           ShapeCase { 1, 3.0f, 48000.0, 1.0e-4 },
                                           ShapeCase { 8, 3.0f, 44100.0, 1.0e-4 },
                                           ShapeCase { 3, 2.0f, 44100.0, 0.03 }));

TEST (LfoTableTest, RampRisesToExactlyOneAndClosesTowardsZero)
{
    torvel::LfoTable lfo;
    EXPECT_EQ (lfo.getTableValue (2, 0), -1.0f);
    EXPECT_EQ (lfo.getTableValue (2, 1023), 1.0f);
    EXPECT_EQ (lfo.getTableValue (2, 1024), 0.0f);
    // The entries 0 to 1023 have 1023 steps between them, so the slope is 2 / 1023, not 2 / 1024.
    // The loop stops before entry 1024, where the value drops from 1 to 0.
    for (int k = 1; k < 1024; ++k)
        ASSERT_NEAR (lfo.getTableValue (2, k) - lfo.getTableValue (2, k - 1), 2.0 / 1023.0, 1.0e-6) << k;
    EXPECT_NEAR (lfo.getTableValue (0, 1024), 0.0f, 1.0e-6f);
    EXPECT_EQ (lfo.getTableValue (3, 511), 1.0f);
    EXPECT_EQ (lfo.getTableValue (3, 512), -1.0f);
}

TEST (LfoTableTest, RandomTableHoldsTwoValuesPerCycleAndRedrawsAtEveryWrap)
{
    constexpr double sampleRate = 48000.0;
    torvel::LfoTable lfo;
    lfo.setRandomSeed (1234);
    lfo.prepare (sampleRate);
    lfo.setRate (480.0f); // 100 samples per cycle

    // Recover the raw table value from the smoothed output by inverting the one-pole.
    const double pole = std::exp (-twoPi * 100.0 / sampleRate);
    // Inverting the filter needs its previous output, and the first sample has none; zero is right
    // as long as the smoothing starts from rest.
    double previous = 0.0;
    std::vector<std::vector<double>> halves (1);
    int lastHalf = 0;
    for (int i = 0; i < 100 * 40; ++i)
    {
        const double smoothed = lfo.getNextValue (4);
        // Solves smoothed = raw * (1 - pole) + pole * previous for raw. Dividing by 1 - pole,
        // about 0.013, magnifies rounding in the float output some 77 times, which the 1.0e-3
        // allowance below has to cover.
        const double raw = (smoothed - pole * previous) / (1.0 - pole);
        previous = smoothed;
        const int half = lfo.getLastIndex() < 512 ? 0 : 1;
        // The first sample must not open a new group, whichever half it falls in: that would leave
        // the initial group empty, and values.front() below needs at least one entry.
        if (i > 0 && half != lastHalf)
            halves.emplace_back();
        lastHalf = half;
        halves.back().push_back (raw);
    }

    std::set<long> distinct;
    for (const auto& values : halves)
    {
        for (double raw : values)
        {
            ASSERT_NEAR (raw, values.front(), 1.0e-3);
            ASSERT_GE (raw, -1.0 - 1.0e-3);
            ASSERT_LT (raw, 1.0 + 1.0e-3);
        }
        // Draws are compared after rounding to 1.0e-4, so 0.12344 is stored as 1234.
        distinct.insert (std::lround (values.front() * 1.0e4));
    }
    // 80 half-cycles, each a fresh draw.
    EXPECT_GE (halves.size(), 79u);
    // Two different draws can round to the same number, so up to two missing entries are accepted.
    EXPECT_GE (distinct.size(), halves.size() - 2);
}

TEST (LfoTableTest, RateLimitsAndTempoSync)
{
    torvel::LfoTable lfo;
    lfo.prepare (44100.0);

    lfo.setRate (0.001f);
    EXPECT_EQ (lfo.getRate(), 0.01f);
    // Asking again for the same too-low rate must still give the limit and not let the raw 0.001
    // through.
    lfo.setRate (0.001f);
    EXPECT_EQ (lfo.getRate(), 0.01f);

    lfo.setRateUnlimited (0.001f);
    EXPECT_EQ (lfo.getRate(), 0.001f);

    lfo.setSync (false, 120.0f, 1.0f); // one cycle per bar of four beats at 120 bpm: 0.5 Hz
    EXPECT_FLOAT_EQ (lfo.getRate(), 0.5f);
    // Tempo over 240 gives bars per second, and the last argument multiplies it: 90 / 240 * 4 =
    // 1.5 Hz.
    lfo.setSync (false, 90.0f, 4.0f);
    EXPECT_FLOAT_EQ (lfo.getRate(), 1.5f);
}

TEST (LfoTableTest, CycleLengthMatchesTheRate)
{
    for (const auto& [rateHz, sampleRate] : { std::pair { 3.0f, 44100.0 }, std::pair { 0.5f, 48000.0 }, std::pair { 11.0f, 96000.0 } })
    {
        torvel::LfoTable lfo;
        lfo.prepare (sampleRate);
        lfo.setRate (rateHz);

        std::vector<int> wraps;
        // Starting below the lowest valid index keeps the first sample from being counted as a
        // wrap.
        int previousIndex = -1;
        for (int i = 0; i < static_cast<int> (4.5 * sampleRate / rateHz); ++i)
        {
            (void)lfo.getNextValue (0);
            if (lfo.getLastIndex() < previousIndex)
                wraps.push_back (i);
            previousIndex = lfo.getLastIndex();
        }
        ASSERT_GE (wraps.size(), 4u);
        // Measured from wrap to wrap, so the starting phase does not matter. Four wraps enclose
        // three cycles, hence the division by one less than the count; the assertion above also
        // keeps that divisor from being zero.
        const double samplesPerCycle = (wraps.back() - wraps.front()) / static_cast<double> (wraps.size() - 1);
        // The position accumulates in single precision, which bends slow rates by up to a few tenths of a percent.
        EXPECT_NEAR (samplesPerCycle / (sampleRate / rateHz), 1.0, 0.004) << rateHz << " Hz at " << sampleRate;
    }
}

TEST (LfoTableTest, RatesAtOrAboveTheSampleRateStayInsideTheTable)
{
    torvel::LfoTable lfo;
    lfo.prepare (44100.0);

    lfo.setRate (44100.0f); // one whole table per sample: every read restarts at point 0
    (void)lfo.getNextValue (3);
    for (int i = 0; i < 100; ++i)
    {
        (void)lfo.getNextValue (3);
        ASSERT_EQ (lfo.getLastIndex(), 0);
        ASSERT_EQ (lfo.getLastFraction(), 0.0f);
    }

    // These rates step over several tables at once or run backwards. At 1.0e9 Hz one sample
    // advances about 23 million points, so wrapping by subtracting or adding a single table length
    // would not bring the index back into range.
    for (const float hz : { 3.0f * 44100.0f, 1.0e9f, -30.0f, -1.0e9f })
    {
        lfo.setRateUnlimited (hz);
        for (int type = 0; type < 10; ++type)
        {
            for (int i = 0; i < 50; ++i)
            {
                ASSERT_TRUE (std::isfinite (lfo.getNextValue (type)));
                ASSERT_TRUE (std::isfinite (lfo.getNextValueScaled (type)));
                ASSERT_TRUE (std::isfinite (lfo.getNextValueCentred (type)));
                ASSERT_GE (lfo.getLastIndex(), 0);
                ASSERT_LT (lfo.getLastIndex(), torvel::LfoTable::tableSize);
            }
        }
    }
}

TEST (LfoTableTest, CentredReadRestsAtTheWaveformsValueAtTheResetPoint)
{
    struct Case
    {
        int type, resetPoint;
        float expected;
    };
    // With zero depth the expected value is (wave + 1) / 2 at the reset point. The triangle at 768
    // is at phase 0.75, where it is -1, giving 0; the sine at 256 is 1, giving 1. Type 12 rests at
    // 0.5, the value of a silent waveform.
    for (const Case& c : { Case { 0, 0, 0.5f }, Case { 0, 256, 1.0f }, Case { 1, 768, 0.0f }, Case { 7, 0, 1.0f }, Case { 3, 600, 0.0f }, Case { 12, 100, 0.5f } })
    {
        torvel::LfoTable lfo;
        lfo.prepare (48000.0);
        lfo.setRate (5.0f);
        lfo.setResetPosition (c.resetPoint);
        // The depth has to be zero before the first read, because that read is already compared
        // with the resting value; a glide would miss it.
        lfo.setDepthNow (0.0f);
        for (int i = 0; i < 1000; ++i)
            ASSERT_FLOAT_EQ (lfo.getNextValueCentred (c.type), c.expected) << "type " << c.type;
    }
}

TEST (LfoTableTest, CentredReadAtFullDepthIsTheUnipolarWave)
{
    torvel::LfoTable lfo;
    lfo.prepare (48000.0);
    lfo.setRate (2.0f);
    OnePole reference (48000.0);
    float lowest = 1.0f, highest = 0.0f;
    // Two full cycles, so both extremes occur. At 2 Hz the 100 Hz smoothing lowers the peak by
    // only about 0.02 %, well inside the 1.0e-3 allowed at the end.
    for (int i = 0; i < 48000; ++i)
    {
        const float value = lfo.getNextValueCentred (0);
        const double phase = (lfo.getLastIndex() + static_cast<double> (lfo.getLastFraction())) / torvel::LfoTable::tableSize;
        ASSERT_NEAR (value, (reference (std::sin (twoPi * phase)) + 1.0) * 0.5, 1.0e-4);
        lowest = std::min (lowest, value);
        highest = std::max (highest, value);
    }
    EXPECT_NEAR (lowest, 0.0f, 1.0e-3f);
    EXPECT_NEAR (highest, 1.0f, 1.0e-3f);
}

TEST (LfoTableTest, ScheduledResetMeetsTheResetPointInPhase)
{
    for (const int delay : { 0, 1, 257, 4410 })
    {
        torvel::LfoTable lfo;
        lfo.prepare (44100.0);
        lfo.setRate (3.3f);
        (void)lfo.getNextValue (0);
        lfo.setResetPosition (300);
        // The phase has to jump now so that it arrives at 300 after the delay. One sample is 3.3 *
        // 1024 / 44100 = 0.0766 points, so 4410 samples cover about 338 points and the start lies
        // before point 0, near 986 after wrapping.
        lfo.scheduleReset (delay);

        float lastPosition = 0.0f;
        for (int i = 0; i < delay; ++i)
        {
            (void)lfo.getNextValue (0);
            lastPosition = static_cast<float> (lfo.getLastIndex()) + lfo.getLastFraction();
        }
        (void)lfo.getNextValue (0);
        EXPECT_EQ (lfo.getLastIndex(), 300) << delay;
        EXPECT_EQ (lfo.getLastFraction(), 0.0f) << delay;
        // With no delay nothing was read before the reset, so there is no earlier position to
        // check.
        if (delay > 0)
        {
            EXPECT_NEAR (lastPosition + lfo.getIncrement(), 300.0f, 1.0f) << "the free-running phase arrives at the reset point";
        }
    }
}

TEST (LfoTableTest, DepthGlidesAndScalesTheOutput)
{
    torvel::LfoTable lfo;
    lfo.prepare (44100.0);
    lfo.setRate (1.0f);
    lfo.setResetPosition (256); // the sine's crest
    lfo.scheduleReset (0);
    // Lets the smoothing settle at the top. At 1 Hz these reads move about 46 points on from 256,
    // and the glide adds about 10, so the square's edge at 511 is not reached.
    for (int i = 0; i < 2000; ++i)
        (void)lfo.getNextValueScaled (3);

    // The square's top: unipolar 1 at full depth, then a 10 ms (441-sample) glide to a quarter.
    EXPECT_NEAR (lfo.getNextValueScaled (3), 1.0f, 1.0e-4f);
    lfo.setDepth (0.25f);
    float value = 0.0f;
    // One step short of the end, a straight glide stands at 0.25 + 0.75 / 441 = 0.2517, so
    // arriving early would fail the next check.
    for (int i = 0; i < 440; ++i)
        value = lfo.getNextValueScaled (3);
    EXPECT_GT (value, 0.25f);
    EXPECT_NEAR (lfo.getNextValueScaled (3), 0.25f, 1.0e-4f);
}
