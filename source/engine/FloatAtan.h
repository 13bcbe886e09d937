#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

/** atanFloat of every sample of input into output (which may be input), four at a time where SSE2
    is there: the same operations on four lanes, each of them rounded like its scalar twin, with
    every range computed and the right one selected, so that the results equal atanFloat's. */
inline void atanFloat (const float* input, float* output, int numSamples) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    constexpr float atanHigh[] = { 4.6364760399e-01f, 7.8539812565e-01f, 9.8279368877e-01f, 1.5707962513e+00f };
    constexpr float atanLow[] = { 5.0121582440e-09f, 3.7748947079e-08f, 3.4473217170e-08f, 7.5497894159e-08f };
    constexpr float series[] = { 3.3333334327e-01f, -2.0000000298e-01f, 1.4285714924e-01f, -1.1111110449e-01f, 9.0908870101e-02f, -7.6918758452e-02f, 6.6610731184e-02f, -5.8335702866e-02f, 4.9768779427e-02f, -3.6531571299e-02f, 1.6285819933e-02f };
    constexpr float limit = atanHigh[3] + atanLow[3];

    const auto select = [] (__m128 mask, __m128 ifSet, __m128 ifClear) {
        return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, ifClear));
    };
    const auto below = [] (__m128i magnitude, std::int32_t bound) {
        return _mm_castsi128_ps (_mm_cmplt_epi32 (magnitude, _mm_set1_epi32 (bound)));
    };
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 signBit = _mm_castsi128_ps (_mm_set1_epi32 (static_cast<std::int32_t> (0x80000000u)));

    for (; i + 4 <= numSamples; i += 4)
    {
        const __m128 x = _mm_loadu_ps (input + i);
        const __m128i magnitude = _mm_and_si128 (_mm_castps_si128 (x), _mm_set1_epi32 (0x7fffffff));
        const __m128 ax = _mm_andnot_ps (signBit, x);

        const __m128 inRange0 = below (magnitude, 0x3f300000);
        const __m128 inRange1 = below (magnitude, 0x3f980000);
        const __m128 inRange2 = below (magnitude, 0x401c0000);
        const __m128 small = below (magnitude, 0x3ee00000);

        // Numerator and denominator of the reduced argument of each range, then one division.
        const __m128 numerator = select (inRange0,
                                         _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (2.0f), ax), one),
                                         select (inRange1, _mm_sub_ps (ax, one), select (inRange2, _mm_sub_ps (ax, _mm_set1_ps (1.5f)), _mm_set1_ps (-1.0f))));
        const __m128 denominator = select (inRange0,
                                           _mm_add_ps (_mm_set1_ps (2.0f), ax),
                                           select (inRange1, _mm_add_ps (ax, one), select (inRange2, _mm_add_ps (one, _mm_mul_ps (_mm_set1_ps (1.5f), ax)), ax)));
        const __m128 t = select (small, x, _mm_div_ps (numerator, denominator));

        const __m128 z = _mm_mul_ps (t, t);
        const __m128 w = _mm_mul_ps (z, z);
        const auto term = [] (__m128 a, __m128 factor, __m128 rest) { return _mm_add_ps (a, _mm_mul_ps (factor, rest)); };
        const auto c = [&series] (int k) { return _mm_set1_ps (series[k]); };
        const __m128 odd = _mm_mul_ps (z, term (c (0), w, term (c (2), w, term (c (4), w, term (c (6), w, term (c (8), w, c (10)))))));
        const __m128 even = _mm_mul_ps (w, term (c (1), w, term (c (3), w, term (c (5), w, term (c (7), w, c (9))))));
        const __m128 sum = _mm_add_ps (odd, even);

        const __m128 high = select (inRange0, _mm_set1_ps (atanHigh[0]), select (inRange1, _mm_set1_ps (atanHigh[1]), select (inRange2, _mm_set1_ps (atanHigh[2]), _mm_set1_ps (atanHigh[3]))));
        const __m128 low = select (inRange0, _mm_set1_ps (atanLow[0]), select (inRange1, _mm_set1_ps (atanLow[1]), select (inRange2, _mm_set1_ps (atanLow[2]), _mm_set1_ps (atanLow[3]))));
        const __m128 reduced = _mm_sub_ps (high, _mm_sub_ps (_mm_sub_ps (_mm_mul_ps (t, sum), low), t));
        __m128 result = select (small, _mm_sub_ps (t, _mm_mul_ps (t, sum)), _mm_xor_ps (reduced, _mm_and_ps (x, signBit)));

        // |x| below 2^-29 passes, from 2^25 on the limit with the sign of x, NaN stays NaN.
        result = select (below (magnitude, 0x31000000), x, result);
        const __m128 huge = _mm_castsi128_ps (_mm_cmpgt_epi32 (magnitude, _mm_set1_epi32 (0x4bffffff)));
        result = select (huge, _mm_or_ps (_mm_set1_ps (limit), _mm_and_ps (x, signBit)), result);
        const __m128 notANumber = _mm_castsi128_ps (_mm_cmpgt_epi32 (magnitude, _mm_set1_epi32 (0x7f800000)));
        result = select (notANumber, _mm_add_ps (x, x), result);
        _mm_storeu_ps (output + i, result);
    }
#endif
    for (; i < numSamples; ++i)
        output[i] = atanFloat (input[i]);
}
} // namespace torvel
