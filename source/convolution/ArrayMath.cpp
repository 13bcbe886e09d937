#include "ArrayMath.h"

#include <xmmintrin.h>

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
