#include "engine/LfoShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace
{
constexpr double pi = 3.14159265358979323846;

struct ShapeCase
{
    int shape;
    const char* name;
    std::function<double (double)> reference; // value at phase a in radians, 0 <= a < 2 pi
};

class LfoShapeValues : public testing::TestWithParam<ShapeCase>
{
};

TEST_P (LfoShapeValues, FollowTheShapeOverTwoCycles)
{
    const auto& param = GetParam();
    constexpr double stepRate = 2756.25; // 44.1 kHz stepped every 16 samples
    constexpr double rateHz = 3.75;      // exact in single precision, as the rate ramp holds it

    torvel::LfoShapes lfo;
    lfo.setShape (param.shape);
    lfo.setRateGlideTime (0.0);
    lfo.setRate (rateHz);
    lfo.prepare (stepRate); // takes the new rate at once: the glide is 0 steps long
    ASSERT_NEAR (lfo.getIncrement(), 2.0 * pi * rateHz / stepRate, 1e-9);

    const int steps = static_cast<int> (2.0 * stepRate / rateHz);
    for (int n = 0; n < steps; ++n)
    {
        const double a = std::fmod (n * 2.0 * pi * rateHz / stepRate, 2.0 * pi);
        ASSERT_NEAR (lfo.getNextValue(), param.reference (a), 2e-5) << param.name << " step " << n;
    }
}

INSTANTIATE_TEST_SUITE_P (
    DeterministicShapes,
    LfoShapeValues,
    testing::Values (
        ShapeCase { 0, "sine", [] (double a) { return std::sin (a); } },
        // The triangle in phase with the sine is the sine's arcsine, scaled.
        ShapeCase { 1, "triangle", [] (double a) { return 2.0 / pi * std::asin (std::sin (a)); } },
        ShapeCase { 2, "rising ramp", [] (double a) { return a / pi - 1.0; } },
        ShapeCase { 3, "falling ramp", [] (double a) { return 1.0 - a / pi; } },
        ShapeCase { 4, "square", [] (double a) { return a < pi ? 1.0 : -1.0; } },
        ShapeCase { 5, "rising half cosine", [] (double a) { return -std::cos (a / 2.0); } },
        ShapeCase { 6, "falling half cosine", [] (double a) { return std::cos (a / 2.0); } },
        ShapeCase { 7, "rising exponential", [] (double a) { return 1.0 - 2.0 * std::exp (-a * std::log1p (a)); } },
        ShapeCase { 8, "falling exponential", [] (double a) { return 2.0 * std::exp (-a * std::log1p (a)) - 1.0; } },
        ShapeCase { 11, "beyond the last shape", [] (double) { return 0.0; } },
        ShapeCase { -1, "negative shape", [] (double) { return 0.0; } }));

TEST (LfoShapes, BeforePrepareEachCallAdvancesOneRadian)
{
    torvel::LfoShapes lfo;
    for (int n = 1; n <= 5; ++n)
    {
        lfo.getNextValue();
        EXPECT_NEAR (lfo.getPhase(), std::fmod (static_cast<double> (n), 2.0 * pi), 1e-12);
    }
}

TEST (LfoShapes, NewLfoRunsAtOneHertz)
{
    torvel::LfoShapes lfo;
    lfo.setRate (1.0); // the stored rate: nothing changes
    lfo.prepare (1000.0);
    EXPECT_NEAR (lfo.getIncrement(), 2.0 * pi / 1000.0, 1e-12);

    // 1000 steps at 1000 steps per second are one whole cycle: the phase comes back to 0.
    for (int n = 0; n < 1000; ++n)
        lfo.getNextValue();
    EXPECT_NEAR (std::fmod (lfo.getPhase() + 1e-9, 2.0 * pi), 0.0, 1e-6);
}

TEST (LfoShapes, RateGlidesOverTwoThousandTwoHundredFiveSteps)
{
    torvel::LfoShapes lfo;
    lfo.prepare (2000.0);
    lfo.setRate (5.0);

    for (int n = 1; n <= 2205; ++n)
    {
        lfo.getNextValue();
        const double hz = 1.0 + 4.0 * n / 2205.0;
        ASSERT_NEAR (lfo.getIncrement(), 2.0 * pi * hz / 2000.0, 1e-6) << n;
    }
    lfo.getNextValue();
    EXPECT_NEAR (lfo.getIncrement(), 2.0 * pi * 5.0 / 2000.0, 1e-9);
}

TEST (LfoShapes, DepthGlidesOverFiftyMillisecondsOfSteps)
{
    for (const double stepRate : { 44100.0, 3000.0 })
    {
        torvel::LfoShapes lfo;
        lfo.setShape (4); // +1 for the first half cycle: the output is the depth itself
        lfo.setRate (0.01);
        lfo.setRateGlideTime (0.0);
        lfo.prepare (stepRate);
        lfo.setDepth (0.25f);

        const int steps = static_cast<int> (std::floor (0.05 * stepRate));
        for (int n = 1; n <= steps; ++n)
            ASSERT_NEAR (lfo.getNextValue(), 1.0 - 0.75 * n / steps, 1e-4) << stepRate << " step " << n;
        EXPECT_FLOAT_EQ (lfo.getNextValue(), 0.25f);
    }
}

TEST (LfoShapes, DepthIsTakenAtOnceBeforePrepare)
{
    torvel::LfoShapes lfo;
    lfo.setShape (4);
    lfo.setPulseWidth (1.0f);
    lfo.setDepth (0.5f);
    EXPECT_EQ (lfo.getNextValue(), 0.5f);
}

TEST (LfoShapes, SquareFollowsThePulseWidth)
{
    torvel::LfoShapes lfo;
    lfo.setShape (4);
    lfo.setRateGlideTime (0.0);
    lfo.setRate (0.0100001);    // a cycle a thousandth of a step short of 100 steps
    lfo.setPulseWidth (0.305f); // the edge falls half-way between steps 30 and 31
    lfo.prepare (1.0);          // one step per second

    int high = 0;
    for (int n = 0; n < 1000; ++n)
        high += lfo.getNextValue() > 0.0f ? 1 : 0;
    EXPECT_EQ (high, 310);
}

TEST (LfoShapes, SteppedRandomDrawsTwicePerCycleAndHoldsOtherwise)
{
    torvel::LfoShapes lfo;
    lfo.setRandomSeed (1234);
    lfo.setShape (9);
    lfo.setRateGlideTime (0.0);
    lfo.setRate (1.0 / 65.0);
    lfo.prepare (1.0); // 65 steps per cycle: the edge lies between steps 32 and 33

    float previous = lfo.getNextValue();
    int changes = 0;
    std::set<float> values { previous };
    for (int n = 1; n < 65 * 10; ++n)
    {
        const float value = lfo.getNextValue();
        ASSERT_GE (value, -1.0f);
        ASSERT_LT (value, 1.0f);
        if (value != previous)
        {
            ++changes;
            EXPECT_TRUE (n % 65 == 0 || n % 65 == 33) << "a new value only at the edge or the wrap, not at " << n;
        }
        previous = value;
        values.insert (value);
    }
    EXPECT_EQ (changes, 19);
    EXPECT_GT (values.size(), 15u);
}

TEST (LfoShapes, SteppedRandomHoldsItsValueAtAStandingPhase)
{
    torvel::LfoShapes lfo;
    lfo.setShape (9);
    lfo.setRateGlideTime (0.0);
    lfo.setRate (0.0);
    lfo.prepare (100.0);
    const float first = lfo.getNextValue();
    for (int n = 0; n < 500; ++n)
        ASSERT_EQ (lfo.getNextValue(), first);
}

TEST (LfoShapes, SmoothRandomSmoothingFollowsTheRate)
{
    torvel::LfoShapes lfo;
    EXPECT_DOUBLE_EQ (lfo.getRandomSmoothingHz(), 2.0);
    lfo.prepare (2756.25);
    lfo.setRate (0.25);
    EXPECT_DOUBLE_EQ (lfo.getRandomSmoothingHz(), 8.0);
    lfo.setRate (100000.0);
    EXPECT_DOUBLE_EQ (lfo.getRandomSmoothingHz(), 0.0001);
    lfo.setRate (0.001);
    EXPECT_DOUBLE_EQ (lfo.getRandomSmoothingHz(), 0.4999 * 2756.25);
}

TEST (LfoShapes, SmoothRandomStaysBoundedWhenTheStepRateDrops)
{
    // The smoothing is set at one step rate and the LFO is then prepared at half of it, as when the
    // host moves from 44.1 to 22.05 kHz.
    for (const double driftHz : { 0.001, 0.04242, 0.5, 2.0 })
    {
        torvel::LfoShapes lfo;
        lfo.setRandomSeed (99);
        lfo.setShape (10);
        lfo.prepare (2756.25);
        lfo.setRate (driftHz);
        lfo.prepare (1378.125);

        float lowest = 0.0f;
        float highest = 0.0f;
        for (int n = 0; n < 200000; ++n)
        {
            const float value = lfo.getNextValue();
            ASSERT_TRUE (std::isfinite (value)) << driftHz << " Hz, step " << n;
            // Near half the step rate the smoothing overshoots a little, but it must not grow.
            ASSERT_LE (std::abs (value), 2.0f) << driftHz << " Hz, step " << n;
            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
        }
        EXPECT_GT (highest - lowest, 0.2f) << "the shape keeps moving";
    }
}

TEST (LfoShapes, PhaseSettersWrapIntoOneCycle)
{
    torvel::LfoShapes lfo;
    lfo.setPhase (2.0 * pi + 0.5);
    EXPECT_NEAR (lfo.getPhase(), 0.5, 1e-12);
    lfo.setPhase (-1.0);
    EXPECT_EQ (lfo.getPhase(), 0.0);
    lfo.resetPhase (1.25);
    EXPECT_EQ (lfo.getPhase(), 1.25);

    lfo.setRateGlideTime (0.0);
    lfo.setRate (2.0);
    lfo.prepare (1000.0);
    // 1.3 s at 2 Hz: 2.6 cycles; 0.6 of a cycle plus the offset.
    lfo.syncToTime (1.3, 0.1);
    EXPECT_NEAR (lfo.getPhase(), 0.6 * 2.0 * pi + 0.1, 1e-9);
    lfo.syncToTime (0.0, -0.5);
    EXPECT_NEAR (lfo.getPhase(), 2.0 * pi - 0.5, 1e-9);
}
} // namespace
