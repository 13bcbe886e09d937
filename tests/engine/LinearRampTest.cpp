/*
 * Tests a ramp that moves in equal steps towards a target and then holds it. reset fixes the
 * number of steps, setTarget starts a ramp from the current value, and getNextValue advances it by
 * one step. Some tests read the public fields current, step and countdown directly, to see effects
 * that the returned values would not show.
 */
#include "engine/LinearRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using torvel::LinearRamp;

// Collects the value after each step; the ramp stays advanced, so a later call continues from
// there.
std::vector<float> advance (LinearRamp& ramp, int numSteps)
{
    std::vector<float> values;
    for (int i = 0; i < numSteps; ++i)
        values.push_back (ramp.getNextValue());

    return values;
}

TEST (LinearRamp, UnpreparedRampGlidesFromItsStartValueOver441Steps)
{
    LinearRamp ramp;
    ramp.setTarget (1.0f);

    const auto values = advance (ramp, 441);

    // Reference: a straight line from 0.01 to 1 in 441 steps, computed in double precision.
    for (size_t i = 0; i + 1 < values.size(); ++i)
        EXPECT_NEAR (values[i], 0.01 + (1.0 - 0.01) * static_cast<double> (i + 1) / 441.0, 1.0e-4) << "step " << i + 1;

    EXPECT_LT (values[439], 1.0f);
    // Adding up 441 rounded steps could end slightly beside 1, so exact equality needs the target
    // itself to be returned.
    EXPECT_EQ (values[440], 1.0f) << "the last step lands exactly on the target";
    EXPECT_FALSE (ramp.isRunning());
}

struct LengthCase
{
    double sampleRate;
    double seconds;
    int expectedSteps;
};

class LinearRampLength : public testing::TestWithParam<LengthCase>
{
};

TEST_P (LinearRampLength, ResetSetsTheStepCountFromRateAndTime)
{
    const auto& c = GetParam();
    LinearRamp ramp;
    ramp.reset (c.sampleRate, c.seconds);
    ramp.setTarget (2.0f);

    int steps = 0;
    // Ends when the ramp reports that it has stopped; for a length of zero the body does not run
    // at all.
    while (ramp.isRunning())
    {
        ramp.getNextValue();
        ++steps;
    }

    EXPECT_EQ (steps, c.expectedSteps);
    EXPECT_EQ (ramp.getNextValue(), 2.0f);
}

// The product of rate and time is cut down to a whole number. 0.01f is slightly below 0.01, so
// 44100 times it is just under 441 and gives 440; 8000 * 0.0001 = 0.8 gives 0.
INSTANTIATE_TEST_SUITE_P (Rates,
                          LinearRampLength,
                          testing::Values (LengthCase { 44100.0, 0.01, 441 },
                                           LengthCase { 44100.0, static_cast<double> (0.01f), 440 }, // a time held in single precision
                                           LengthCase { 48000.0, 0.01, 480 },
                                           LengthCase { 96000.0, 0.01, 960 },
                                           LengthCase { 44100.0, 0.02, 882 },
                                           LengthCase { 8000.0, 0.0001, 0 }));

TEST (LinearRamp, ZeroLengthRampJumpsAtOnce)
{
    LinearRamp ramp;
    ramp.reset (44100.0, 0.0);
    ramp.setTarget (0.7f);

    // Read before getNextValue is called, which shows that setTarget itself makes the jump.
    EXPECT_EQ (ramp.current, 0.7f);
    EXPECT_FALSE (ramp.isRunning());
    EXPECT_EQ (ramp.getNextValue(), 0.7f);
}

TEST (LinearRamp, StoppedRampReturnsItsTargetAndLeavesCurrentAlone)
{
    LinearRamp ramp;
    ramp.reset (44100.0, 0.01);
    ramp.setTarget (0.5f);
    advance (ramp, 441);
    const float reached = ramp.current;

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (ramp.getNextValue(), 0.5f);

    EXPECT_EQ (ramp.current, reached);
    // Idle calls must not count below zero.
    EXPECT_EQ (ramp.countdown, 0);
}

TEST (LinearRamp, SameTargetWhileRunningLeavesTheRampUnchanged)
{
    LinearRamp ramp;
    ramp.setTarget (1.0f);
    advance (ramp, 100);
    const int countdown = ramp.countdown;
    const float step = ramp.step;

    // Starting afresh here would spread the remaining 0.7655 over another 441 steps, cutting the
    // step from 0.002245 to 0.001736 and delaying the arrival by 100 samples.
    ramp.setTarget (1.0f);

    EXPECT_EQ (ramp.countdown, countdown);
    EXPECT_EQ (ramp.step, step);
}

TEST (LinearRamp, NewTargetWhileRunningStartsAFreshRampFromTheValueReached)
{
    LinearRamp ramp;
    ramp.reset (1000.0, 0.1); // 100 steps
    ramp.setCurrentAndTarget (0.0f);
    ramp.setTarget (1.0f);
    advance (ramp, 50);
    const float reached = ramp.current;
    EXPECT_NEAR (reached, 0.5f, 1.0e-5f);

    ramp.setTarget (0.0f);
    const auto values = advance (ramp, 100);

    // The new ramp takes the full 100 steps, not the 50 that were left: from 0.5 the first value
    // is 0.5 - 0.005 = 0.495.
    EXPECT_NEAR (values.front(), reached - reached / 100.0f, 1.0e-5f);
    EXPECT_EQ (values.back(), 0.0f);
}

TEST (LinearRamp, SetCurrentAndTargetStopsTheRamp)
{
    LinearRamp ramp;
    ramp.setTarget (1.0f);
    advance (ramp, 3);

    // Called after 3 of 441 steps, so the ramp has to be abandoned and not merely retargeted.
    ramp.setCurrentAndTarget (0.25f);

    EXPECT_FALSE (ramp.isRunning());
    EXPECT_EQ (ramp.getNextValue(), 0.25f);
    EXPECT_EQ (ramp.current, 0.25f);
}
} // namespace
