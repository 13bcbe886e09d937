#pragma once

#include "DoubleConvolver.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace torvel
{
class ConvolverBackgroundThread;

/** The per-channel convolver of an engine: a DoubleConvolver whose background step runs on a
    "ConvolutionBackground" thread of its own, from construction to destruction. The audio thread
    hands a tail block over with a non-blocking wake-up and collects the result one tail block later;
    the hand-over wait is bounded (DoubleConvolver::backgroundWaitLimitMs). */
class Convolver final : public DoubleConvolver
{
public:
    /** Creates and starts the background thread at the highest non-realtime priority. */
    Convolver();
    /** Stops the background thread (a step in flight finishes first; 1000 ms at most). */
    ~Convolver() override;

    bool isBackgroundThreadRunning() const noexcept;

protected:
    void startBackgroundProcessing() noexcept override;
    bool waitForBackgroundProcessing (int timeoutMs) noexcept override;

private:
    friend class ConvolverBackgroundThread;

    /** Called by the background thread for each wake-up. */
    void runStepAndSignal() noexcept;

    /** Signalled whenever no background step is in flight (manual reset). */
    juce::WaitableEvent backgroundDone{ true };
    std::unique_ptr<ConvolverBackgroundThread> backgroundThread;
};
} // namespace torvel
