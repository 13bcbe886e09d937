/*
 * Checks the compander in both roles, compress and expand, on channel 0. Constant input is chained
 * through a compressor and an expander with equal time settings, and an instance fed negated input
 * shows odd symmetry.
 */
#include "engine/QuadraticCompander.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using torvel::QuadraticCompander;

TEST (QuadraticCompander, ConstantInputSettlesAtItsSquareRootAndExpandsBack)
{
    for (double x : { 1.0e-3, 0.2, 1.0, 9.0 })
    {
        QuadraticCompander compressor, expander;
        for (auto* c : { &compressor, &expander })
        {
            c->setTime (0.02);
            c->prepare (64, 1, 44100.0);
        }
        float y = 0.0f, back = 0.0f;
        for (int n = 0; n < 44100; ++n)
        {
            // The compressor output feeds the expander within the same sample: an input of 9
            // settles at 3 and returns to 9.
            y = compressor.compress (0, static_cast<float> (x));
            back = expander.expand (0, y);
        }
        EXPECT_NEAR (y, std::sqrt (x), 1e-5 * std::sqrt (x)) << x;
        EXPECT_NEAR (back, x, 1e-4 * x) << x;
    }
}

TEST (QuadraticCompander, ExpandingSilenceGivesSilenceAndBothRolesAreOdd)
{
    QuadraticCompander compander, mirror;
    for (auto* c : { &compander, &mirror })
        c->prepare (64, 1, 44100.0);
    EXPECT_EQ (compander.expand (0, 0.0f), 0.0f);

    juce::Random random (14);
    for (int n = 0; n < 3000; ++n)
    {
        const float x = random.nextFloat();
        // Both instances change role together every 300 samples, so their states stay comparable.
        if ((n / 300) % 2 == 1)
            ASSERT_EQ (compander.expand (0, x), -mirror.expand (0, -x));
        else
            ASSERT_EQ (compander.compress (0, x), -mirror.compress (0, -x));
    }
}
} // namespace
