/*
 * Produces a staircase control value by counting samples. Each call adds the increment to a
 * fractional position; when a cycle is complete, moveStep changes the step by the mode passed in,
 * and the output is computed from step, offset and scale size. Rate changes alter only the
 * increment, so position and step carry on. The counter's upper limit and the scale size are set
 * independently.
 */
#include "LfoVowel.h"

#include <cmath>

namespace torvel
{
namespace
{
constexpr float slowestRateHz = 0.01f;
constexpr double wholeNoteBeats = 4.0;
constexpr double secondsPerMinute = 60.0;
} // namespace

LfoVowel::LfoVowel()
{
    ramp.setTarget (1.0f);
}

void LfoVowel::prepare (double newSampleRate) noexcept
{
    rate = rateSet;
    sampleRate = newSampleRate;
    updateIncrement();
    ramp.reset (sampleRate, 0.01);
}

void LfoVowel::updateIncrement() noexcept
{
    increment = static_cast<float> (static_cast<double> (rateSet) / sampleRate * static_cast<double> (subStepsPerCycle));
}

void LfoVowel::setRate (float hz) noexcept
{
    if (hz == rateSet)
        return;

    rate = rateSet = hz <= 0.0f ? slowestRateHz : hz;
    updateIncrement();
}

void LfoVowel::setRateUnlimited (float hz) noexcept
{
    rate = rateSet = hz;
    updateIncrement();
}

void LfoVowel::setSync (float bpm, float multiplier) noexcept
{
    double hz = static_cast<double> (multiplier) * static_cast<double> (bpm) / (wholeNoteBeats * secondsPerMinute);
    if (hz <= 0.0)
        hz = static_cast<double> (slowestRateHz);

    // Narrowed first, because rateSet holds a float and the double would rarely match it.
    if (static_cast<float> (hz) == rateSet)
        return;
    setRate (static_cast<float> (hz));
}

void LfoVowel::schedulePosition (int samples, int mode) noexcept
{
    scheduledSamples = samples;
    const double cycles = static_cast<double> (samples) * static_cast<double> (increment) / static_cast<double> (subStepsPerCycle);
    const double wholeCycles = std::floor (cycles);
    // Leaves just enough of the cycle for it to end after the given samples. With 2.5 cycles ahead
    // the position is 128 and, for 10 steps, the step is 7; counting up to a highest step of 9
    // then arrives at 0.
    position = static_cast<float> (static_cast<double> (subStepsPerCycle) * (1.0 - (cycles - wholeCycles)));

    // Reduced while still 64 bits wide, so the narrowing below cannot overflow.
    const auto cyclesBack = static_cast<long long> (wholeCycles) % numSteps;
    step = wrap (numSteps - static_cast<int> (cyclesBack) - 1, numSteps);
    if (mode == down || mode == downAndUp)
        step += 1;
}

void LfoVowel::moveStep (int mode) noexcept
{
    switch (mode)
    {
        case randomStep:
            // The bound is exclusive, so maxStep itself can be drawn, as can the present step.
            step = random.nextInt (maxStep + 1);
            break;
        case up:
            step = step + 1 > maxStep ? 0 : step + 1;
            break;
        case down:
            step = step - 1 < 0 ? maxStep : step - 1;
            break;
        case upAndDown:
        case downAndUp:
        {
            // turned is false while moving in the mode's first direction.
            const bool ascending = (mode == upAndDown) != turned;
            if (ascending)
            {
                if (step + 1 > maxStep)
                {
                    // The end step is not repeated: with maxStep 3 the steps run 2, 3, 2, 1, 0, 1.
                    turned = ! turned;
                    step -= 1;
                }
                else
                {
                    step += 1;
                }
            }
            else
            {
                if (step - 1 < 0)
                {
                    turned = ! turned;
                    step += 1;
                }
                else
                {
                    step -= 1;
                }
            }
            break;
        }
        default:
            break;
    }
}

float LfoVowel::getNextStepValue (int mode) noexcept
{
    // Tested before the output, so a new step shows in this same call; at most one step is taken
    // per call.
    if (position >= subStepsPerCycle)
    {
        position -= subStepsPerCycle;
        moveStep (mode);
    }

    lastIndex = static_cast<int> (std::floor (position));
    lastFraction = position - static_cast<float> (lastIndex);
    position += increment;

    // Step 7 with offset 5 on 10 steps wraps to 2 and gives 2 / 9. At least two steps keep the
    // divisor above zero.
    return static_cast<float> (wrap (step + offset, numSteps)) / static_cast<float> (numSteps - 1);
}
} // namespace torvel
