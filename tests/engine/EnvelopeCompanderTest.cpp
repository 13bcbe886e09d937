/*
 * Checks the compander's starting floor, its output limit and its symmetry between positive and
 * negative input. The random tests fix their seeds, so a failure repeats.
 */
#include "engine/EnvelopeCompander.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using torvel::EnvelopeCompander;

TEST (EnvelopeCompander, FirstSamplesAfterResetDivideByTheFloorAndClip)
{
    struct Case
    {
        float input, expected;
    };
    // The expected values follow from a floor of 1e-5: 1e-6 / 1e-5 is 0.1, while 0.5 / 1e-5 would
    // be 50000 and clips to 1.
    const std::vector<Case> cases { { 1.0e-6f, 0.1f }, { -2.0e-6f, -0.2f }, { 0.5f, 1.0f }, { -3.0f, -1.0f }, { 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        EnvelopeCompander compander;
        compander.setTime (0.01f);
        compander.prepare (64, 1, 44100.0);
        EXPECT_NEAR (compander.compress (0, c.input), c.expected, 1e-6f) << c.input;
    }
}

TEST (EnvelopeCompander, OutputNeverLeavesUnity)
{
    EnvelopeCompander compander;
    compander.prepare (64, 2, 48000.0);
    juce::Random random (12);
    for (int n = 0; n < 20000; ++n)
    {
        // The peak level switches between 10 and 1e-4, a jump of 100 dB, every 500 samples.
        const float x = (random.nextFloat() * 2.0f - 1.0f) * (n % 1000 < 500 ? 10.0f : 1.0e-4f);
        ASSERT_LE (std::abs (compander.compress (1, x)), 1.0f);
    }
}

TEST (EnvelopeCompander, ExpandingSilenceGivesSilenceAndBothRolesAreOdd)
{
    EnvelopeCompander compander, mirror;
    for (auto* c : { &compander, &mirror })
        c->prepare (64, 1, 44100.0);
    EXPECT_EQ (compander.expand (0, 0.0f), 0.0f);
    EXPECT_EQ (mirror.expand (0, -0.0f), 0.0f);

    juce::Random random (13);
    for (int n = 0; n < 3000; ++n)
    {
        // The role swaps every 300 samples without a reset, so the symmetry must survive the state
        // one role leaves to the other.
        const float x = random.nextFloat();
        if ((n / 300) % 2 == 1)
            ASSERT_EQ (compander.expand (0, x), -mirror.expand (0, -x));
        else
            ASSERT_EQ (compander.compress (0, x), -mirror.compress (0, -x));
    }
}
} // namespace
