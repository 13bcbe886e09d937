#include "DoubleConvolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace torvel
{
namespace
{
constexpr float silenceThreshold = 1.0e-6f;

int roundUpToPowerOfTwo (int n) noexcept
{
    int rounded = 1;
    while (rounded < n && rounded < (1 << 30))
        rounded *= 2;
    return rounded;
}

void addInto (float* output, const float* source, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        output[i] += source[i];
}
} // namespace

bool DoubleConvolver::init (int headBlockSizeSamples, int tailBlockSizeSamples, const float* response, int length)
{
    // A step of an earlier response may still be running on the background stage.
    if (! waitForBackgroundProcessing (backgroundWaitLimitMs))
        return false;

    ready.store (false, std::memory_order_release);
    release();

    if (length <= 0 || response == nullptr)
        return true;

    while (length > 0 && std::abs (response[length - 1]) < silenceThreshold)
        --length;

    if (length == 0)
        return true;

    const int head = roundUpToPowerOfTwo (headBlockSizeSamples);
    const int tail = roundUpToPowerOfTwo (tailBlockSizeSamples);
    if (tail < head)
        return false;

    irLength = length;
    headBlockSize = head;
    tailBlockSize = tail;

    try
    {
        // The head and the first tail block, [0, min (2T, L)), at block size H.
        const int headLength = length - tail > tail ? 2 * tail : length;
        bool built = headStage.init (head, response, headLength, false);

        if (length - tail > tail)
        {
            built = built && backgroundStage.init (tail, response + 2 * tail, length - 2 * tail, false);
            allocateTailBuffers();
        }

        if (! built)
            throw std::bad_alloc();
    }
    catch (const std::bad_alloc&)
    {
        release();
        return false;
    }

    becomeReady();
    return true;
}

bool DoubleConvolver::init (const Response& response)
{
    if (! waitForBackgroundProcessing (backgroundWaitLimitMs))
        return false;

    ready.store (false, std::memory_order_release);
    release();

    if (response.length <= 0)
        return true;

    irLength = response.length;
    headBlockSize = response.headBlockSize;
    tailBlockSize = response.tailBlockSize;

    try
    {
        bool built = headStage.init (response.head);
        if (response.background.segmentCount > 0)
        {
            built = built && backgroundStage.init (response.background);
            allocateTailBuffers();
        }

        if (! built)
            throw std::bad_alloc();
    }
    catch (const std::bad_alloc&)
    {
        release();
        return false;
    }

    becomeReady();
    return true;
}

DoubleConvolver::Response DoubleConvolver::getResponse() const
{
    if (! isReady())
        return {};

    return { irLength, headBlockSize, tailBlockSize, headStage.getResponse(), tailInput.isEmpty() ? SingleConvolver::Response {} : backgroundStage.getResponse() };
}

void DoubleConvolver::allocateTailBuffers()
{
    const auto tail = static_cast<std::size_t> (tailBlockSize);
    backgroundOutput.allocate (tail);
    backgroundPlay.allocate (tail);
    backgroundInput.allocate (tail);
    tailInput.allocate (tail);
}

void DoubleConvolver::becomeReady() noexcept
{
    tailInputFill = 0;
    playPosition = 0;
    backgroundStepLate = false;
    backgroundResultForgotten = false;
    backgroundResetPending.store (false);
    ready.store (true, std::memory_order_release);
}

void DoubleConvolver::process (const float* input, float* output, int length) noexcept
{
    if (! ready.load (std::memory_order_acquire))
        return;

    headStage.process (input, output, length);
    runTail (input, output, length);
}

void DoubleConvolver::advance (const float* input, int length) noexcept
{
    if (! ready.load (std::memory_order_acquire))
        return;

    headStage.advance (input, length);
    runTail (input, nullptr, length);
}

void DoubleConvolver::runTail (const float* input, float* output, int length) noexcept
{
    if (tailInput.isEmpty() || length <= 0)
        return;

    const int tail = tailBlockSize;
    int done = 0;

    while (done < length)
    {
        // A chunk never crosses a tail block boundary.
        const int n = std::min (length - done, tail - tailInputFill);

        if (output != nullptr)
            addInto (output + done, backgroundPlay.data + playPosition, n);
        playPosition += n;

        std::memcpy (tailInput.data + tailInputFill, input + done, static_cast<std::size_t> (n) * sizeof (float));
        tailInputFill += n;

        if (tailInputFill == tail)
        {
            handOverTailBlock();
            tailInputFill = 0;
            playPosition = 0;
        }

        done += n;
    }
}

void DoubleConvolver::handOverTailBlock() noexcept
{
    if (backgroundInput.size != static_cast<std::size_t> (tailBlockSize) || backgroundOutput.size != static_cast<std::size_t> (tailBlockSize))
        return;

    // After a missed hand-over, do not stall again: only look whether the late step is back.
    const int waitMs = backgroundStepLate ? 0 : backgroundWaitLimitMs;

    if (! waitForBackgroundProcessing (waitMs))
    {
        // The step for the previous block is not back: play silence in place of its result
        // rather than stale samples, and keep the running step's buffers untouched.
        backgroundPlay.fillZero();
        backgroundStepLate = true;
        missedTailBlocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    if (backgroundStepLate || backgroundResultForgotten)
    {
        // A late result belongs to a block whose time has passed, and the stage missed at least
        // one block of input; a result of forgotten input must not sound either. Drop it and let
        // the stage start a fresh history.
        backgroundPlay.fillZero();
        backgroundResetPending.store (true, std::memory_order_relaxed);
        backgroundStepLate = false;
        backgroundResultForgotten = false;
    }
    else
    {
        backgroundOutput.swapWith (backgroundPlay);
    }

    std::memcpy (backgroundInput.data, tailInput.data, static_cast<std::size_t> (tailBlockSize) * sizeof (float));
    startBackgroundProcessing();
}

void DoubleConvolver::runBackgroundStep() noexcept
{
    if (backgroundResetPending.exchange (false, std::memory_order_relaxed))
        backgroundStage.reset();

    backgroundStage.process (backgroundInput.data, backgroundOutput.data, tailBlockSize);
}

void DoubleConvolver::startBackgroundProcessing() noexcept
{
    runBackgroundStep();
}

bool DoubleConvolver::waitForBackgroundProcessing (int) noexcept
{
    return true;
}

void DoubleConvolver::reset() noexcept
{
    const bool wasReady = ready.exchange (false, std::memory_order_acq_rel);
    const bool stepIsBack = waitForBackgroundProcessing (backgroundStepLate ? 0 : backgroundWaitLimitMs);

    headStage.reset();
    backgroundPlay.fillZero();
    tailInput.fillZero();

    if (stepIsBack)
    {
        backgroundStage.reset();
        backgroundOutput.fillZero();
        backgroundInput.fillZero();
        backgroundResetPending.store (false);
        backgroundStepLate = false;
        backgroundResultForgotten = false;
    }
    else
    {
        // The running step owns the background buffers; its result is dropped when it comes
        // back, and the stage is cleared by the next step.
        backgroundStepLate = true;
    }

    tailInputFill = 0;
    playPosition = 0;
    ready.store (wasReady, std::memory_order_release);
}

void DoubleConvolver::forgetInput() noexcept
{
    headStage.reset();
    if (tailInput.isEmpty())
        return;

    // The tail block being gathered keeps its place, its samples before now silent, and nothing of
    // the earlier input plays until its end. The stage and the step's buffers stay the step's.
    tailInput.fillZero();
    backgroundPlay.fillZero();
    backgroundResultForgotten = true;
}

void DoubleConvolver::release() noexcept
{
    ready.store (false, std::memory_order_release);
    const bool stepIsBack = waitForBackgroundProcessing (backgroundStepLate ? 0 : backgroundWaitLimitMs);

    playPosition = 0;
    irLength = 0;
    headBlockSize = 0;
    tailBlockSize = 0;
    tailInputFill = 0;

    headStage.release();
    backgroundPlay.release();
    tailInput.release();

    // A step that is still running keeps its stage and buffers until it is back (or until the
    // object is destroyed, after its thread); freeing them under it would be a use after free.
    if (stepIsBack)
    {
        backgroundStage.release();
        backgroundOutput.release();
        backgroundInput.release();
        backgroundStepLate = false;
    }
}

void DoubleConvolver::releaseStages() noexcept
{
    const bool stepIsBack = waitForBackgroundProcessing (backgroundStepLate ? 0 : backgroundWaitLimitMs);

    headStage.release();
    if (stepIsBack)
        backgroundStage.release();
}
} // namespace torvel
