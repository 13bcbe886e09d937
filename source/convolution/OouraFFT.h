#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace torvel::details
{
/** A real-input transform of one power-of-two size at a time: the forward transform gives the
    half spectrum of N/2 + 1 bins, the inverse is scaled so that ifft (fft (x)) == x. */
class AudioFFTImpl
{
public:
    virtual ~AudioFFTImpl() = default;

    /** Prepares for size N; returns false (and holds no size) when N is not a power of two of at
        least 2. Allocates; a repeated call with the current size costs nothing. */
    virtual bool init (std::uint64_t n) = 0;
    /** Forward transform of N samples into N/2 + 1 bins, unscaled. Allocation-free. */
    virtual void fft (const float* data, float* re, float* im) noexcept = 0;
    /** Inverse transform of N/2 + 1 bins into N samples, scaled by 1/N. Allocation-free. */
    virtual void ifft (float* data, const float* re, const float* im) noexcept = 0;

    /** Forward transform of data[0, count) followed by N - count zeros (count <= N), into the
        packed half spectrum of N/2 slots: re[k], im[k] for bins 1 .. N/2 - 1 as fft() gives them,
        and bin 0 carrying the two real bins, DC in re[0] and Nyquist in im[0]. Allocation-free. */
    virtual void fftPacked (const float* data, std::uint64_t count, float* re, float* im) noexcept = 0;
    /** Inverse of fftPacked: N/2 packed slots in, N samples out, scaled by 1/N. */
    virtual void ifftPacked (float* data, const float* re, const float* im) noexcept = 0;
};

/** Ooura's real discrete Fourier transform (the rdft of his radix-4 FFT package, T. Ooura,
    "General Purpose FFT Package", 1996-2001): the complex FFT of the N/2 even/odd sample pairs in
    bit-reversed order with radix-4 stages, followed by the real-to-complex split. Computed in
    64-bit floats; samples and spectra are exchanged as 32-bit floats. Not thread-safe: the work
    buffer is shared by both directions. */
class OouraFFT final : public AudioFFTImpl
{
public:
    OouraFFT() = default;
    ~OouraFFT() override = default;

    bool init (std::uint64_t n) override;
    void fft (const float* data, float* re, float* im) noexcept override;
    void ifft (float* data, const float* re, const float* im) noexcept override;
    void fftPacked (const float* data, std::uint64_t count, float* re, float* im) noexcept override;
    void ifftPacked (float* data, const float* re, const float* im) noexcept override;

    std::uint64_t getSize() const noexcept { return size; }

private:
    /** The forward transform of the work buffer, whose N/2 complex values are already in
        bit-reversed order (fftPacked puts them there while loading). */
    void forwardFromReversed() noexcept;
    /** Bit-reversal permutation of the N/2 complex values by the precomputed exchanges. */
    void permuteByTable() noexcept;
    /** The inverse transform of the work buffer, written to data as N samples scaled by 1/N. */
    void inverseInto (float* data) noexcept;
    void complexTransform (bool conjugateResult) noexcept;

    /** What depends on the size alone, made once per size in the process and shared read-only
        by every transform of that size while one holds it. */
    struct Tables
    {
        /** N/4 twiddle factors of the complex stages (bit-reversed), then N/4 half-scaled cosines
            and sines of the real-to-complex split. */
        std::vector<double> cosSinTable;
        /** reversedIndex[m]: where complex value m goes in bit-reversed order (N/2 entries), and
            the exchanges of the in-place permutation as pairs (m, reversed m) with m < reversed m. */
        std::vector<std::uint32_t> reversedIndex;
        std::vector<std::uint32_t> exchangePairs;
    };

    /** The process's tables for size n, made now when nobody holds them. Locks; off the audio
        thread. */
    static std::shared_ptr<const Tables> tablesFor (std::uint64_t n);
    static std::shared_ptr<Tables> makeTables (std::uint64_t n);

    std::uint64_t size = 0;
    std::shared_ptr<const Tables> tables;
    const double* cosSinTable = nullptr;
    std::vector<double> workBuffer;
};

/** The transform the convolvers use. */
std::unique_ptr<AudioFFTImpl> makeFftImpl();
} // namespace torvel::details
