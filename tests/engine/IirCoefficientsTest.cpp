/*
 * Holds the filter designs against responses known in closed form. For types 0 to 11, the impulse
 * response measured through IirFilter and the magnitude and phase that IirCoefficients computes
 * from its own coefficients are both compared with an analogue prototype. prototypeOfType gives
 * that expected value at a frequency already warped and divided by the cut-off, so that the
 * bilinear transform adds no error of its own. The remaining tests check the factory functions and
 * constructors at points where the result can be worked out by hand.
 */
#include "engine/IirCoefficients.h"
#include "engine/IirFilter.h"

#include "engine/FrequencyResponse.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace testing_support;
using torvel::IirCoefficients;
using torvel::IirFilter;

// Includes the 2500 Hz cut-off of the main test and a point 1 Hz above it, and stays below half of
// both sample rates used, 44100 and 48000.
const std::vector<double> frequencyTableHz { 20.0, 180.0, 1000.0, 2500.0, 2501.0, 7000.0, 16000.0, 21000.0 };

// Every digital design is the bilinear image, prewarped at the cut-off, of an analogue prototype.
Complex prototypeOfType (int type, Complex u, double q, double gain)
{
    // The cookbook's bell and shelves reach the square of their amplitude parameter, so it is the
    // root of the gain: 0.25 gives 0.5.
    const double rootGain = std::sqrt (gain);
    // u is j at the cut-off. Types 0 to 2 are first order and ignore q and gain; 3 to 7 use q
    // alone.
    switch (type)
    {
        case 0:
            return 1.0 / (1.0 + u);
        case 1:
            return u / (1.0 + u);
        case 2:
            return (1.0 - u) / (1.0 + u);
        case 3:
            return cookbookPrototype (Cookbook::lowPass, u, q);
        case 4:
            return cookbookPrototype (Cookbook::bandPass, u, q);
        case 5:
            return cookbookPrototype (Cookbook::highPass, u, q);
        case 6:
            return cookbookPrototype (Cookbook::allPass, u, q);
        case 7:
            return cookbookPrototype (Cookbook::notch, u, q);
        case 8:
            return cookbookPrototype (Cookbook::bell, u, q, rootGain);
        case 9:
            return cookbookPrototype (Cookbook::lowShelf, u, q, rootGain);
        case 10:
            return cookbookPrototype (Cookbook::highShelf, u, q, rootGain);
        case 11: // a high shelf of A = gain divided by A: 1/A at 0 Hz, A at half the sample rate
            return (gain * u * u + rootGain * u / q + 1.0) / (u * u + rootGain * u / q + gain);
        default:
            return 0.0;
    }
}

TEST (IirCoefficients, EveryTypeMatchesItsAnaloguePrototypeThroughTheFilter)
{
    constexpr double sampleRate = 48000.0;
    constexpr double cutoffHz = 2500.0;

    for (int type = 0; type <= 11; ++type)
    {
        for (double q : { 0.70710677, 2.5 })
        {
            // One cut and one boost.
            for (double gain : { 0.25, 3.0 })
            {
                IirFilter<double> filter;
                filter.setType (type);
                filter.setCutoff (cutoffHz);
                filter.setResonance (q);
                filter.setGain (gain);
                filter.prepare (64, 1, sampleRate);
                // A sixth of a second. The response must have died away by then, as whatever
                // follows is missing from the transform of h.
                const auto h = measureImpulseResponse ([&] (double x) { return filter.processSample (0, x); }, 8000);

                IirCoefficients<double> set;
                set.design (type, sampleRate, cutoffHz, q, gain);

                for (double hz : frequencyTableHz)
                {
                    const Complex expected = prototypeOfType (type, warpedNormalised (hz, cutoffHz, sampleRate), q, gain);
                    // Relative above 1 and absolute below it: 3e-7 for an expected 3, but still
                    // 1e-7 where a response goes to zero.
                    const double tolerance = 1e-7 * std::max (1.0, std::abs (expected));
                    // The difference is taken between complex values, so a phase error fails here
                    // as well as a wrong magnitude.
                    EXPECT_NEAR (std::abs (responseAt (h, hz, sampleRate) - expected), 0.0, tolerance)
                        << "type " << type << " q " << q << " gain " << gain << " at " << hz;
                    EXPECT_NEAR (set.getMagnitudeForFrequency (hz, sampleRate), std::abs (expected), tolerance);
                    // A response near zero has no meaningful phase, as with the notch at exactly
                    // 2500 Hz.
                    if (std::abs (expected) > 1e-6)
                    {
                        // Phases may differ by whole turns: 3.14 against -3.14 is a difference of
                        // 6.28, which the remainder brings to about -0.003.
                        EXPECT_NEAR (std::remainder (set.getPhaseForFrequency (hz, sampleRate) - std::arg (expected), 2.0 * pi), 0.0, 1e-6);
                    }
                }
            }
        }
    }
}

