#pragma once

#include <cmath>

namespace torvel
{
/** A float that glides linearly to a new target over a fixed number of steps, one step per call.
    Used by one thread at a time; every operation is inline and allocation-free. */
class LinearRamp
{
public:
    /** Sets the length of every new ramp to floor (seconds * rate) steps and stops at the target. */
    void reset (double newSampleRate, double seconds) noexcept
    {
        sampleRate = newSampleRate;
        stepsToTarget = static_cast<int> (std::floor (seconds * newSampleRate));
        countdown = -1;
        current = target;
    }

    /** Starts a fresh ramp from the value reached so far; an unchanged target changes nothing. */
    void setTarget (float value) noexcept
    {
        if (value == target)
            return;

        target = value;
        countdown = stepsToTarget;
        if (stepsToTarget > 0)
            step = (target - current) / static_cast<float> (stepsToTarget);
        else
            current = target;
    }

    void setCurrentAndTarget (float value) noexcept
    {
        current = value;
        target = value;
        countdown = -1;
    }

    /** Advances one step; a stopped ramp returns its target and leaves the current value alone. */
    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current = countdown == 0 ? target : current + step;
        return current;
    }

    /** Multiplies data[0 .. numSamples) by the ramp's next values, one step per sample; a stopped
        ramp multiplies by its target, which every one of its steps returns. */
    void applyGain (float* data, int numSamples) noexcept
    {
        if (countdown <= 0)
        {
            for (int i = 0; i < numSamples; ++i)
                data[i] *= target;
            return;
        }
        for (int i = 0; i < numSamples; ++i)
            data[i] *= getNextValue();
    }

    bool isRunning() const noexcept { return countdown > 0; }

    double sampleRate = 44100.0;
    float current = 0.01f;
    float target = 0.01f;
    float step = 0.0f;
    int countdown = -1;
    int stepsToTarget = 441;
};
} // namespace torvel
