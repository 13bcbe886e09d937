#pragma once

#include "DoubleConvolver.h"
#include "WakeSignal.h"

#include <atomic>
#include <memory>

namespace torvel
{
class ConvolverBackgroundThread;

/** The per-channel convolver of an engine: a DoubleConvolver whose background step runs on a
    "ConvolutionBackground" thread of its own, from construction to destruction. The audio thread
    hands a tail block over with a lock-free wake-up and collects the result one tail block later;
    only a late step makes it wait, and that wait is bounded (DoubleConvolver::backgroundWaitLimitMs).
    When the thread cannot be started, the convolver plays the head and the first tail block of
    its response and leaves the rest out, waiting for nothing (playsWithoutItsTail). */
class Convolver final : public DoubleConvolver
{
public:
    /** Creates and starts the background thread at the highest non-realtime priority. */
    Convolver();
    /** Stops the background thread (a step in flight finishes first; 1000 ms at most). */
    ~Convolver() override;

    bool isBackgroundThreadRunning() const noexcept;

    /** True when the convolver is ready with a response whose rest needs the background step, and
        its thread could not be started: that rest is left out (silence in its place). */
    bool playsWithoutItsTail() const noexcept { return isReady() && hasBackgroundStage() && ! isBackgroundThreadRunning(); }

protected:
    void startBackgroundProcessing() noexcept override;
    bool waitForBackgroundProcessing (int timeoutMs) noexcept override;

private:
    friend class ConvolverBackgroundThread;

    /** Background thread: runs the step handed over, if any, then marks it done. */
    void runPendingStep() noexcept;

    /** True from a hand-over until its step has finished (release/acquire hand-over of the
        background buffers). */
    std::atomic<bool> stepInFlight { false };
    WakeSignal stepFinished;
    std::unique_ptr<ConvolverBackgroundThread> backgroundThread;
};
} // namespace torvel
