// The fast Wright omega function: its exponential's exact split, its rounding against the plainly written form
// and its distance from the function.
#include "engine/WrightOmega.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
float fromBits (std::uint32_t bits)
{
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

bool sameFloat (float a, float b)
{
    return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof (a)) == 0;
}

/** The exponential's split of u into 2^fraction and 2^whole, taken the plain way: std::floor and
    a subtraction. */
torvel::fastmath::PowerOfTwoSplit exp2SplitWithFloor (float u)
{
    if (u < -126.0f)
        return {};
    const float whole = std::floor (u);
    const float fraction = u - whole;
    const float fractionSquared = fraction * fraction;
    const float power = (1.0f + fraction * 0.6931472f) + fractionSquared * (0.22741129f + fraction * 0.07944154f);
    return { power, std::ldexp (1.0f, whole > 127.0f ? 127 : static_cast<int> (whole)) };
}

TEST (ExponentialSplit, EqualsTheFlooredFormForEveryFloatItMeets)
{
    // Every float from 2^-24 to 130 in magnitude (the Wright omega step meets u from -131 up), and
    // the edges: the fraction and the power of two come out bit for bit as with the floor.
    constexpr std::uint32_t first = 0x33800000u; // 2^-24
    constexpr std::uint32_t last = 0x43020000u;  // 130
    int mismatches = 0;
    const auto check = [&mismatches] (float u) {
        const auto split = torvel::fastmath::exp2Split (u);
        const auto expected = exp2SplitWithFloor (u);
        if (! sameFloat (split.power, expected.power) || ! sameFloat (split.scale, expected.scale))
            ++mismatches;
    };
    for (std::uint32_t bits = first; bits <= last; ++bits)
    {
        check (fromBits (bits));
        check (-fromBits (bits));
    }
    for (const float u : { 0.0f, -0.0f, 1.0e-30f, -1.0e-30f, -126.0f, -125.99999f, 127.5f, 200.0f, 1.0e7f })
        check (u);
    EXPECT_EQ (mismatches, 0);
}
} // namespace

namespace
{
/** The approximation written the plain way: Horner's polynomials and a division in the Newton
    step, with the library's floor. */
float wrightOmegaHorner (float x)
{
    float guess = 0.0f;
    if (x < -3.3414595f)
        guess = 0.0f;
    else if (x < 8.0f)
        guess = ((-0.0013142931f * x + 0.047759313f) * x + 0.36319527f) * x + 0.63131833f;
    else
        guess = x - torvel::fastmath::logPositive (x);

    const float u = (x - guess) * 1.442695f;
    float expTerm = 0.0f;
    if (u >= -126.0f)
    {
        const float whole = std::floor (u);
        const float fraction = u - whole;
        const float power = 1.0f + fraction * (0.6931472f + fraction * (0.22741129f + fraction * 0.07944154f));
        expTerm = std::ldexp (power, whole > 127.0f ? 127 : static_cast<int> (whole));
    }
    return guess - (guess - expTerm) / (1.0f + guess);
}

/** The w with w + ln w = x, by Newton's method in double precision. */
double wrightOmegaReference (double x)
{
    double w = x > 1.0 ? x - std::log (x) : std::exp (x);
    for (int i = 0; i < 100; ++i)
        w -= (w + std::log (w) - x) / (1.0 + 1.0 / w);
    return w;
}

TEST (WrightOmega, DiffersFromThePlainlyWrittenFormOnlyInRounding)
{
    // Estrin's polynomials and the reciprocal change the last places only: a few units at most
    // relative to the result's size (absolute near zero crossings of the guess).
    double worst = 0.0;
    for (float x = -30.0f; x < 60.0f; x += 0.00137f)
    {
        const double fast = torvel::fastmath::wrightOmega (x);
        const double plain = wrightOmegaHorner (x);
        worst = std::max (worst, std::abs (fast - plain) / std::max (std::abs (plain), 1.0e-3));
    }
    EXPECT_LT (worst, 8.0 * std::numeric_limits<float>::epsilon());
}

TEST (WrightOmega, IsAsCloseToTheFunctionAsThePlainlyWrittenForm)
{
    // One Newton step from the piecewise guess: about 4 % at worst (just above the guess's lower
    // break, where it starts from 0), far closer elsewhere; the faster evaluation is no worse.
    double worstFast = 0.0;
    double worstPlain = 0.0;
    for (float x = -30.0f; x < 60.0f; x += 0.00137f)
    {
        const double reference = wrightOmegaReference (static_cast<double> (x));
        worstFast = std::max (worstFast, std::abs (torvel::fastmath::wrightOmega (x) - reference) / reference);
        worstPlain = std::max (worstPlain, std::abs (wrightOmegaHorner (x) - reference) / reference);
    }
    EXPECT_LT (worstPlain, 0.04);
    EXPECT_LE (worstFast, worstPlain + 1.0e-6);
}
} // namespace
