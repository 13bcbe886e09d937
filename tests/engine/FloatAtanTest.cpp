// The inline arctangent against the C library's atanf, and its four-lane form against the scalar one.
#include "engine/FloatAtan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gnu/libc-version.h>

namespace
{
std::uint32_t bitsOf (float x)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

float fromBits (std::uint32_t bits)
{
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

/** Distance in units in the last place between two finite floats of the same sign, else 0 when both are NaN. */
std::uint32_t ulpDistance (float a, float b)
{
    if (std::isnan (a) && std::isnan (b))
        return 0;
    const auto ordered = [] (float x) {
        const auto bits = static_cast<std::int64_t> (bitsOf (x));
        return bits & 0x80000000 ? -(bits & 0x7fffffff) : bits;
    };
    const auto difference = ordered (a) - ordered (b);
    return static_cast<std::uint32_t> (difference < 0 ? -difference : difference);
}

/** The same fdlibm code is the C library's own atanf in glibc 2.36 (Debian 12): there the two
    agree bit for bit; another library may round differently, but not by more than one place. */
std::uint32_t allowedUlps()
{
    return std::string (gnu_get_libc_version()) == "2.36" ? 0u : 1u;
}

TEST (AtanFloat, EqualsTheLibraryOnSpecialValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const float x : { 0.0f, -0.0f, 1.0e-30f, -1.0e-40f, 0.4375f, 0.6875f, 1.0f, -1.1875f, 2.4375f, 1.0e10f, 33554432.0f, -inf, inf })
        EXPECT_LE (ulpDistance (torvel::atanFloat (x), std::atan (x)), allowedUlps()) << x;
    EXPECT_TRUE (std::isnan (torvel::atanFloat (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ (bitsOf (torvel::atanFloat (-0.0f)), bitsOf (-0.0f));
}

TEST (AtanFloat, EqualsTheLibraryAcrossEveryExponent)
{
    std::uint32_t worst = 0;
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 4093)
    {
        const float x = fromBits (static_cast<std::uint32_t> (bits));
        worst = std::max (worst, ulpDistance (torvel::atanFloat (x), std::atan (x)));
    }
    EXPECT_LE (worst, allowedUlps());
}

TEST (AtanFloat, EqualsTheLibraryOnEveryFloatOfTheOverdrivesRange)
{
    // The overdrive's soft limiter takes atan of up to about 10 in magnitude: every float from
    // 2^-20 to 16 of either sign, in steps of 7 units in the last place.
    std::uint32_t worst = 0;
    for (std::uint32_t bits = 0x35800000u; bits <= 0x41800000u; bits += 7)
    {
        const float x = fromBits (bits);
        worst = std::max ({ worst, ulpDistance (torvel::atanFloat (x), std::atan (x)), ulpDistance (torvel::atanFloat (-x), std::atan (-x)) });
    }
    EXPECT_LE (worst, allowedUlps());
}
} // namespace

namespace
{
TEST (AtanFloatBlock, EqualsTheScalarFormOnEveryLaneAndTail)
{
    // Every exponent and sign, NaN and the infinities, in blocks whose lengths leave tails of 0 to 3.
    std::vector<float> input;
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 2039)
        input.push_back (fromBits (static_cast<std::uint32_t> (bits)));
    for (std::uint32_t bits = 0x3e000000u; bits <= 0x41000000u; bits += 101) // 0.125 .. 8, densely
    {
        input.push_back (fromBits (bits));
        input.push_back (-fromBits (bits));
    }
    for (const float x : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 0.0f, -0.0f })
        input.push_back (x);

    for (const size_t tail : { 0u, 1u, 2u, 3u })
    {
        const auto length = input.size() - input.size() % 4 - (tail == 0 ? 0 : 4 - tail);
        std::vector<float> output (length);
        torvel::atanFloat (input.data(), output.data(), static_cast<int> (length));
        size_t mismatches = 0;
        for (size_t i = 0; i < length; ++i)
            if (bitsOf (output[i]) != bitsOf (torvel::atanFloat (input[i])) && ! (std::isnan (output[i]) && std::isnan (input[i])))
                ++mismatches;
        EXPECT_EQ (mismatches, 0u) << "tail " << tail;
    }

    // In place.
    auto inPlace = input;
    torvel::atanFloat (inPlace.data(), inPlace.data(), static_cast<int> (inPlace.size()));
    for (size_t i = 0; i < input.size(); i += 997)
        EXPECT_TRUE (bitsOf (inPlace[i]) == bitsOf (torvel::atanFloat (input[i])) || std::isnan (input[i]));
}
} // namespace
