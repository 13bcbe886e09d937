#pragma once

#include "WakeSignal.h"

#include <juce_core/juce_core.h>

namespace torvel
{
class Convolver;

/** The thread that runs a Convolver's background step: it sleeps until woken, runs the step that
    was handed over and tells its owner. Destruction asks it to exit, wakes it and waits up to
    1000 ms; a step in flight finishes first, because the loop checks for exit only around its
    wait. */
class ConvolverBackgroundThread final : public juce::Thread
{
public:
    explicit ConvolverBackgroundThread (Convolver& ownerToServe);
    ~ConvolverBackgroundThread() override;

    /** Wakes the thread without blocking; safe on the audio thread. */
    void wakeUp() noexcept { wake.post(); }

    void run() override;

private:
    Convolver& owner;
    WakeSignal wake;

    JUCE_DECLARE_NON_COPYABLE (ConvolverBackgroundThread)
};
} // namespace torvel
