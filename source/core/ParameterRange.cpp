/*
 * Supplies the curves between a normalised 0..1 position and a plain value. makeParameterRange
 * picks a pair of functions by kind and stores it in the range, which later calls them with its
 * start, its end and the value to convert. The two functions of a pair undo each other within the
 * range, so a change to one needs the matching change in its partner, or values would shift on a
 * round trip.
 */
#include "ParameterRange.h"

#include <cmath>

namespace torvel
{
namespace
{
using Range = juce::NormalisableRange<float>;

float identity (float, float, float x)
{
    return x;
}

// Logarithmic kinds work in single precision throughout.
float logToPlain (float s, float e, float v)
{
    // Equal steps of v multiply the value by equal factors: from 20 to 20000, v = 0.5 gives about
    // 632. Both bounds must be above 0 and differ.
    return std::exp (std::log (s) + (std::log (e) - std::log (s)) * v);
}

float logToNormalised (float s, float e, float x)
{
    // Zero and negative values have no finite logarithm, so they map to the bottom of the range.
    if (x <= 0.0f)
        return 0.0f;

    return (std::log (x) - std::log (s)) / (std::log (e) - std::log (s));
}

// Power kinds form the differences in single precision and the rest in double precision.
float powerToPlain (float s, float e, float v, double exponent)
{
    const float span = e - s;
    // With exponent 4 over 0..10, v = 0.5 gives 0.625, leaving most of the travel to small values.
    return static_cast<float> (static_cast<double> (s) + static_cast<double> (span) * std::pow (static_cast<double> (v), exponent));
}

float powerToNormalised (float s, float e, float x, double exponent)
{
    const float offset = x - s;
    const float span = e - s;
    // x must not lie below s: a negative base with a fractional exponent gives NaN.
    return static_cast<float> (std::pow (static_cast<double> (offset) / static_cast<double> (span), 1.0 / exponent));
}

float linearToPlain (float s, float e, float v)
{
    const float span = e - s;
    return static_cast<float> (static_cast<double> (s) + static_cast<double> (span) * static_cast<double> (v));
}

float linearToNormalised (float s, float e, float x)
{
    const float offset = x - s;
    const float span = e - s;
    return static_cast<float> (static_cast<double> (offset) / static_cast<double> (span));
}

float squared (float x)
{
    // The square of a float fits a double exactly, so the result is rounded only once.
    const auto wide = static_cast<double> (x);
    return static_cast<float> (wide * wide);
}

// Gain curve: with a start below 1 the lower half of the travel is a square law up to unity gain.
float gainToPlain (float s, float e, float v)
{
    if (s >= 1.0f)
        return logToPlain (s, e, v);

    if (e > 1.0f)
    {
        // From 0 to 4, v = 0.25 gives 0.25, v = 0.5 gives 1 and v = 0.75 gives 2.5. Both halves
        // meet at unity, so the curve has no jump.
        if (v <= 0.5f)
            return squared (s + 2.0f * (1.0f - s) * v);

        return 1.0f + (v - 0.5f) * 2.0f * (e - 1.0f);
    }

    return squared (s + (e - s) * v);
}

float gainToNormalised (float s, float e, float x)
{
    if (s >= 1.0f)
        return logToNormalised (s, e, x);

    if (e > 1.0f)
    {
        // The split at a gain of 1 mirrors the split at 0.5 in gainToPlain and has to move with
        // it.
        if (x <= 1.0f)
            return (std::pow (x, 0.5f) - s) * 0.5f / (1.0f - s);

        return 0.5f + (x - 1.0f) * 0.5f / (e - 1.0f);
    }

    return (std::pow (x, 0.5f) - s) / (e - s);
}

// The bipolar scales ignore their bounds: -100..100 in a straight line.
constexpr float bipolarHalfSpan = 100.0f;
constexpr float bipolarScale = 0.005f;

float bipolarToPlain (float, float, float v)
{
    return 2.0f * bipolarHalfSpan * v - bipolarHalfSpan;
}
float bipolarToNormalised (float, float, float x)
{
    return (bipolarHalfSpan + x) * bipolarScale;
}
} // namespace

juce::NormalisableRange<float> makeParameterRange (int kind, float lower, float upper)
{
    // A negative kind turns into a large unsigned number and ends in the default branch.
    switch (static_cast<juce::uint32> (kind))
    {
        case 0:
        case 1:
        case 10:
            return Range (0.0f, 1.0f, identity, identity);
        case 2:
            return Range (lower, upper, gainToPlain, gainToNormalised);
        case 3:
        case 4:
            return Range (lower, upper, logToPlain, logToNormalised);
        case 5:
            // The range's functions take three arguments, so small lambdas fix the exponent; both
            // must use the same one.
            return Range (
                lower,
                upper,
                [] (float s, float e, float v) { return powerToPlain (s, e, v, 4.0); },
                [] (float s, float e, float x) { return powerToNormalised (s, e, x, 4.0); });
        case 6:
            return Range (lower, upper, linearToPlain, linearToNormalised);
        case 7:
            return Range (
                lower,
                upper,
                [] (float s, float e, float v) { return powerToPlain (s, e, v, 2.0); },
                [] (float s, float e, float x) { return powerToNormalised (s, e, x, 2.0); });
        case 8:
        case 9:
        case 11:
            // The stored bounds repeat the fixed span, because the bipolar functions ignore the
            // start and end they are given.
            return Range (-bipolarHalfSpan, bipolarHalfSpan, bipolarToPlain, bipolarToNormalised);
        case 12:
            // A straight line over its own bounds, so that every value of -200..0 can be reached.
            return Range (-200.0f, 0.0f, linearToPlain, linearToNormalised);
        default:
            return Range (lower, upper);
    }
}
} // namespace torvel
