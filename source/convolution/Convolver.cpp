#include "Convolver.h"

#include "ConvolverBackgroundThread.h"

namespace torvel
{
Convolver::Convolver()
    : backgroundThread (std::make_unique<ConvolverBackgroundThread> (*this))
{
    // A thread that fails to start is survived: the hand-over then finds no step coming back
    // and drops the tail (DoubleConvolver), it never waits for ever.
    backgroundThread->startThread (juce::Thread::Priority::highest);

    // Nothing is in flight yet, so the first hand-over does not wait.
    backgroundDone.signal();
}

Convolver::~Convolver()
{
    // The thread goes first: it uses the stages and buffers of the base part and backgroundDone.
    backgroundThread.reset();
}

bool Convolver::isBackgroundThreadRunning() const noexcept
{
    return backgroundThread != nullptr && backgroundThread->isThreadRunning();
}

void Convolver::startBackgroundProcessing() noexcept
{
    backgroundDone.reset();
    backgroundThread->notify();
}

bool Convolver::waitForBackgroundProcessing (int timeoutMs) noexcept
{
    // A worker that is not running will never signal: only look, never wait.
    if (! isBackgroundThreadRunning())
        return backgroundDone.wait (0);

    return backgroundDone.wait (timeoutMs);
}

void Convolver::runStepAndSignal() noexcept
{
    runBackgroundStep();
    backgroundDone.signal();
}
} // namespace torvel
