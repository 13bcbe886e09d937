#pragma once

#include "SvfFilter.h"

#include <emmintrin.h>

namespace torvel
{
/** Up to four SvfFilter objects stepped together, one per SSE lane, on channel 0 of each. Lane by
    lane the arithmetic is that of SvfFilter::processSampleRaw in the same order and precision, so
    every lane's samples and states are bit for bit those of the filter run on its own (SSE has no
    fused multiply-add to round differently). The filters' ramps are not advanced: use it only for
    filters that are not gliding.

    load copies the coefficients and channel-0 states in, store writes the states back. A lane
    without a filter runs a silent filter of its own and keeps nothing. Audio thread. */
class SvfFilterLanes
{
public:
    static constexpr int numLanes = 4;

    /** Takes the coefficients and channel-0 states of filters[0 .. numFilters - 1] (at most 4). */
    void load (SvfFilter* const* filters, int numFilters) noexcept
    {
        alignas (16) float gains[numLanes] {};
        alignas (16) float dampedGains[numLanes] {};
        alignas (16) float denominators[numLanes] = { 1.0f, 1.0f, 1.0f, 1.0f };
        alignas (16) float states1[numLanes] {};
        alignas (16) float states2[numLanes] {};

        count = numFilters < numLanes ? numFilters : numLanes;
        for (int lane = 0; lane < count; ++lane)
        {
            const auto& filter = *filters[lane];
            lanes[lane] = filters[lane];
            const float gain = filter.g;
            const float k = 2.0f * filter.r;
            gains[lane] = gain;
            dampedGains[lane] = k + gain;
            denominators[lane] = 1.0f + k * gain + gain * gain;
            states1[lane] = filter.s1[0];
            states2[lane] = filter.s2[0];
        }

        g = _mm_load_ps (gains);
        kPlusG = _mm_load_ps (dampedGains);
        denominator = _mm_load_ps (denominators);
        s1 = _mm_load_ps (states1);
        s2 = _mm_load_ps (states2);
    }

    /** Writes the lanes' states back into channel 0 of their filters. */
    void store() const noexcept
    {
        alignas (16) float states1[numLanes];
        alignas (16) float states2[numLanes];
        _mm_store_ps (states1, s1);
        _mm_store_ps (states2, s2);
        for (int lane = 0; lane < count; ++lane)
        {
            lanes[lane]->s1[0] = states1[lane];
            lanes[lane]->s2[0] = states2[lane];
        }
    }

    /** One step of every lane; the high-pass output goes to highPass, the low-pass output is returned. */
    __m128 process (__m128 x, __m128& highPass) noexcept
    {
        const __m128 hp = _mm_div_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (kPlusG, s1)), s2), denominator);
        const __m128 bp = _mm_add_ps (_mm_mul_ps (g, hp), s1);
        s1 = _mm_add_ps (_mm_mul_ps (g, hp), bp);
        const __m128 lp = _mm_add_ps (_mm_mul_ps (g, bp), s2);
        s2 = _mm_add_ps (_mm_mul_ps (g, bp), lp);
        highPass = hp;
        return lp;
    }

    /** One step of every lane, returning the low-pass outputs. */
    __m128 processLowPass (__m128 x) noexcept
    {
        __m128 unused;
        return process (x, unused);
    }

private:
    __m128 g = _mm_setzero_ps();
    __m128 kPlusG = _mm_setzero_ps();
    __m128 denominator = _mm_set1_ps (1.0f);
    __m128 s1 = _mm_setzero_ps();
    __m128 s2 = _mm_setzero_ps();
    SvfFilter* lanes[numLanes] {};
    int count = 0;
};
} // namespace torvel