TEST (IirCoefficients, ClosedFormCornerCases)
{
    // A quarter of the sample rate prewarps to tan (pi / 4) = 1, so both numerator terms are 1 /
    // (1 + 1) and the feedback term is (1 - 1) / (1 + 1) = 0.
    const auto quarterRate = IirCoefficients<double>::makeFirstOrderLowPass (48000.0, 12000.0);
    EXPECT_NEAR (quarterRate.numerator[0], 0.5, 1e-12);
    EXPECT_NEAR (quarterRate.numerator[1], 0.5, 1e-12);
    EXPECT_NEAR (quarterRate.denominator[0], 0.0, 1e-12);

    const auto unityShelf = IirCoefficients<double>::makeLowShelf (44100.0, 300.0, 0.7, 1.0);
    for (double hz : frequencyTableHz)
        EXPECT_NEAR (unityShelf.getMagnitudeForFrequency (hz, 44100.0), 1.0, 1e-12);

    // The gain applies in both directions: 1/4 at 0 Hz and 4 at half the sample rate.
    const auto tiltBy4 = IirCoefficients<double>::makeTilt (44100.0, 1000.0, 0.7, 4.0);
    EXPECT_NEAR (tiltBy4.getMagnitudeForFrequency (0.0, 44100.0), 0.25, 1e-9);
    EXPECT_NEAR (tiltBy4.getMagnitudeForFrequency (22050.0, 44100.0), 4.0, 1e-9);

    // Very low cut-offs are held at a floor, so 1 Hz and 2 Hz must give identical coefficients.
    const auto peakAt1Hz = IirCoefficients<double>::makePeak (44100.0, 1.0, 0.7, 2.0);
    const auto peakAt2Hz = IirCoefficients<double>::makePeak (44100.0, 2.0, 0.7, 2.0);
    EXPECT_EQ (peakAt1Hz.numerator, peakAt2Hz.numerator);
    EXPECT_EQ (peakAt1Hz.denominator, peakAt2Hz.denominator);

    // A set without coefficients has order 0 and answers 0 at any of these frequencies instead of
    // dividing by nothing.
    const IirCoefficients<float> empty;
    EXPECT_EQ (empty.order(), 0);
    for (double hz : { 0.0, 1000.0, 22050.0 })
        EXPECT_EQ (empty.getMagnitudeForFrequency (hz, 44100.0), 0.0);
}

TEST (IirCoefficients, FirstOrderShelvesReachTheSquareOfTheirGain)
{
    // 0.5 ends at 0.25 and 2 at 4, on the shelf's own side only; the other end stays at 1.
    for (double g : { 0.5, 2.0 })
    {
        const auto low = IirCoefficients<double>::makeFirstOrderLowShelf (44100.0, 500.0, g);
        const auto high = IirCoefficients<double>::makeFirstOrderHighShelf (44100.0, 500.0, g);
        EXPECT_NEAR (low.getMagnitudeForFrequency (0.0, 44100.0), g * g, 1e-9);
        EXPECT_NEAR (low.getMagnitudeForFrequency (22050.0, 44100.0), 1.0, 1e-9);
        EXPECT_NEAR (high.getMagnitudeForFrequency (0.0, 44100.0), 1.0, 1e-9);
        EXPECT_NEAR (high.getMagnitudeForFrequency (22050.0, 44100.0), g * g, 1e-9);
    }

    // A gain of 0 gives a filter that passes its input unchanged, not a silent shelf.
    const auto identity = IirCoefficients<double>::makeFirstOrderHighShelf (44100.0, 500.0, 0.0);
    EXPECT_EQ (identity.numerator, (std::vector<double> { 1.0, 0.0 }));
    EXPECT_EQ (identity.denominator, (std::vector<double> { 0.0 }));
}

TEST (IirCoefficients, ConstructorsNormaliseByA0)
{
    // b0, b1, b2, then a0, a1, a2. All are divided by a0 = 2, and a0 itself is not stored, so the
    // denominator starts with a1.
    const IirCoefficients<double> second (2.0, 4.0, 6.0, 2.0, 1.0, 0.5);
    EXPECT_EQ (second.numerator, (std::vector<double> { 1.0, 2.0, 3.0 }));
    EXPECT_EQ (second.denominator, (std::vector<double> { 0.5, 0.25 }));

    // Order 4 needs five values in each array, a0 included: 8 / 4 = 2 and 1 / 4 = 0.25.
    const double b[] { 4.0, 0.0, 0.0, 0.0, 8.0 };
    const double a[] { 4.0, 1.0, 0.0, 0.0, 2.0 };
    const IirCoefficients<double> fourth (b, a, 4);
    EXPECT_EQ (fourth.order(), 4);
    EXPECT_EQ (fourth.numerator.back(), 2.0);
    EXPECT_EQ (fourth.denominator.front(), 0.25);
}
} // namespace
