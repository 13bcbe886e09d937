/*
 * Tests an LFO that moves a step counter once per cycle and returns the step as a scaled value.
 * The mode passed to getNextStepValue selects how the counter moves, and getStep shows the result
 * after the call. The tests choose rates that give a whole number of samples per cycle, so the
 * expected steps can be written out as plain sequences.
 */
#include "engine/LfoVowel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using torvel::LfoVowel;

// The step reached at the start of each of the first cycles, sampled half-way through each cycle.
std::vector<int> stepsPerCycle (LfoVowel& lfo, int mode, int cycles, int samplesPerCycle)
{
    // Reading mid-cycle keeps clear of the wraps, where rounding could move a step by a sample.
    // The caller's rate must match samplesPerCycle, and lfo keeps its advanced state afterwards.
    std::vector<int> steps;
    for (int n = 0; n < cycles * samplesPerCycle; ++n)
    {
        lfo.getNextStepValue (mode);
        if (n % samplesPerCycle == samplesPerCycle / 2)
            steps.push_back (lfo.getStep());
    }
    return steps;
}

TEST (LfoVowel, StepSequencesOfTheCountingModes)
{
    struct Case
    {
        int mode;
        int maxStep;
        std::vector<int> expected;
    };
    // Mode 10 wraps from maxStep to 0, and mode 11 counts down, so its first move from 0 goes to
    // 3. Modes 12 and 13 turn at the ends without repeating the end step: the pattern lasts 2 *
    // maxStep cycles, 4 for maxStep 2.
    const std::vector<Case> cases {
        { 10, 3, { 0, 1, 2, 3, 0, 1, 2, 3 } },
        { 11, 3, { 0, 3, 2, 1, 0, 3, 2, 1 } },
        { 12, 3, { 0, 1, 2, 3, 2, 1, 0, 1 } },
        { 13, 3, { 0, 1, 2, 3, 2, 1, 0, 1 } }, // from 0 the first downward move turns at once
        { 13, 2, { 0, 1, 2, 1, 0, 1, 2, 1 } },
        { 7, 3, { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        LfoVowel lfo;
        lfo.setMaxStep (c.maxStep);
        lfo.prepare (1000.0);
        lfo.setRate (10.0f); // 100 samples per cycle
        EXPECT_EQ (stepsPerCycle (lfo, c.mode, 8, 100), c.expected) << "mode " << c.mode;
    }
}

TEST (LfoVowel, ConstructionValuesAlternateBetweenTheFirstTwoSteps)
{
    // Neither rate nor step limit is set here: the expected values rest on defaults of 1 Hz, or
    // 1000 samples per cycle, and a highest step of 1.
    LfoVowel lfo;
    lfo.prepare (1000.0);
    std::vector<float> values;
    for (int n = 0; n < 3000; ++n)
    {
        const float v = lfo.getNextStepValue (10);
        if (n % 1000 == 500)
            values.push_back (v);
    }
    EXPECT_EQ (values, (std::vector<float> { 0.0f, 1.0f / 9.0f, 0.0f }));
}

TEST (LfoVowel, RandomModeStaysWithinTheCounterRange)
{
    LfoVowel lfo;
    lfo.setMaxStep (5);
    lfo.prepare (1000.0);
    lfo.setRate (100.0f);
    std::vector<int> seen (6, 0);
    for (int n = 0; n < 20000; ++n)
    {
        lfo.getNextStepValue (4);
        // These assertions must precede the count, as an out-of-range step would index outside the
        // six entries of seen.
        ASSERT_GE (lfo.getStep(), 0);
        ASSERT_LE (lfo.getStep(), 5);
        ++seen[static_cast<size_t> (lfo.getStep())];
    }
    for (int count : seen)
        EXPECT_GT (count, 0);
}

TEST (LfoVowel, RatesAndTempoSync)
{
    LfoVowel lfo;
    lfo.setRate (0.0f);
    EXPECT_FLOAT_EQ (lfo.getRate(), 0.01f);
    lfo.setRateUnlimited (-2.0f);
    EXPECT_FLOAT_EQ (lfo.getRate(), -2.0f);
    lfo.setSync (120.0f, 1.0f);
    EXPECT_FLOAT_EQ (lfo.getRate(), 0.5f);
    // A tempo of zero would give 0 Hz, so the lower limit applies.
    lfo.setSync (0.0f, 1.0f);
    EXPECT_FLOAT_EQ (lfo.getRate(), 0.01f);
}

TEST (LfoVowel, ScheduledPositionCountsCyclesBackFromTheLastStep)
{
    LfoVowel lfo;
    lfo.prepare (1000.0);
    lfo.setRate (1.0f);
    lfo.schedulePosition (2500, 10); // two and a half cycles
    // The half cycle shows up as position 128, and the two whole cycles take the step from 9 back
    // to 7.
    EXPECT_NEAR (lfo.getPosition(), 128.0f, 1e-3f);
    EXPECT_EQ (lfo.getStep(), 7);

    lfo.schedulePosition (2500, 11);
    EXPECT_EQ (lfo.getStep(), 8);
    EXPECT_EQ (lfo.getScheduledSamples(), 2500);

    // The output scale: (step + offset) mod numSteps over numSteps - 1.
    lfo.setOffset (3);
    // Uses the step 8 left by the mode 11 call above: (8 + 3) mod 10 = 1, over 9.
    EXPECT_FLOAT_EQ (lfo.getNextStepValue (10), 1.0f / 9.0f);
}
} // namespace
