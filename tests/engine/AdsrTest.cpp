/*
 * Runs the envelope one sample at a time and compares its output, its state and the number of
 * steps spent in a state with closed formulas or exact values. Segment lengths are given in
 * samples, so one call of getNextSample is one unit of length. Notes start and release the
 * envelope, while the moves from delay to attack, decay and sustain, and from release to idle,
 * happen inside getNextSample. That is why the tests read the state after each step. End levels
 * are compared exactly, since a segment has to land on its level and not merely come close.
 */
#include "engine/Adsr.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Steps until the envelope leaves `state`; returns the number of steps taken (the switching step
    included), or -1 after maxSteps. */
int stepsInState (torvel::Adsr& envelope, int state, int maxSteps)
{
    // The state is read after the step, so the step that leaves `state` is counted. The limit
    // turns an envelope that never leaves into a result of -1 and not an endless loop.
    for (int n = 1; n <= maxSteps; ++n)
    {
        envelope.getNextSample();
        if (envelope.getState() != state)
            return n;
    }
    return -1;
}

TEST (Adsr, ConstructionMatchesOneSampleSegments)
{
    const torvel::Adsr constructed;
    torvel::Adsr set;
    set.setAttack (1.0f);
    set.setDecay (1.0f);
    set.setRelease (1.0f);
    set.setSustain (1.0f);

    torvel::Adsr a, b;
    a.noteOn();
    set.noteOn();
    // Compared exactly: a default envelope has to behave as if each length and the sustain level
    // had been set to 1.
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ (a.getNextSample(), set.getNextSample()) << n;
    // This one never gets a note, so it shows the resting state and output straight after
    // construction.
    EXPECT_EQ (constructed.getState(), torvel::Adsr::idle);
    EXPECT_EQ (constructed.getOutput(), 0.0f);
}

TEST (Adsr, AttackAndReleaseFollowTheirExponentialAndArriveAfterTheirLength)
{
    for (const float length : { 1.0f, 2.0f, 44.1f, 441.0f, 4410.0f })
    {
        SCOPED_TRACE (length);
        torvel::Adsr envelope;
        envelope.setAttack (length);
        envelope.setDecay (1000.0f);
        envelope.setRelease (length);

        // Closed forms: an attack from 0 aiming at 1 + ratio, y (n) = (1 + ratio) (1 - q^(n / length)),
        // and a release from 1 aiming at -ratio, y (n) = (1 + ratio) q^(n / length) - ratio, with
        // q = ratio / (1 + ratio): each arrives after `length` steps.
        const double attackQ = 0.01 / 1.01;
        const double releaseQ = 0.0001 / 1.0001;
        // Single-precision accumulation lets long segments arrive a few steps early or late.
        const int slack = 1 + static_cast<int> (0.002f * length);

        envelope.noteOn();
        int steps = 0;
        // The limit lies well above the longest length, 4410, so an envelope that gets stuck fails
        // the checks below and does not hang the run.
        while (envelope.getState() == torvel::Adsr::attacking && steps < 10000)
        {
            const float y = envelope.getNextSample();
            ++steps;
            // The step that arrives is set to the end level and leaves the curve, so only earlier
            // steps are compared. With length 2, step 1 gives 1.01 * (1 - 0.0995) = 0.9095, and
            // step 2 reaches 1 and switches.
            if (envelope.getState() == torvel::Adsr::attacking)
            {
                ASSERT_NEAR (y, 1.01 * (1.0 - std::pow (attackQ, steps / double (length))), 1e-3) << steps;
            }
        }
        EXPECT_NEAR (steps, std::ceil (length), slack);
        EXPECT_EQ (envelope.getOutput(), 1.0f);
        EXPECT_EQ (envelope.getState(), torvel::Adsr::decaying);

        // Released before any decay step is taken, so the release starts from exactly 1, as its
        // closed form assumes.
        envelope.noteOff();
        steps = 0;
        while (envelope.getState() == torvel::Adsr::releasing && steps < 10000)
        {
            const float y = envelope.getNextSample();
            ++steps;
            if (envelope.getState() == torvel::Adsr::releasing)
            {
                ASSERT_NEAR (y, 1.0001 * std::pow (releaseQ, steps / double (length)) - 0.0001, 1e-3) << steps;
            }
        }
        EXPECT_NEAR (steps, std::ceil (length), slack);
        EXPECT_EQ (envelope.getOutput(), 0.0f);
        EXPECT_EQ (envelope.getState(), torvel::Adsr::idle);
    }
}

TEST (Adsr, DecaySettlesAtTheSustainLevelAndHolds)
{
    torvel::Adsr envelope;
    envelope.setAttack (10.0f);
    envelope.setDecay (100.0f);
    envelope.setSustain (0.4f);
    envelope.noteOn();
    // Ten steps are designed, and two more are allowed for rounding.
    ASSERT_NE (stepsInState (envelope, torvel::Adsr::attacking, 12), -1);

    // The decay aims at sustain - ratio from 1, so it covers (1 - sustain + ratio) / ratio of the
    // designed (1 + ratio) / ratio range in log terms: 100 ln (6001) / ln (10001) = 94.5 steps.
    const int decaySteps = stepsInState (envelope, torvel::Adsr::decaying, 200);
    // A segment can only end on a whole step, so 94.5 becomes 95.
    EXPECT_EQ (decaySteps, 95);
    EXPECT_EQ (envelope.getOutput(), 0.4f);
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (envelope.getNextSample(), 0.4f);
    EXPECT_EQ (envelope.getState(), torvel::Adsr::sustaining);
}

