#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace torvel
{
/** Fast single-precision approximations for per-sample circuit solvers. All are inline, allocation-free
    and safe on the audio thread. Polynomial fits after D'Angelo, Gabrielli & Turchet, "Fast
    approximations of the Wright omega function for virtual analogue modelling" (DAFx 2019). */
namespace fastmath
{
/** Natural logarithm of a positive, normal float: the exponent from the float's bits plus a cubic fit
    of log2 over the mantissa in [1, 2). Absolute error below about 1e-2 in log2 units. */
inline float logPositive (float x) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof (bits));
    const auto exponent = static_cast<float> (static_cast<int> ((bits >> 23) & 0xffu) - 127);

    bits = (bits & 0x007fffffu) | 0x3f800000u; // mantissa m in [1, 2)
    float mantissa = 0.0f;
    std::memcpy (&mantissa, &bits, sizeof (mantissa));

    const float log2Mantissa = ((0.16404256f * mantissa - 1.0988653f) * mantissa + 3.148298f) * mantissa;
    return (log2Mantissa + exponent - 2.2134752f) * 0.6931472f;
}

/** 2^u as power x scale: a cubic fit of 2^f on the fraction f of u and the power of two of u's
    integer part i (the float with i in its exponent; its product with power is exact). Gives 0
    below 2^-126 and saturates at 2^127 on overflow. */
struct PowerOfTwoSplit
{
    float power = 0.0f;
    float scale = 0.0f;
};

inline PowerOfTwoSplit exp2Split (float u) noexcept
{
    if (u < -126.0f)
        return {};

    // floor (u) and u - floor (u), exactly (as std::floor and a subtraction give them). Below 2^22,
    // u rounded to the nearest integer n is (u + 1.5 x 2^23) - 1.5 x 2^23, and u - n is exact; where
    // n is above u, the floor is n - 1 and the fraction (u - n) + 1, which rounds as u - (n - 1)
    // does. The step is written so that the compiler takes it from a comparison mask rather than a
    // branch: the branch would follow u's fraction, which changes from sample to sample as the
    // signal moves, and every wrong guess would throw away the work that runs alongside.
    float whole = 0.0f;
    float fraction = 0.0f;
    constexpr float roundingConstant = 12582912.0f; // 1.5 x 2^23
    constexpr float exactRange = 4194304.0f;        // 2^22
    if (u < exactRange)
    {
        const float nearest = (u + roundingConstant) - roundingConstant;
        const float step = nearest > u ? 1.0f : 0.0f;
        whole = nearest - step;
        fraction = (u - nearest) + step;
    }
    else
    {
        whole = std::floor (u);
        fraction = u - whole;
    }

    // The cubic in Estrin's form: its two halves are computed side by side.
    const float fractionSquared = fraction * fraction;
    const float power = (1.0f + fraction * 0.6931472f) + fractionSquared * (0.22741129f + fraction * 0.07944154f);

    const int exponent = whole > 127.0f ? 127 : static_cast<int> (whole);
    const auto bits = static_cast<std::uint32_t> (exponent + 127) << 23;
    float scale = 0.0f;
    std::memcpy (&scale, &bits, sizeof (scale));
    return { power, scale };
}

constexpr float log2OfE = 1.442695f;

/** e^x as 2^u with u = x / ln 2 (see exp2Split). */
inline float exp (float x) noexcept
{
    const auto split = exp2Split (x * log2OfE);
    return split.power * split.scale;
}

/** The Wright omega function (the w with w + ln w = x) as base + slope x power: power is the
    polynomial part of the exponential, the last thing the approximation computes, and base and slope
    are ready well before it. A loop that feeds omega back can take the product with power as its
    last step. */
struct WrightOmegaSplit
{
    float base = 0.0f;
    float slope = 0.0f;
    float power = 0.0f;

    float value() const noexcept { return base + slope * power; }
};

namespace detail
{
// The first guess's cubic near zero, g (x) = (a x + b) + x^2 (c x + d), and the exponent
// (x - g (x)) / ln 2 of the Newton step, as one cubic in x with the products of the constants
// taken once (in double precision, rounded to single).
constexpr float guessA = 0.36319527f;
constexpr float guessB = 0.63131833f;
constexpr float guessC = -0.0013142931f;
constexpr float guessD = 0.047759313f;
constexpr auto exponentA = static_cast<float> ((1.0 - static_cast<double> (guessA)) * static_cast<double> (log2OfE));
constexpr auto exponentB = static_cast<float> (-static_cast<double> (guessB) * static_cast<double> (log2OfE));
constexpr auto exponentC = static_cast<float> (-static_cast<double> (guessC) * static_cast<double> (log2OfE));
constexpr auto exponentD = static_cast<float> (-static_cast<double> (guessD) * static_cast<double> (log2OfE));
} // namespace detail

/** A piecewise first guess (0 far below zero, a cubic near it, x - ln x for large x) refined by
    one Newton step, split as WrightOmegaSplit describes. */
inline WrightOmegaSplit wrightOmegaSplit (float x) noexcept
{
    constexpr float lowBreak = -3.3414595f;
    constexpr float highBreak = 8.0f;

    // The guess w, and u = (x - w) / ln 2 for the exponential of the Newton step.
    float guess = 0.0f;
    float u = 0.0f;
    if (x < lowBreak)
    {
        u = x * log2OfE;
    }
    else if (x < highBreak)
    {
        // Estrin's form: the two halves of each cubic are computed side by side.
        using namespace detail;
        const float xSquared = x * x;
        guess = (guessA * x + guessB) + xSquared * (guessC * x + guessD);
        u = (exponentA * x + exponentB) + xSquared * (exponentC * x + exponentD);
    }
    else
    {
        guess = x - logPositive (x);
        u = (x - guess) * log2OfE;
    }

    // The Newton step w - (w - e) / (1 + w) written as w^2 / (1 + w) + e / (1 + w): the square and
    // the reciprocal are ready long before the exponential, and e's power of two goes with the
    // reciprocal. Both terms are positive, so the sum loses nothing to cancellation.
    const float reciprocal = 1.0f / (1.0f + guess);
    const auto exponential = exp2Split (u);
    return { guess * guess * reciprocal, exponential.scale * reciprocal, exponential.power };
}

inline float wrightOmega (float x) noexcept
{
    return wrightOmegaSplit (x).value();
}
} // namespace fastmath
} // namespace torvel
