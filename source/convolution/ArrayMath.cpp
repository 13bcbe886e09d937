#include "ArrayMath.h"

#include <immintrin.h>

namespace torvel
{
void complexMultiplyAccumulate (ComplexBuffer& result, const ComplexBuffer& a, const ComplexBuffer& b) noexcept
{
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
using MultiplySum = void (*) (float*, float*, const float* const*, const float* const*, const float* const*, const float* const*, int, int) noexcept;

/** The bins the vector loops leave: one bin at a time over all products. */
void multiplySumTail (float* resultRe,
                      float* resultIm,
                      const float* const* aRe,
                      const float* const* aIm,
                      const float* const* bRe,
                      const float* const* bIm,
                      int count,
                      int from,
                      int n) noexcept
{
    for (int k = from; k < n; ++k)
    {
        float re = 0.0f, im = 0.0f;
        for (int j = 0; j < count; ++j)
        {
            re += aRe[j][k] * bRe[j][k] - aIm[j][k] * bIm[j][k];
            im += aRe[j][k] * bIm[j][k] + aIm[j][k] * bRe[j][k];
        }
        resultRe[k] = re;
        resultIm[k] = im;
    }
}

void multiplySumSse (float* resultRe,
                     float* resultIm,
                     const float* const* aRe,
                     const float* const* aIm,
                     const float* const* bRe,
                     const float* const* bIm,
                     int count,
                     int n) noexcept
{
    const int vectorEnd = (n / 4) * 4;
    for (int k = 0; k < vectorEnd; k += 4)
    {
        __m128 re = _mm_setzero_ps(), im = _mm_setzero_ps();
        for (int j = 0; j < count; ++j)
        {
            const __m128 ar = _mm_loadu_ps (aRe[j] + k), ai = _mm_loadu_ps (aIm[j] + k);
            const __m128 br = _mm_loadu_ps (bRe[j] + k), bi = _mm_loadu_ps (bIm[j] + k);
            re = _mm_add_ps (re, _mm_sub_ps (_mm_mul_ps (ar, br), _mm_mul_ps (ai, bi)));
            im = _mm_add_ps (im, _mm_add_ps (_mm_mul_ps (ar, bi), _mm_mul_ps (ai, br)));
        }
        _mm_storeu_ps (resultRe + k, re);
        _mm_storeu_ps (resultIm + k, im);
    }
    multiplySumTail (resultRe, resultIm, aRe, aIm, bRe, bIm, count, vectorEnd, n);
}

__attribute__ ((target ("avx2,fma"))) void multiplySumAvx2 (float* resultRe,
                                                            float* resultIm,
                                                            const float* const* aRe,
                                                            const float* const* aIm,
                                                            const float* const* bRe,
                                                            const float* const* bIm,
                                                            int count,
                                                            int n) noexcept
{
    // Sixteen bins per pass (two vectors each of real and imaginary sums) keep two independent
    // chains of fused multiply-adds in flight.
    const int wideEnd = (n / 16) * 16;
    int k = 0;
    for (; k < wideEnd; k += 16)
    {
        __m256 re0 = _mm256_setzero_ps(), im0 = _mm256_setzero_ps();
        __m256 re1 = _mm256_setzero_ps(), im1 = _mm256_setzero_ps();
        for (int j = 0; j < count; ++j)
        {
            const __m256 ar0 = _mm256_loadu_ps (aRe[j] + k), ai0 = _mm256_loadu_ps (aIm[j] + k);
            const __m256 br0 = _mm256_loadu_ps (bRe[j] + k), bi0 = _mm256_loadu_ps (bIm[j] + k);
            const __m256 ar1 = _mm256_loadu_ps (aRe[j] + k + 8), ai1 = _mm256_loadu_ps (aIm[j] + k + 8);
            const __m256 br1 = _mm256_loadu_ps (bRe[j] + k + 8), bi1 = _mm256_loadu_ps (bIm[j] + k + 8);
            re0 = _mm256_fnmadd_ps (ai0, bi0, _mm256_fmadd_ps (ar0, br0, re0));
            im0 = _mm256_fmadd_ps (ai0, br0, _mm256_fmadd_ps (ar0, bi0, im0));
            re1 = _mm256_fnmadd_ps (ai1, bi1, _mm256_fmadd_ps (ar1, br1, re1));
            im1 = _mm256_fmadd_ps (ai1, br1, _mm256_fmadd_ps (ar1, bi1, im1));
        }
        _mm256_storeu_ps (resultRe + k, re0);
        _mm256_storeu_ps (resultIm + k, im0);
        _mm256_storeu_ps (resultRe + k + 8, re1);
        _mm256_storeu_ps (resultIm + k + 8, im1);
    }

    const int narrowEnd = (n / 8) * 8;
    for (; k < narrowEnd; k += 8)
    {
        __m256 re = _mm256_setzero_ps(), im = _mm256_setzero_ps();
        for (int j = 0; j < count; ++j)
        {
            const __m256 ar = _mm256_loadu_ps (aRe[j] + k), ai = _mm256_loadu_ps (aIm[j] + k);
            const __m256 br = _mm256_loadu_ps (bRe[j] + k), bi = _mm256_loadu_ps (bIm[j] + k);
            re = _mm256_fnmadd_ps (ai, bi, _mm256_fmadd_ps (ar, br, re));
            im = _mm256_fmadd_ps (ai, br, _mm256_fmadd_ps (ar, bi, im));
        }
        _mm256_storeu_ps (resultRe + k, re);
        _mm256_storeu_ps (resultIm + k, im);
    }

    multiplySumTail (resultRe, resultIm, aRe, aIm, bRe, bIm, count, k, n);
}

MultiplySum chooseMultiplySum() noexcept
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return multiplySumAvx2;
    return multiplySumSse;
}

/** Chosen once, before main, from what the processor offers. */
const MultiplySum multiplySum = chooseMultiplySum();
} // namespace

void complexMultiplySum (float* resultRe,
                         float* resultIm,
                         const float* const* aRe,
                         const float* const* aIm,
                         const float* const* bRe,
                         const float* const* bIm,
                         int count,
                         int n) noexcept
{
    multiplySum (resultRe, resultIm, aRe, aIm, bRe, bIm, count, n);
}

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
} // namespace torvel
