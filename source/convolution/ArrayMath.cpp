/*
 * Adds products of complex spectra to running sums, for split buffers and for packed partitions,
 * and offers two small helpers for real arrays. The split form checks its buffers and passes raw
 * pointers to an SSE loop. The packed form calls through a function pointer to an AVX2 and FMA
 * kernel or a plain loop. Both packed kernels run slot 0 through the complex arithmetic and then
 * replace it with separately computed real sums. FMA rounds once where the plain loop may round
 * twice, so the two can differ in the last bits.
 */
#include "ArrayMath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace torvel
{
void complexMultiplyAccumulate (ComplexBuffer& result, const ComplexBuffer& a, const ComplexBuffer& b) noexcept
{
    // A result longer than either input is left untouched; longer inputs are used only up to the
    // result's size.
    if (result.size == 0 || a.size < result.size || b.size < result.size)
        return;

    complexMultiplyAccumulate (result.re.data,
                               result.im.data,
                               a.re.data,
                               a.im.data,
                               b.re.data,
                               b.im.data,
                               static_cast<int> (result.size));
}

// Works on four bins at a time and finishes singly: n = 10 takes bins 0 to 7 as two vectors, then
// 8 and 9 alone. The vector loop uses aligned loads and stores, so all six pointers must be
// 16-byte aligned once n reaches 4. Zero or a negative n does nothing.
void complexMultiplyAccumulate (float* resultRe,
                                float* resultIm,
                                const float* aRe,
                                const float* aIm,
                                const float* bRe,
                                const float* bIm,
                                int n) noexcept
{
    const int vectorEnd = (n / 4) * 4;
    int k = 0;

    for (; k < vectorEnd; k += 4)
    {
        const __m128 ar = _mm_load_ps (aRe + k);
        const __m128 ai = _mm_load_ps (aIm + k);
        const __m128 br = _mm_load_ps (bRe + k);
        const __m128 bi = _mm_load_ps (bIm + k);

        // For a = 1 + 2i and b = 3 + 4i, re is 3 - 8 = -5 and im is 4 + 6 = 10.
        const __m128 re = _mm_sub_ps (_mm_mul_ps (ar, br), _mm_mul_ps (ai, bi));
        const __m128 im = _mm_add_ps (_mm_mul_ps (ar, bi), _mm_mul_ps (ai, br));

        _mm_store_ps (resultRe + k, _mm_add_ps (_mm_load_ps (resultRe + k), re));
        _mm_store_ps (resultIm + k, _mm_add_ps (_mm_load_ps (resultIm + k), im));
    }

    for (; k < n; ++k)
    {
        resultRe[k] += aRe[k] * bRe[k] - aIm[k] * bIm[k];
        resultIm[k] += aRe[k] * bIm[k] + aIm[k] * bRe[k];
    }
}

namespace
{
bool processorHasAvx2AndFma() noexcept
{
    // The check runs in a static initialiser, possibly before the runtime has gathered its
    // processor data, so that is requested explicitly first.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

using PackedMultiplyAccumulate = void (*) (float*, const float*, const float*, std::size_t, int, int) noexcept;

/** Slot 0 of packed spectra: DC times DC and Nyquist times Nyquist, both real. */
void accumulateRealBins (float* accumulator, const float* a, const float* b, std::size_t stride, int count, int bins) noexcept
{
    // The imaginary half starts at index bins, and its first slot holds Nyquist. With bins = 4 and
    // stride = 8, partition 2 has DC at 16 and Nyquist at 20.
    float dc = accumulator[0], nyquist = accumulator[bins];
    for (int j = 0; j < count; ++j)
    {
        const std::size_t at = static_cast<std::size_t> (j) * stride;
        dc += a[at] * b[at];
        nyquist += a[at + static_cast<std::size_t> (bins)] * b[at + static_cast<std::size_t> (bins)];
    }
    accumulator[0] = dc;
    accumulator[bins] = nyquist;
}

// The plain loop, which accepts any positive bin count. The __restrict pointers promise the
// compiler that the accumulator overlaps neither input; breaking that promise is undefined
// behaviour.
void packedMultiplyAccumulateGeneric (float* accumulator, const float* a, const float* b, std::size_t stride, int count, int bins) noexcept
{
    // The loop below treats slot 0 as an ordinary complex bin and spoils these two sums, so their
    // starting values are kept.
    const float dc = accumulator[0], nyquist = accumulator[bins];
    const auto n = static_cast<std::size_t> (bins);
    float* const __restrict accRe = accumulator;
    float* const __restrict accIm = accumulator + n;

    for (int j = 0; j < count; ++j)
    {
        const float* const __restrict ar = a + static_cast<std::size_t> (j) * stride;
        const float* const __restrict br = b + static_cast<std::size_t> (j) * stride;
        const float* const __restrict ai = ar + n;
        const float* const __restrict bi = br + n;
        for (std::size_t k = 0; k < n; ++k)
        {
            accRe[k] += ar[k] * br[k] - ai[k] * bi[k];
            accIm[k] += ar[k] * bi[k] + ai[k] * br[k];
        }
    }

    // With slot 0 holding 2 and 3 in a, 5 and 7 in b, the complex loop would add 10 - 21 = -11 and
    // 14 + 15 = 29. Restoring the old sums first lets accumulateRealBins add the right 10 and 21.
    accumulator[0] = dc;
    accumulator[bins] = nyquist;
    accumulateRealBins (accumulator, a, b, stride, count, bins);
}

/** Adds the products of 32 bins from `count` partitions to the sums at accRe/accIm (eight
    vectors kept in registers across the partitions). */
__attribute__ ((target ("avx2,fma"), always_inline)) inline void accumulate32BinsAvx2 (float* accRe, float* accIm, const float* pa, const float* pb, std::size_t n, std::size_t stride, int count) noexcept
{
    // Eight sums and four operands need twelve of the sixteen vector registers, so the sums need
    // not go back to memory between partitions.
    __m256 re0 = _mm256_loadu_ps (accRe), re1 = _mm256_loadu_ps (accRe + 8);
    __m256 re2 = _mm256_loadu_ps (accRe + 16), re3 = _mm256_loadu_ps (accRe + 24);
    __m256 im0 = _mm256_loadu_ps (accIm), im1 = _mm256_loadu_ps (accIm + 8);
    __m256 im2 = _mm256_loadu_ps (accIm + 16), im3 = _mm256_loadu_ps (accIm + 24);

    for (int j = 0; j < count; ++j, pa += stride, pb += stride)
    {
        __m256 ar = _mm256_loadu_ps (pa), ai = _mm256_loadu_ps (pa + n);
        __m256 br = _mm256_loadu_ps (pb), bi = _mm256_loadu_ps (pb + n);
        // The inner step adds ar * br to the sum and the outer one subtracts ai * bi, which
        // completes the real part without a separate subtraction.
        re0 = _mm256_fnmadd_ps (ai, bi, _mm256_fmadd_ps (ar, br, re0));
        im0 = _mm256_fmadd_ps (ai, br, _mm256_fmadd_ps (ar, bi, im0));

        ar = _mm256_loadu_ps (pa + 8), ai = _mm256_loadu_ps (pa + n + 8);
        br = _mm256_loadu_ps (pb + 8), bi = _mm256_loadu_ps (pb + n + 8);
        re1 = _mm256_fnmadd_ps (ai, bi, _mm256_fmadd_ps (ar, br, re1));
        im1 = _mm256_fmadd_ps (ai, br, _mm256_fmadd_ps (ar, bi, im1));

        ar = _mm256_loadu_ps (pa + 16), ai = _mm256_loadu_ps (pa + n + 16);
        br = _mm256_loadu_ps (pb + 16), bi = _mm256_loadu_ps (pb + n + 16);
        re2 = _mm256_fnmadd_ps (ai, bi, _mm256_fmadd_ps (ar, br, re2));
        im2 = _mm256_fmadd_ps (ai, br, _mm256_fmadd_ps (ar, bi, im2));

        ar = _mm256_loadu_ps (pa + 24), ai = _mm256_loadu_ps (pa + n + 24);
        br = _mm256_loadu_ps (pb + 24), bi = _mm256_loadu_ps (pb + n + 24);
        re3 = _mm256_fnmadd_ps (ai, bi, _mm256_fmadd_ps (ar, br, re3));
        im3 = _mm256_fmadd_ps (ai, br, _mm256_fmadd_ps (ar, bi, im3));
    }

    _mm256_storeu_ps (accRe, re0);
    _mm256_storeu_ps (accRe + 8, re1);
    _mm256_storeu_ps (accRe + 16, re2);
    _mm256_storeu_ps (accRe + 24, re3);
    _mm256_storeu_ps (accIm, im0);
    _mm256_storeu_ps (accIm + 8, im1);
    _mm256_storeu_ps (accIm + 16, im2);
    _mm256_storeu_ps (accIm + 24, im3);
}

// Handles the bins left over after the groups of 32. It reads and writes eight full bins whatever
// remains, so the AVX2 path needs a bin count that is a multiple of 8; with fewer left it would
// run from the real half into the imaginary one.
__attribute__ ((target ("avx2,fma"), always_inline)) inline void accumulate8BinsAvx2 (float* accRe, float* accIm, const float* pa, const float* pb, std::size_t n, std::size_t stride, int count) noexcept
{
    __m256 re = _mm256_loadu_ps (accRe), im = _mm256_loadu_ps (accIm);
    for (int j = 0; j < count; ++j, pa += stride, pb += stride)
    {
        const __m256 ar = _mm256_loadu_ps (pa), ai = _mm256_loadu_ps (pa + n);
        const __m256 br = _mm256_loadu_ps (pb), bi = _mm256_loadu_ps (pb + n);
        re = _mm256_fnmadd_ps (ai, bi, _mm256_fmadd_ps (ar, br, re));
        im = _mm256_fmadd_ps (ai, br, _mm256_fmadd_ps (ar, bi, im));
    }
    _mm256_storeu_ps (accRe, re);
    _mm256_storeu_ps (accIm, im);
}

/** Bins per tile of long spectra: a tile of every partition is read as a few forward streams, while
    the tile's sums (2 KiB) stay in the first-level cache. */
constexpr std::size_t tileBins = 256;

__attribute__ ((target ("avx2,fma"))) void packedMultiplyAccumulateAvx2 (float* accumulator, const float* a, const float* b, std::size_t stride, int count, int bins) noexcept
{
    const float dc = accumulator[0], nyquist = accumulator[bins];
    const auto n = static_cast<std::size_t> (bins);
    float* const accRe = accumulator;
    float* const accIm = accumulator + n;

    if (n <= tileBins)
    {
        // Short spectra: each 32 bins' sums stay in registers across all partitions.
        std::size_t k = 0;
        // For n = 48 this takes bins 0 to 31 in one call, and the next loop takes 32 to 39 and 40
        // to 47.
        for (; k + 32 <= n; k += 32)
            accumulate32BinsAvx2 (accRe + k, accIm + k, a + k, b + k, n, stride, count);
        for (; k < n; k += 8)
            accumulate8BinsAvx2 (accRe + k, accIm + k, a + k, b + k, n, stride, count);
    }
    else
    {
        // Long spectra: partition by partition within a tile.
        for (std::size_t tile = 0; tile < n; tile += tileBins)
        {
            // For n = 600 the tiles start at 0, 256 and 512. The last ends at 600 and its 88 bins
            // go as two groups of 32 and three of 8.
            const std::size_t tileEnd = std::min (n, tile + tileBins);
            // A count of 1 makes the helpers store their sums after each partition. They still get
            // the full n, because it is the distance from a real part to its imaginary part, not
            // the tile's length.
            for (int j = 0; j < count; ++j)
            {
                const std::size_t at = static_cast<std::size_t> (j) * stride;
                std::size_t k = tile;
                for (; k + 32 <= tileEnd; k += 32)
                    accumulate32BinsAvx2 (accRe + k, accIm + k, a + at + k, b + at + k, n, stride, 1);
                for (; k < tileEnd; k += 8)
                    accumulate8BinsAvx2 (accRe + k, accIm + k, a + at + k, b + at + k, n, stride, 1);
            }
        }
    }

    accumulator[0] = dc;
    accumulator[bins] = nyquist;
    accumulateRealBins (accumulator, a, b, stride, count, bins);
}

/** Chosen once, before main, from what the processor offers. */
const PackedMultiplyAccumulate packedMultiplyAccumulate = processorHasAvx2AndFma() ? packedMultiplyAccumulateAvx2 : packedMultiplyAccumulateGeneric;
} // namespace

// The stride is counted in floats, and each partition is read over 2 * bins floats from its start.
// The kernel pointer is set during static initialisation, so a static initialiser in another
// source file must not rely on this call.
void multiplyAccumulatePackedSpectra (float* accumulator, const float* a, const float* b, std::size_t stride, int count, int bins) noexcept
{
    if (count > 0 && bins > 0)
        packedMultiplyAccumulate (accumulator, a, b, stride, count, bins);
}

// Uses the plain loop on every processor and does not depend on the kernel pointer having been
// set.
void portable::multiplyAccumulatePackedSpectra (float* accumulator, const float* a, const float* b, std::size_t stride, int count, int bins) noexcept
{
    if (count > 0 && bins > 0)
        packedMultiplyAccumulateGeneric (accumulator, a, b, stride, count, bins);
}

// No alignment is needed, and out may be the same array as a or b, since each group is read before
// it is written. If either input is null, out keeps its old contents.
void addArrays (float* out, const float* a, const float* b, int n) noexcept
{
    if (a == nullptr || b == nullptr)
        return;

    const int vectorEnd = (n / 4) * 4;
    int k = 0;

    for (; k < vectorEnd; k += 4)
        _mm_storeu_ps (out + k, _mm_add_ps (_mm_loadu_ps (a + k), _mm_loadu_ps (b + k)));

    for (; k < n; ++k)
        out[k] = a[k] + b[k];
}

// Scans the whole array without leaving early, gathering hits in one word. An empty array counts
// as unchanged.
bool isUnchangedByAddingZero (const float* x, int n) noexcept
{
    // -0 + +0 gives +0, and a non-finite sample may come back as another NaN.
    constexpr std::uint32_t negativeZero = 0x80000000u;
    constexpr std::uint32_t exponentBits = 0x7f800000u;
    std::uint32_t found = 0;
    for (int k = 0; k < n; ++k)
    {
        std::uint32_t bits;
        // The test needs the raw bits, because as floats -0 and +0 compare equal.
        std::memcpy (&bits, x + k, sizeof (bits));
        // Infinity and NaN have all exponent bits set and are both caught; 1.0, which is
        // 0x3f800000, has not and passes.
        found |= static_cast<std::uint32_t> (bits == negativeZero) | static_cast<std::uint32_t> ((bits & exponentBits) == exponentBits);
    }
    return found == 0;
}
} // namespace torvel