TEST (Adsr, ZeroSustainGoesSilentThenReleasesAtOnce)
{
    // The key-click shape at 44.1 kHz: 1 ms attack, 10 ms decay to 0, 10 ms release.
    torvel::Adsr envelope;
    envelope.setAttack (44.1f);
    envelope.setDecay (441.0f);
    envelope.setSustain (0.0f);
    envelope.setRelease (441.0f);
    envelope.noteOn();

    int steps = 0;
    while (envelope.getState() != torvel::Adsr::sustaining && steps < 2000)
    {
        envelope.getNextSample();
        ++steps;
    }
    // Attack and decay are counted together. 44.1 rounds up to 45 steps, and a decay down to 0
    // covers the full designed range, so it takes its whole 441.
    EXPECT_NEAR (steps, 45 + 441, 3);
    EXPECT_EQ (envelope.getOutput(), 0.0f);

    envelope.noteOff();
    // The output is already at the release's end level, so the first step finishes it, whatever
    // length was set.
    EXPECT_EQ (envelope.getNextSample(), 0.0f);
    EXPECT_EQ (envelope.getState(), torvel::Adsr::idle);
}

TEST (Adsr, ZeroAttackJumpsToTheTopInOneStep)
{
    // A factor per step of q^(1 / length) has no value at length 0, so this length needs an answer
    // of its own.
    EXPECT_EQ (torvel::Adsr::coefficient (0.0f, 0.01f), 0.0f);
    torvel::Adsr envelope;
    envelope.setAttack (0.0f);
    envelope.setDecay (10.0f);
    envelope.setSustain (0.5f);
    envelope.noteOn();
    EXPECT_EQ (envelope.getNextSample(), 1.0f);
    EXPECT_EQ (envelope.getState(), torvel::Adsr::decaying);
}

TEST (Adsr, NoteOffWhileIdleDoesNothingAndNoteOnRestartsFromZero)
{
    torvel::Adsr envelope;
    envelope.setAttack (100.0f);
    envelope.noteOff();
    EXPECT_EQ (envelope.getState(), torvel::Adsr::idle);
    EXPECT_EQ (envelope.getNextSample(), 0.0f);

    envelope.noteOn();
    for (int n = 0; n < 50; ++n)
        envelope.getNextSample();
    const float halfway = envelope.getOutput();
    envelope.noteOn();
    // Halfway through, the output is about 0.91. A first step from zero gives about 0.046, under
    // the limit of 0.091, while an attack that went on from the old level would stay above 0.9.
    EXPECT_LT (envelope.getNextSample(), halfway * 0.1f);
}

TEST (Adsr, DelayHoldsTheStartForItsLength)
{
    torvel::Adsr envelope;
    envelope.setDelay (5.0f);
    envelope.setAttack (4.0f);
    envelope.noteOn();
    EXPECT_EQ (envelope.getState(), torvel::Adsr::delaying);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ (envelope.getNextSample(), 0.0f) << n;
    // The fifth silent step already switches the state, so the sixth is the first one that rises.
    EXPECT_EQ (envelope.getState(), torvel::Adsr::attacking);
    EXPECT_GT (envelope.getNextSample(), 0.0f);
}

TEST (Adsr, SustainSetAfterDecayMovesTheAimButKeepsTheCoefficient)
{
    torvel::Adsr early;
    early.setSustain (0.25f);
    early.setDecay (50.0f);

    torvel::Adsr late;
    late.setDecay (50.0f);
    late.setSustain (0.25f);

    for (auto* envelope : { &early, &late })
    {
        // With no attack time both reach the top on their first step, so what is compared is
        // almost wholly the decay.
        envelope->setAttack (0.0f);
        envelope->noteOn();
    }
    for (int n = 0; n < 200; ++n)
        ASSERT_EQ (early.getNextSample(), late.getNextSample()) << n;
    // 200 steps are plenty for a decay of 50, so the output must have landed on the sustain level.
    EXPECT_EQ (late.getOutput(), 0.25f);
}

TEST (Adsr, RatiosHaveAFloor)
{
    torvel::Adsr envelope;
    // With a ratio of 0 a segment would aim at its own end level, which an exponential only
    // approaches. Zero and negative ratios are therefore raised to the floor, and 0.5 passes
    // unchanged.
    envelope.setAttackRatio (0.0f);
    EXPECT_EQ (envelope.getAttackRatio(), 1.0e-9f);
    envelope.setDecayReleaseRatio (-3.0f);
    EXPECT_EQ (envelope.getDecayReleaseRatio(), 1.0e-9f);
    envelope.setDecayReleaseRatio (0.5f);
    EXPECT_EQ (envelope.getDecayReleaseRatio(), 0.5f);
}
} // namespace
