#pragma once

#include "Buffer.h"
#include "RealFFT.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace torvel
{
/** Uniformly partitioned FFT convolution with overlap-add (frequency-domain delay line): the
    response is cut into partitions of B samples whose spectra (FFT size 2B) are computed once; each
    input block's spectrum is kept for as many blocks as there are partitions. The spectra are kept
    packed and contiguous, so that the sum over the partitions streams forward through memory; the
    older blocks' products are summed once per block, not once per call. Zero latency: every call
    returns its output at once, and a block that a call leaves unfinished is transformed again on
    the next call. One thread at a time; process() allocates nothing. */
class SingleConvolver
{
public:
    /** The partition spectra of a response at one block size: immutable once built, so that any
        number of convolvers may read them at once (on their audio and background threads). */
    struct Response
    {
        int blockSize = 0;
        int segmentCount = 0;
        std::shared_ptr<const Buffer<float>> spectra;
    };

    SingleConvolver() = default;
    virtual ~SingleConvolver() = default;

    SingleConvolver (const SingleConvolver&) = delete;
    SingleConvolver& operator= (const SingleConvolver&) = delete;

    /** Builds the partition spectra of response[0, length) at block size B. With trimAndRound,
        trailing samples below 1e-6 are dropped and B is rounded up to a power of two; without, B
        must already be a power of two of at least 1. A repeated init replaces the earlier response.
        Returns false (and leaves the convolver released, not ready) when memory runs out or B is
        unusable; true otherwise. An empty or all-silent response with trimAndRound changes nothing.
        Reads the response only during the call. Allocates: never on the audio thread. */
    bool init (int blockSizeSamples, const float* response, int length, bool trimAndRound);

    /** Takes the spectra of another convolver's response (see getResponse) without copying them,
        and builds only this convolver's own signal history. A response of no partitions changes
        nothing. Returns false (released, not ready) when memory runs out. Allocates: never on the
        audio thread. */
    bool init (const Response& response);

    /** The response's spectra as they stand, shared; no partitions before the first init. */
    Response getResponse() const;

    /** Writes `length` samples of the input convolved with the response. Input and output may be
        the same array. Does nothing when not ready. Audio thread: allocation-free, lock-free. */
    void process (const float* input, float* output, int length) noexcept;

    /** Takes `length` samples into the history without producing output, for a caller that would
        throw the output away: each completed block's forward transform goes into the spectrum ring
        as process() would put it there, and the products and the inverse transform are left out.
        The next process() call first rebuilds what they would have left behind (the overlap of the
        last completed block, the current block's history sum) from the ring, so that its output is
        the same, bit for bit, as if every call had been process(). Audio thread: allocation-free,
        lock-free. */
    void advance (const float* input, int length) noexcept;

    /** Tests only: with false, process() after advance() goes on from the overlap and history sum
        of the last block it processed itself, the fault the rebuild is there to prevent. */
    void setRebuildsAfterAdvance (bool rebuild) noexcept { rebuildsAfterAdvance = rebuild; }

    /** Zeroes the signal history; keeps the response. The following output is the convolution of
        the following input alone. */
    void reset() noexcept;

    /** Frees every spectrum and buffer; not ready until the next init. */
    void release() noexcept;

    bool isReady() const noexcept { return ready.load (std::memory_order_acquire); }
    int getBlockSize() const noexcept { return blockSize; }
    int getSegmentCount() const noexcept { return segmentCount; }

private:
    void build (int blockSizeSamples, const float* response, int length);
    /** Sizes the block parameters for blockSizeSamples and segments partitions. */
    void setBlockSize (int blockSizeSamples, int segments);
    /** Allocates the signal history, the sums and the transform for the current block size. */
    void allocateHistory();
    void waitWhileResetting() const;
    /** process(): recomputes the state that advance() left out, as the skipped calls would have. */
    void rebuildSkippedState() noexcept;
    /** The history sum of the block whose newest spectrum is at ring slot `newest`. */
    void sumHistory (int newest) noexcept;
    /** Adds n samples of chunk to the block being filled and transforms the block so far into the
        newest ring slot, which it returns. */
    float* transformIntoNewestSlot (const float* chunk, int n) noexcept;

    std::atomic<bool> ready { false };
    std::atomic<bool> resetting { false };
    int blockSize = 0;
    int segmentSize = 0;
    int segmentCount = 0;
    std::uint64_t complexSize = 0;
    /** Slots of a packed spectrum (see multiplyAccumulatePackedSpectra): B, at least 8 so that
        the vector loops need no remainder; the slots beyond B stay zero. */
    int packedBins = 0;
    /** Floats from one packed spectrum to the next in the stores below. */
    std::size_t spectrumStride = 0;
    int newestSegment = 0;
    int inputFill = 0;
    /** advance() completed a block: `overlap` is not that block's. */
    bool overlapStale = false;
    /** advance() began the current block: `historySum` is not its history. */
    bool historyStale = false;
    bool rebuildsAfterAdvance = true;
    /** The spectra of the last S input blocks, a ring of S packed spectra in one array. */
    Buffer<float> inputSpectra;
    /** The spectra of the S response partitions in order, packed, in one array; shared with the
        other convolvers of the same response and never written after it was built. */
    std::shared_ptr<const Buffer<float>> irSpectraHolder;
    /** irSpectraHolder's samples, read by the block steps. */
    const float* irSpectra = nullptr;
    /** The products of partitions 1 .. S-1 with the older input blocks, once per block. */
    Buffer<float> historySum;
    /** historySum plus the newest block's product: the input of the inverse transform. */
    Buffer<float> currentSum;
    Buffer<float> fftBuffer;
    Buffer<float> overlap;
    Buffer<float> inputBuffer;
    RealFFT fft;
};
} // namespace torvel
