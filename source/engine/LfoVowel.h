#pragma once

#include "LinearRamp.h"

#include <juce_core/juce_core.h>

namespace torvel
{
/** Stepped low-frequency source: a position runs through 256 sub-steps per cycle, and at the end of
    each cycle a step counter moves up, down, back and forth or to a random step. The output is the
    step (plus an offset) normalised to 0..1 over the scale's numSteps steps.

    Modes of getNextStepValue: 4 random step, 10 up, 11 down, 12 back and forth starting upwards,
    13 back and forth starting downwards; any other mode holds the step. Audio thread, no allocation. */
class LfoVowel
{
public:
    static constexpr float subStepsPerCycle = 256.0f;

    enum Mode
    {
        randomStep = 4,
        up = 10,
        down = 11,
        upAndDown = 12,
        downAndUp = 13
    };

    LfoVowel();
    LfoVowel (const LfoVowel&) = delete;
    LfoVowel& operator= (const LfoVowel&) = delete;

    void prepare (double sampleRate) noexcept;

    /** Cycles per second; 0 or less becomes 0.01. An unchanged rate does nothing. */
    void setRate (float hz) noexcept;
    /** Takes the rate as given. */
    void setRateUnlimited (float hz) noexcept;
    /** One cycle per multiplier whole notes at the tempo: multiplier * bpm / 240 Hz. */
    void setSync (float bpm, float multiplier) noexcept;

    /** Places the position and the step as if samples had already run from the last cycle start. */
    void schedulePosition (int samples, int mode) noexcept;

    /** Advances one sample; returns ((step + offset) mod numSteps) / (numSteps - 1). */
    float getNextStepValue (int mode) noexcept;

    /** Steps of the output scale, at least 2. */
    void setNumSteps (int steps) noexcept { numSteps = steps < 2 ? 2 : steps; }
    void setOffset (int stepOffset) noexcept { offset = stepOffset; }
    /** Highest step the counter reaches, at least 0. */
    void setMaxStep (int highest) noexcept { maxStep = highest < 0 ? 0 : highest; }

    int getStep() const noexcept { return step; }
    float getPosition() const noexcept { return position; }
    float getRate() const noexcept { return rate; }
    int getScheduledSamples() const noexcept { return scheduledSamples; }

private:
    static int wrap (int value, int modulus) noexcept { return ((value % modulus) + modulus) % modulus; }
    void updateIncrement() noexcept;
    void moveStep (int mode) noexcept;

    float position = 0.0f;
    int numSteps = 10;
    int step = 0;
    int offset = 0;
    int maxStep = 1;
    bool turned = false;
    float rate = 1.0f;
    double sampleRate = 44100.0;
    float increment = subStepsPerCycle / 44100.0f;
    LinearRamp ramp; // a level ramp kept for owners; this class does not read it
    int lastIndex = 0;
    float lastFraction = 0.0f;
    float rateSet = 1.0f;
    juce::Random random { juce::Time::currentTimeMillis() };
    int scheduledSamples = 0;
};
} // namespace torvel
