#pragma once

#include "../engine/LinearRamp.h"

#include <atomic>

namespace torvel
{
/** The per-sample ramp of a parameter's value: a LinearRamp that only the audio thread advances,
    fed with targets from whichever thread sets the parameter.

    setTarget only publishes the newest target through an atomic; the audio-side operations take
    it over before they touch the ramp, so the ramp's fields are only ever written by one thread
    (the audio thread, or the prepare step while no block runs). A retarget from another thread
    therefore starts its glide at the audio thread's next read, from the value reached so far. */
class ParameterRamp
{
public:
    /** Publishes a new target. Any thread; lock-free and allocation-free. */
    void setTarget (float value) noexcept { pendingTarget.store (value); }

    /** Advances one step and returns the new value. Audio thread. */
    float getNextValue() noexcept
    {
        takePendingTarget();
        return ramp.getNextValue();
    }

    /** True while the ramp has steps to go. Audio thread. */
    bool isRunning() noexcept
    {
        takePendingTarget();
        return ramp.isRunning();
    }

    /** The value reached so far. Audio thread. */
    float getCurrentValue() noexcept
    {
        takePendingTarget();
        return ramp.current;
    }

    /** The value the ramp moves to. Any thread. */
    float getTargetValue() const noexcept { return pendingTarget.load(); }

    /** Length of every new ramp in steps. Audio thread or prepare step. */
    int getStepsToTarget() const noexcept { return ramp.stepsToTarget; }

    /** New ramp length of floor (seconds * sampleRate) steps, stopped at the newest target.
        Prepare step (audio thread, or while no block runs). */
    void reset (double sampleRate, double seconds) noexcept
    {
        takePendingTarget();
        ramp.reset (sampleRate, seconds);
    }

private:
    void takePendingTarget() noexcept { ramp.setTarget (pendingTarget.load (std::memory_order_acquire)); }

    LinearRamp ramp;
    std::atomic<float> pendingTarget { LinearRamp().target };
};
} // namespace torvel
