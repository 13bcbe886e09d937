#include "Convolver.h"

#include "ConvolverBackgroundThread.h"

#include <chrono>

namespace torvel
{
Convolver::Convolver()
    : backgroundThread (std::make_unique<ConvolverBackgroundThread> (*this))
{
    // A thread that fails to start is survived: the hand-over then finds its step never coming
    // back and drops the tail (DoubleConvolver), it never waits for ever.
    backgroundThread->startThread (juce::Thread::Priority::highest);
}

Convolver::~Convolver()
{
    // The thread goes first: it uses the stages and buffers of the base part.
    backgroundThread.reset();
}

bool Convolver::isBackgroundThreadRunning() const noexcept
{
    return backgroundThread != nullptr && backgroundThread->isThreadRunning();
}

void Convolver::startBackgroundProcessing() noexcept
{
    stepFinished.drain();
    stepInFlight.store (true, std::memory_order_release);
    backgroundThread->wakeUp();
}

bool Convolver::waitForBackgroundProcessing (int timeoutMs) noexcept
{
    if (! stepInFlight.load (std::memory_order_acquire))
        return true;

    // A worker that is not running will never finish the step: look, never wait.
    if (timeoutMs <= 0 || ! isBackgroundThreadRunning())
        return false;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    while (stepInFlight.load (std::memory_order_acquire))
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        if (left <= 0)
            return ! stepInFlight.load (std::memory_order_acquire);

        stepFinished.waitFor (static_cast<int> (left));
    }
    return true;
}

void Convolver::runPendingStep() noexcept
{
    if (! stepInFlight.load (std::memory_order_acquire))
        return;

    runBackgroundStep();
    stepInFlight.store (false, std::memory_order_release);
    stepFinished.post();
}
} // namespace torvel
