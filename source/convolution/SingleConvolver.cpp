#include "SingleConvolver.h"

#include "ArrayMath.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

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
    blockSize = blockSizeSamples;
    segmentSize = 2 * blockSizeSamples;
    // Partitions: the length over B, rounded up (exact in integers; B is a power of two).
    segmentCount = length / blockSize + (length % blockSize != 0 ? 1 : 0);
    complexSize = RealFFT::complexSize (static_cast<std::uint64_t> (segmentSize));
    packedBins = std::max (blockSize, minimumPackedBins);
    spectrumStride = 2 * static_cast<std::size_t> (packedBins);

    if (! fft.init (static_cast<std::uint64_t> (segmentSize)))
        throw std::bad_alloc();

    const auto count = static_cast<std::size_t> (segmentCount);
    inputSpectra.allocate (count * spectrumStride);
    irSpectra.allocate (count * spectrumStride);

    for (int s = 0; s < segmentCount; ++s)
    {
        // The last partition is zero-padded by the transform.
        const int offset = s * blockSize;
        const int copied = std::min (blockSize, length - offset);
        float* const spectrum = irSpectra.data + static_cast<std::size_t> (s) * spectrumStride;
        fft.fftPacked (response + offset, static_cast<std::uint64_t> (copied), spectrum, spectrum + packedBins);
    }

    historySum.allocate (spectrumStride);
    currentSum.allocate (spectrumStride);
    fftBuffer.allocate (static_cast<std::size_t> (segmentSize));
    overlap.allocate (static_cast<std::size_t> (blockSize));
    inputBuffer.allocate (static_cast<std::size_t> (blockSize));

    newestSegment = 0;
    inputFill = 0;
}

void SingleConvolver::process (const float* input, float* output, int length) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (segmentCount == 0 || ! ready.load (std::memory_order_acquire) || length <= 0)
        return;

    const auto halfBytes = static_cast<std::size_t> (blockSize) * sizeof (float);
    const auto stride = spectrumStride;
    int done = 0;

    while (done < length)
    {
        const int n = std::min (blockSize - inputFill, length - done);
        const bool completesBlock = inputFill + n == blockSize;

        // The transform reads the whole block so far; a chunk that is a whole block is read in
        // place. Either way the input is read before the output (which may share it) is written.
        const float* blockSamples = input + done;
        if (n != blockSize)
        {
            std::memcpy (inputBuffer.data + inputFill, input + done, static_cast<std::size_t> (n) * sizeof (float));
            blockSamples = inputBuffer.data;
        }

        float* const newest = inputSpectra.data + static_cast<std::size_t> (newestSegment) * stride;
        fft.fftPacked (blockSamples, static_cast<std::uint64_t> (blockSize), newest, newest + packedBins);

        if (inputFill == 0)
        {
            // Partition i meets the input block i blocks older, at ring slot newest + i (mod S):
            // two runs of consecutive slots, each one forward stream.
            historySum.fillZero();
            const int firstRun = segmentCount - 1 - newestSegment;
            multiplyAccumulatePackedSpectra (historySum.data, irSpectra.data + stride, newest + stride, stride, firstRun, packedBins);
            multiplyAccumulatePackedSpectra (historySum.data, irSpectra.data + static_cast<std::size_t> (firstRun + 1) * stride, inputSpectra.data, stride, newestSegment, packedBins);
        }

        // The history is needed again only when a later call continues this block.
        float* sum = historySum.data;
        if (! completesBlock)
        {
            std::memcpy (currentSum.data, historySum.data, stride * sizeof (float));
            sum = currentSum.data;
        }
        multiplyAccumulatePackedSpectra (sum, irSpectra.data, newest, stride, 1, packedBins);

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

void SingleConvolver::reset() noexcept
{
    const bool wasReady = ready.exchange (false, std::memory_order_acq_rel);
    resetting.store (true);

    inputSpectra.fillZero();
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

    inputSpectra.release();
    irSpectra.release();
    fftBuffer.release();
    overlap.release();
    inputBuffer.release();
    historySum.release();
    currentSum.release();
}
} // namespace torvel
