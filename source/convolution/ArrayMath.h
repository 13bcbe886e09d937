#pragma once

#include "ComplexBuffer.h"

#include <cstddef>

namespace torvel
{
/** result[k] += a[k] * b[k] for every bin below result.size, in complex arithmetic. All three
    spectra must hold at least result.size bins. Audio thread: allocation-free. */
void complexMultiplyAccumulate (ComplexBuffer& result, const ComplexBuffer& a, const ComplexBuffer& b) noexcept;

/** The same on split arrays of n bins. The six arrays must be 16-byte aligned: four bins at a time
    use aligned vector loads and stores, the remainder one at a time. */
void complexMultiplyAccumulate (float* resultRe,
                                float* resultIm,
                                const float* aRe,
                                const float* aIm,
                                const float* bRe,
                                const float* bIm,
                                int n) noexcept;

/** Packed spectra, the convolvers' working form: `bins` slots (a multiple of 8) stored as `bins`
    real parts followed by `bins` imaginary parts; slot 0 carries the two real bins, DC in its real
    and Nyquist in its imaginary part, and is multiplied as two real numbers.
    accumulator += sum over j < count of a_j * b_j, where a_j = a + j * stride and
    b_j = b + j * stride (stride in floats). One pass over the partitions per 32 bins with the sums
    in registers; AVX2 with fused multiply-add where the processor has them. Audio thread:
    allocation-free. */
void multiplyAccumulatePackedSpectra (float* accumulator, const float* a, const float* b, std::size_t stride, int count, int bins) noexcept;

/** The sum above without the AVX2 code: what runs on processors that lack it. */
namespace portable
{
void multiplyAccumulatePackedSpectra (float* accumulator, const float* a, const float* b, std::size_t stride, int count, int bins) noexcept;
} // namespace portable

/** out[k] = a[k] + b[k] for k < n; does nothing when a or b is null. Any alignment. */
void addArrays (float* out, const float* a, const float* b, int n) noexcept;

/** True when every one of x[0, n) is finite and none is -0. Then adding any zero z gives x back,
    bit for bit (x + z, and (w - x) * 0 + x while w - x is finite), which is what lets a caller
    leave out a signal that only ever reaches the output multiplied by zero. */
bool isUnchangedByAddingZero (const float* x, int n) noexcept;
} // namespace torvel
