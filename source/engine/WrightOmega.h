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

/** floor (x), exactly, except that -0 gives +0 (all the exponential below needs). Below 2^22 in magnitude x is rounded to the nearest integer by adding and
    removing 1.5 x 2^23 (all such sums have no fraction bits left) and stepped down where that
    rounded up: a few additions instead of the float-to-integer round trip of std::floor without
    SSE4.1. Needs the default round-to-nearest mode. */
inline float floorOf (float x) noexcept
{
    constexpr float roundingConstant = 12582912.0f; // 1.5 x 2^23
    constexpr float exactRange = 4194304.0f;        // 2^22
    if (! (x < exactRange && x > -exactRange))
        return std::floor (x);

    const float nearest = (x + roundingConstant) - roundingConstant;
    return nearest > x ? nearest - 1.0f : nearest;
}

/** e^x as 2^u with u = x / ln 2: a cubic fit of 2^f on the fraction f and the integer part i placed
    straight into the float's exponent. Returns 0 below 2^-126; saturates at 2^127 on overflow. */
inline float exp (float x) noexcept
{
    const float u = x * 1.442695f;
    if (u < -126.0f)
        return 0.0f;

    const float whole = floorOf (u);
    const float fraction = u - whole;
    // The cubic in Estrin's form: its two halves are computed side by side.
    const float fractionSquared = fraction * fraction;
    const float power = (1.0f + fraction * 0.6931472f) + fractionSquared * (0.22741129f + fraction * 0.07944154f);

    const int exponent = whole > 127.0f ? 127 : static_cast<int> (whole);
    const auto bits = static_cast<std::uint32_t> (exponent + 127) << 23;
    float scale = 0.0f;
    std::memcpy (&scale, &bits, sizeof (scale));
    return power * scale;
}

/** Wright omega function: the w with w + ln w = x. A piecewise first guess (0 far below zero, a cubic
    near it, x - ln x for large x) refined by one Newton step. */
inline float wrightOmega (float x) noexcept
{
    constexpr float lowBreak = -3.3414595f;
    constexpr float highBreak = 8.0f;

    float guess = 0.0f;
    if (x < lowBreak)
        guess = 0.0f;
    else if (x < highBreak)
        guess = (0.36319527f * x + 0.63131833f) + (x * x) * (-0.0013142931f * x + 0.047759313f); // Estrin's form
    else
        guess = x - logPositive (x);

    // The Newton step w - (w - e) / (1 + w) written as (w^2 + e) / (1 + w): the square and the
    // reciprocal are ready long before the exponential, which is then followed by one addition and
    // one multiply. Both terms are positive, so the sum loses nothing to cancellation.
    const float reciprocal = 1.0f / (1.0f + guess);
    const float guessSquared = guess * guess;
    const float expTerm = exp (x - guess);
    return (guessSquared + expTerm) * reciprocal;
}
} // namespace fastmath
} // namespace torvel
