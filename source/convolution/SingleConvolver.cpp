#include "SingleConvolver.h"

#include "ArrayMath.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace torvel
{
namespace
{
/** Samples below this magnitude at the end of a response are treated as silence (-120 dB). */
constexpr float silenceThreshold = 1.0e-6f;
/** A reset on another thread is waited for in these steps, at most this many times. */
constexpr int resetWaitStepMs = 110;
constexpr int resetWaitSteps = 15;
/** Packed spectra hold at least one vector of eight slots. */
constexpr int minimumPackedBins = 8;

bool isPowerOfTwo (int n) noexcept
{
    return n >= 1 && (n & (n - 1)) == 0;
}

int roundUpToPowerOfTwo (int n) noexcept
{
    int rounded = 1;
    while (rounded < n && rounded < (1 << 30))
        rounded *= 2;
    return rounded;
}
} // namespace

void SingleConvolver::waitWhileResetting() const
{
    for (int step = 0; step < resetWaitSteps && resetting.load(); ++step)
        juce::Time::waitForMillisecondCounter (juce::Time::getMillisecondCounter() + resetWaitStepMs);
}

bool SingleConvolver::init (int blockSizeSamples, const float* response, int length, bool trimAndRound)
{
    waitWhileResetting();

    if (length < 0 || (length > 0 && response == nullptr))
        length = 0;

    if (trimAndRound)
    {
        if (length == 0)
            return true;

        while (length > 0 && std::abs (response[length - 1]) < silenceThreshold)
            --length;

        if (length == 0)
            return true;

        blockSizeSamples = roundUpToPowerOfTwo (blockSizeSamples);
    }

    // A second init replaces the first: nothing of the old response may survive in the lists.
    release();

    if (! isPowerOfTwo (blockSizeSamples) || blockSizeSamples > (1 << 29))
        return false;

    try
    {
        build (blockSizeSamples, response, length);
    }
    catch (const std::bad_alloc&)
    {
        release();
        return false;
    }

    ready.store (true, std::memory_order_release);
    return true;
}

void SingleConvolver::build (int blockSizeSamples, const float* response, int length)
{
    // Partitions: the length over B, rounded up (exact in integers; B is a power of two).
    setBlockSize (blockSizeSamples, length / blockSizeSamples + (length % blockSizeSamples != 0 ? 1 : 0));
    allocateHistory();

    auto spectra = std::make_shared<Buffer<float>>();
    spectra->allocate (static_cast<std::size_t> (segmentCount) * spectrumStride);

    for (int s = 0; s < segmentCount; ++s)
    {
        // The last partition is zero-padded by the transform.
        const int offset = s * blockSize;
        const int copied = std::min (blockSize, length - offset);
        float* const spectrum = spectra->data + static_cast<std::size_t> (s) * spectrumStride;
        fft.fftPacked (response + offset, static_cast<std::uint64_t> (copied), spectrum, spectrum + packedBins);
    }

    irSpectra = spectra->data;
    irSpectraHolder = std::move (spectra);
}

void SingleConvolver::setBlockSize (int blockSizeSamples, int segments)
{
    blockSize = blockSizeSamples;
    segmentSize = 2 * blockSizeSamples;
    segmentCount = segments;
    complexSize = RealFFT::complexSize (static_cast<std::uint64_t> (segmentSize));
    packedBins = std::max (blockSize, minimumPackedBins);
    spectrumStride = 2 * static_cast<std::size_t> (packedBins);
}

void SingleConvolver::allocateHistory()
{
    if (! fft.init (static_cast<std::uint64_t> (segmentSize)))
        throw std::bad_alloc();

    inputSpectra.allocate (static_cast<std::size_t> (segmentCount) * spectrumStride);
    historySum.allocate (spectrumStride);
    currentSum.allocate (spectrumStride);
    fftBuffer.allocate (static_cast<std::size_t> (segmentSize));
    overlap.allocate (static_cast<std::size_t> (blockSize));
    inputBuffer.allocate (static_cast<std::size_t> (blockSize));

    newestSegment = 0;
    inputFill = 0;
}

bool SingleConvolver::init (const Response& response)
{
    waitWhileResetting();

    if (response.segmentCount <= 0 || response.spectra == nullptr)
        return true;

    release();

    if (! isPowerOfTwo (response.blockSize) || response.blockSize > (1 << 29))
        return false;

    try
    {
        setBlockSize (response.blockSize, response.segmentCount);
        allocateHistory();
    }
    catch (const std::bad_alloc&)
    {
        release();
        return false;
    }

    irSpectraHolder = response.spectra;
    irSpectra = irSpectraHolder->data;
    ready.store (true, std::memory_order_release);
    return true;
}

SingleConvolver::Response SingleConvolver::getResponse() const
{
    return { blockSize, segmentCount, irSpectraHolder };
}

void SingleConvolver::process (const float* input, float* output, int length) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (segmentCount == 0 || ! ready.load (std::memory_order_acquire) || length <= 0)
        return;

    if (overlapStale || historyStale)
        rebuildSkippedState();

    const auto halfBytes = static_cast<std::size_t> (blockSize) * sizeof (float);
    const auto stride = spectrumStride;
    int done = 0;

    while (done < length)
    {
        const int n = std::min (blockSize - inputFill, length - done);
        const bool completesBlock = inputFill + n == blockSize;

        // The input is read before the output (which may share it) is written.
        float* const newest = transformIntoNewestSlot (input + done, n);

        if (inputFill == 0)
            sumHistory (newestSegment);

        // The history is needed again only when a later call continues this block.
        float* sum = historySum.data;
        if (! completesBlock)
        {
            std::memcpy (currentSum.data, historySum.data, stride * sizeof (float));
            sum = currentSum.data;
        }
        multiplyAccumulatePackedSpectra (sum, irSpectra, newest, stride, 1, packedBins);

        fft.ifftPacked (fftBuffer.data, sum, sum + packedBins);
        addArrays (output + done, fftBuffer.data + inputFill, overlap.data + inputFill, n);

        inputFill += n;
        if (completesBlock)
        {
            inputBuffer.fillZero();
            inputFill = 0;
            std::memcpy (overlap.data, fftBuffer.data + blockSize, halfBytes);
            newestSegment = newestSegment == 0 ? segmentCount - 1 : newestSegment - 1;
        }

        done += n;
    }
}

