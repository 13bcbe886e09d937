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

    if (! fft.init (static_cast<std::uint64_t> (segmentSize)))
        throw std::bad_alloc();

    fftBuffer.allocate (static_cast<std::size_t> (segmentSize));

    const auto count = static_cast<std::size_t> (segmentCount);
    inputSpectra.reserve (count);
    irSpectra.reserve (count);

    for (std::size_t s = 0; s < count; ++s)
    {
        inputSpectra.push_back (std::make_unique<ComplexBuffer>());
        inputSpectra.back()->allocate (complexSize);
    }

    for (int s = 0; s < segmentCount; ++s)
    {
        auto spectrum = std::make_unique<ComplexBuffer>();
        spectrum->allocate (complexSize);

        const int offset = s * blockSize;
        const int copied = std::min (blockSize, length - offset);
        fftBuffer.fillZero();
        std::memcpy (fftBuffer.data, response + offset, static_cast<std::size_t> (copied) * sizeof (float));
        fft.fft (fftBuffer.data, spectrum->re.data, spectrum->im.data);

        irSpectra.push_back (std::move (spectrum));
    }

    const auto partners = count > 0 ? count - 1 : 0;
    historyIrRe.resize (partners);
    historyIrIm.resize (partners);
    historyInRe.resize (partners);
    historyInIm.resize (partners);
    for (std::size_t i = 0; i < partners; ++i)
    {
        historyIrRe[i] = irSpectra[i + 1]->re.data;
        historyIrIm[i] = irSpectra[i + 1]->im.data;
    }

    historySum.allocate (complexSize);
    currentSum.allocate (complexSize);
    overlap.allocate (static_cast<std::size_t> (blockSize));
    inputBuffer.allocate (static_cast<std::size_t> (blockSize));
    fftBuffer.fillZero();

    newestSegment = 0;
    inputFill = 0;
}

void SingleConvolver::process (const float* input, float* output, int length) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (segmentCount == 0 || ! ready.load (std::memory_order_acquire) || length <= 0)
        return;

    const auto bins = static_cast<int> (complexSize);
    const auto halfBytes = static_cast<std::size_t> (blockSize) * sizeof (float);
    int done = 0;

    while (done < length)
    {
        const int n = std::min (blockSize - inputFill, length - done);

        // Copy the input first: input and output may share storage.
        std::memcpy (inputBuffer.data + inputFill, input + done, static_cast<std::size_t> (n) * sizeof (float));

        std::memcpy (fftBuffer.data, inputBuffer.data, halfBytes);
        std::memset (fftBuffer.data + blockSize, 0, halfBytes);
        auto& newest = *inputSpectra[static_cast<std::size_t> (newestSegment)];
        fft.fft (fftBuffer.data, newest.re.data, newest.im.data);

        if (inputFill == 0)
        {
            // The older blocks' products change only once per block; later calls reuse them.
            for (int i = 1; i < segmentCount; ++i)
            {
                const auto& older = *inputSpectra[static_cast<std::size_t> ((newestSegment + i) % segmentCount)];
                const auto slot = static_cast<std::size_t> (i - 1);
                historyInRe[slot] = older.re.data;
                historyInIm[slot] = older.im.data;
            }
            complexMultiplySum (historySum.re.data, historySum.im.data, historyIrRe.data(), historyIrIm.data(), historyInRe.data(), historyInIm.data(), segmentCount - 1, bins);
        }

        currentSum.copyFrom (historySum);
        const auto& first = *irSpectra[0];
        complexMultiplyAccumulate (currentSum.re.data, currentSum.im.data, newest.re.data, newest.im.data, first.re.data, first.im.data, bins);

        fft.ifft (fftBuffer.data, currentSum.re.data, currentSum.im.data);
        addArrays (output + done, fftBuffer.data + inputFill, overlap.data + inputFill, n);

        inputFill += n;
        if (inputFill == blockSize)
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

    for (auto& spectrum : inputSpectra)
        spectrum->fillZero();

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
    newestSegment = 0;
    inputFill = 0;

    inputSpectra.clear();
    irSpectra.clear();
    historyIrRe.clear();
    historyIrIm.clear();
    historyInRe.clear();
    historyInIm.clear();
    fftBuffer.release();
    overlap.release();
    inputBuffer.release();
    historySum.release();
    currentSum.release();
}
} // namespace torvel
