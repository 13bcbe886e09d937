// The floor of the fast exponential against std::floor.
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

TEST (FloorOf, EqualsStdFloorOnEdgeCases)
{
    // The one difference: -0 gives +0, which the exponential treats alike.
    EXPECT_TRUE (sameFloat (torvel::fastmath::floorOf (-0.0f), 0.0f));

    const float inf = std::numeric_limits<float>::infinity();
    for (const float x : { 0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -1.5f, 2.5f, -2.5f, 0.49999997f, -0.49999997f, 0.99999994f, -0.99999994f, -126.3f, 127.99999f, 4194303.5f, -4194303.5f, 4194304.0f, -4194304.0f, 6291455.5f, 8388607.5f, -8388607.5f, 1.0e30f, -1.0e30f, 1.0e-40f, -1.0e-40f, inf, -inf, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_TRUE (sameFloat (torvel::fastmath::floorOf (x), std::floor (x))) << x;
}

TEST (FloorOf, EqualsStdFloorAcrossEveryExponent)
{
    // A stride that is prime to every power of two reaches all exponents and mantissa patterns.
    constexpr std::uint64_t stride = 9973;
    int mismatches = 0;
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += stride)
    {
        const float x = fromBits (static_cast<std::uint32_t> (bits));
        if (! sameFloat (torvel::fastmath::floorOf (x), std::floor (x)))
            ++mismatches;
    }
    EXPECT_EQ (mismatches, 0);
}

TEST (FloorOf, EqualsStdFloorForEveryFloatTheExponentialMeets)
{
    // The exponential of the Wright omega step floors u = (x - w0) / ln 2, which lies between -126
    // and 128: every float from 2^-24 to 130 in magnitude is checked (anything smaller floors to 0
    // or -1 like its neighbours, which the stride test covers).
    constexpr std::uint32_t first = 0x33800000u; // 2^-24
    constexpr std::uint32_t last = 0x43020000u;  // 130
    int mismatches = 0;
    for (std::uint32_t bits = first; bits <= last; ++bits)
    {
        const float x = fromBits (bits);
        if (! sameFloat (torvel::fastmath::floorOf (x), std::floor (x)) || ! sameFloat (torvel::fastmath::floorOf (-x), std::floor (-x)))
            ++mismatches;
    }
    EXPECT_EQ (mismatches, 0);
}
} // namespace