float* SingleConvolver::transformIntoNewestSlot (const float* chunk, int n) noexcept
{
    // The transform reads the whole block so far; a chunk that is a whole block is read in place.
    const float* blockSamples = chunk;
    if (n != blockSize)
    {
        std::memcpy (inputBuffer.data + inputFill, chunk, static_cast<std::size_t> (n) * sizeof (float));
        blockSamples = inputBuffer.data;
    }

    float* const newest = inputSpectra.data + static_cast<std::size_t> (newestSegment) * spectrumStride;
    fft.fftPacked (blockSamples, static_cast<std::uint64_t> (blockSize), newest, newest + packedBins);
    return newest;
}

void SingleConvolver::sumHistory (int newest) noexcept
{
    // Partition i meets the input block i blocks older, at ring slot newest + i (mod S): two runs
    // of consecutive slots, each one forward stream.
    const auto stride = spectrumStride;
    const float* const newestSpectrum = inputSpectra.data + static_cast<std::size_t> (newest) * stride;
    historySum.fillZero();
    const int firstRun = segmentCount - 1 - newest;
    multiplyAccumulatePackedSpectra (historySum.data, irSpectra + stride, newestSpectrum + stride, stride, firstRun, packedBins);
    multiplyAccumulatePackedSpectra (historySum.data, irSpectra + static_cast<std::size_t> (firstRun + 1) * stride, inputSpectra.data, stride, newest, packedBins);
}

void SingleConvolver::advance (const float* input, int length) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (segmentCount == 0 || ! ready.load (std::memory_order_acquire) || length <= 0)
        return;

    int done = 0;
    while (done < length)
    {
        const int n = std::min (blockSize - inputFill, length - done);
        if (inputFill == 0)
            historyStale = true;

        if (inputFill + n < blockSize)
        {
            std::memcpy (inputBuffer.data + inputFill, input + done, static_cast<std::size_t> (n) * sizeof (float));
            inputFill += n;
        }
        else
        {
            // Only the completed block's transform is kept: its slot still holds the oldest block
            // until then, which the rebuild of this block's overlap needs.
            transformIntoNewestSlot (input + done, n);

            inputBuffer.fillZero();
            inputFill = 0;
            newestSegment = newestSegment == 0 ? segmentCount - 1 : newestSegment - 1;
            overlapStale = true;
            historyStale = false; // the next block has not begun
        }

        done += n;
    }
}

void SingleConvolver::rebuildSkippedState() noexcept
{
    if (rebuildsAfterAdvance)
    {
        if (overlapStale)
        {
            // The last completed block, one slot above the newest, summed and transformed as its
            // completing call would have done: its history, then its own product.
            const int last = newestSegment + 1 == segmentCount ? 0 : newestSegment + 1;
            const float* const lastSpectrum = inputSpectra.data + static_cast<std::size_t> (last) * spectrumStride;
            sumHistory (last);
            multiplyAccumulatePackedSpectra (historySum.data, irSpectra, lastSpectrum, spectrumStride, 1, packedBins);
            fft.ifftPacked (fftBuffer.data, historySum.data, historySum.data + packedBins);
            std::memcpy (overlap.data, fftBuffer.data + blockSize, static_cast<std::size_t> (blockSize) * sizeof (float));
        }

        // A block under way needs the history sum its first call would have made.
        if (inputFill != 0)
            sumHistory (newestSegment);
    }

    overlapStale = false;
    historyStale = false;
}

void SingleConvolver::reset() noexcept
{
    const bool wasReady = ready.exchange (false, std::memory_order_acq_rel);
    resetting.store (true);

    inputSpectra.fillZero();
    overlapStale = false;
    historyStale = false;
    fftBuffer.fillZero();
    overlap.fillZero();
    inputBuffer.fillZero();
    historySum.fillZero();
    currentSum.fillZero();

    newestSegment = 0;
    ready.store (wasReady, std::memory_order_release);
    resetting.store (false);
}

void SingleConvolver::release() noexcept
{
    ready.store (false, std::memory_order_release);
    blockSize = 0;
    segmentSize = 0;
    segmentCount = 0;
    complexSize = 0;
    packedBins = 0;
    spectrumStride = 0;
    newestSegment = 0;
    inputFill = 0;
    overlapStale = false;
    historyStale = false;

    inputSpectra.release();
    irSpectra = nullptr;
    irSpectraHolder.reset();
    fftBuffer.release();
    overlap.release();
    inputBuffer.release();
    historySum.release();
    currentSum.release();
}
} // namespace torvel
