/*
 * Forwards each call unchanged to the transform that makeFftImpl() creates in the constructor and
 * this object owns until it is destroyed. A successful init must come before any transform,
 * because the size is held there.
 */
#include "RealFFT.h"

namespace torvel
{
RealFFT::RealFFT()
    : impl (details::makeFftImpl())
{
}

RealFFT::~RealFFT() = default;

bool RealFFT::init (std::uint64_t size)
{
    return impl->init (size);
}

void RealFFT::fft (const float* data, float* re, float* im) noexcept
{
    impl->fft (data, re, im);
}

void RealFFT::ifft (float* data, const float* re, const float* im) noexcept
{
    impl->ifft (data, re, im);
}

void RealFFT::fftPacked (const float* data, std::uint64_t count, float* re, float* im) noexcept
{
    impl->fftPacked (data, count, re, im);
}

void RealFFT::ifftPacked (float* data, const float* re, const float* im) noexcept
{
    impl->ifftPacked (data, re, im);
}
} // namespace torvel
