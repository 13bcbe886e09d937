#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace torvel
{
/** Single-precision arctangent, inline: fdlibm's atanf (argument reduction about 0.5, 1 and 1.5,
    then an odd polynomial of degree 23), which the GNU C library's atanf of Debian 12 (glibc 2.36)
    also is: the two agree on every one of the 2^32 floats. Inlined, it costs no call, so loops
    that take one per sample keep their state in registers.

    The argument reduction, the constants and the polynomial follow fdlibm's s_atanf.c:
    Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved. Developed at SunPro, a Sun
    Microsystems, Inc. business. Permission to use, copy, modify, and distribute this software is
    freely granted, provided that this notice is preserved. */
inline float atanFloat (float x) noexcept
{
    // atan of 0.5, 1, 1.5 and infinity, each split into a high and a low part.
    constexpr float atanHigh[] = { 4.6364760399e-01f, 7.8539812565e-01f, 9.8279368877e-01f, 1.5707962513e+00f };
    constexpr float atanLow[] = { 5.0121582440e-09f, 3.7748947079e-08f, 3.4473217170e-08f, 7.5497894159e-08f };
    constexpr float series[] = { 3.3333334327e-01f, -2.0000000298e-01f, 1.4285714924e-01f, -1.1111110449e-01f, 9.0908870101e-02f, -7.6918758452e-02f, 6.6610731184e-02f, -5.8335702866e-02f, 4.9768779427e-02f, -3.6531571299e-02f, 1.6285819933e-02f };

    std::int32_t bits = 0;
    std::memcpy (&bits, &x, sizeof (bits));
    const std::int32_t magnitude = bits & 0x7fffffff;

    int range = -1;
    if (magnitude >= 0x4c000000) // |x| >= 2^25, infinities and NaN
    {
        if (magnitude > 0x7f800000)
            return x + x;
        return bits > 0 ? atanHigh[3] + atanLow[3] : -atanHigh[3] - atanLow[3];
    }
    if (magnitude < 0x3ee00000) // |x| < 0.4375
    {
        if (magnitude < 0x31000000) // |x| < 2^-29
            return x;
    }
    else
    {
        x = std::fabs (x);
        if (magnitude < 0x3f300000) // 0.4375 <= |x| < 0.6875
        {
            range = 0;
            x = (2.0f * x - 1.0f) / (2.0f + x);
        }
        else if (magnitude < 0x3f980000) // |x| < 1.1875
        {
            range = 1;
            x = (x - 1.0f) / (x + 1.0f);
        }
        else if (magnitude < 0x401c0000) // |x| < 2.4375
        {
            range = 2;
            x = (x - 1.5f) / (1.0f + 1.5f * x);
        }
        else
        {
            range = 3;
            x = -1.0f / x;
        }
    }

    const float z = x * x;
    const float w = z * z;
    const float odd = z * (series[0] + w * (series[2] + w * (series[4] + w * (series[6] + w * (series[8] + w * series[10])))));
    const float even = w * (series[1] + w * (series[3] + w * (series[5] + w * (series[7] + w * series[9]))));
    if (range < 0)
        return x - x * (odd + even);

    const auto index = static_cast<std::size_t> (range);
    const float result = atanHigh[index] - ((x * (odd + even) - atanLow[index]) - x);
    return bits < 0 ? -result : result;
}
} // namespace torvel
