#pragma once

#include "OouraFFT.h"

#include <cstdint>
#include <memory>

namespace torvel
{
/** Real-input FFT front end: half spectra of N/2 + 1 bins (DC to Nyquist, bins 0 and N/2 real),
    forward unscaled, inverse scaled by 1/N so that the round trip is the identity. The caller
    owns every array; nothing is kept between calls. One instance per thread. */
class RealFFT
{
public:
    RealFFT();
    ~RealFFT();

    RealFFT (const RealFFT&) = delete;
    RealFFT& operator= (const RealFFT&) = delete;

    /** Number of bins of the half spectrum of an N-point transform. */
    static std::uint64_t complexSize (std::uint64_t size) noexcept { return size / 2 + 1; }

    /** Prepares for N, a power of two of at least 2; any other N is refused (returns false) and
        leaves the transform unusable until a valid init. Allocates. */
    bool init (std::uint64_t size);
    /** data: N samples in; re, im: N/2 + 1 bins out. Allocation-free. */
    void fft (const float* data, float* re, float* im) noexcept;
    /** data: N samples out; re, im: N/2 + 1 bins in (im[0] and im[N/2] are ignored). */
    void ifft (float* data, const float* re, const float* im) noexcept;

    /** The convolvers' form: data[0, count) then zeros up to N in; N/2 packed slots out, bin 0
        holding DC in re[0] and Nyquist in im[0] (both real). Allocation-free. */
    void fftPacked (const float* data, std::uint64_t count, float* re, float* im) noexcept;
    /** N/2 packed slots in (as fftPacked gives them); N samples out, round trip the identity. */
    void ifftPacked (float* data, const float* re, const float* im) noexcept;

private:
    std::unique_ptr<details::AudioFFTImpl> impl;
};
} // namespace torvel
