/*
 * Turns a running phase angle into one control value per call. A new rate goes into a ramp;
 * nextShapeValue converts the ramped rate into an angle increment, evaluates the selected shape at
 * the present angle, then advances and wraps the angle. Both random shapes share the pulse edge
 * test and the lastSign memory, and the smooth one also overwrites the angle. Increment and glide
 * lengths are derived from the step rate, so prepare has to run before a rate means Hz.
 */
#include "LfoShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace torvel
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;
constexpr double invPi = 1.0 / pi;
// The half-cosine shapes use pi rounded to single precision.
constexpr double piAsFloat = 3.1415927410125732;
constexpr double rateGlideSeconds = 0.05;
constexpr double depthGlideSeconds = 0.05;
constexpr double initialSmoothingHz = 2.0;
constexpr double lowestSmoothingHz = 0.0001;
constexpr double highestSmoothingFraction = 0.4999; // of the step rate
constexpr int smoothingBlockSize = 512;
constexpr int numRandomSubShapes = 8;
// Keeps a new random phase clear of the wrap.
constexpr double randomPhaseSpan = 0.99;

float risingRamp (double a) noexcept
{
    return static_cast<float> (a * invPi) - 1.0f;
}
float fallingRamp (double a) noexcept
{
    return 1.0f - static_cast<float> (a * invPi);
}
float risingHalfCosine (double a) noexcept
{
    return static_cast<float> (std::cos (a * 0.5 + piAsFloat));
}
float fallingHalfCosine (double a) noexcept
{
    return static_cast<float> (std::cos (a * 0.5));
}
// (1 + a)^-a falls from 1 at angle 0 to almost 0 at 2 pi. At 1 radian it is 0.5, so the curve
// crosses zero there, early in the cycle.
float risingExponential (double a) noexcept
{
    return static_cast<float> (2.0 * (1.0 - std::pow (1.0 + a, -a)) - 1.0);
}
float fallingExponential (double a) noexcept
{
    return static_cast<float> (2.0 * std::pow (1.0 + a, -a) - 1.0);
}

float triangle (double a) noexcept
{
    // The quarter-cycle shift puts the peak at pi / 2: angle 0 gives b = pi / 2, u = 0.5 and value
    // 0, while angle 3 pi / 2 wraps b to 0 and gives -1.
    double b = a + pi * 0.5;
    if (b >= twoPi)
        b -= twoPi;
    const auto u = static_cast<float> (b * invPi);
    return b < pi ? 2.0f * u - 1.0f : 3.0f - 2.0f * u;
}

/** Sub-shapes of the smooth random shape. */
float randomSubShape (int which, double a) noexcept
{
    switch (which)
    {
        case 0:
            return risingRamp (a);
        case 1:
            return fallingRamp (a);
        case 3:
            return risingHalfCosine (a);
        case 4:
            return fallingHalfCosine (a);
        case 5:
            return risingExponential (a);
        case 6:
            return fallingExponential (a);
        default:
            return static_cast<float> (std::sin (a)); // 2 and 7
    }
}
} // namespace

LfoShapes::LfoShapes()
{
    randomFilter.setCutoffFrequency (initialSmoothingHz);
    rateRamp.reset (sampleRate, rateGlideSeconds);
    rateRamp.setCurrentAndTarget (static_cast<float> (rate));
}

void LfoShapes::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // A smoothing cut-off chosen at a higher step rate can lie above half the new one, where the
    // filter's prewarped gain turns negative and the filter unstable: limit it as setRate does.
    randomFilter.setCutoffFrequency (std::clamp (randomFilter.getCutoffFrequency(), lowestSmoothingHz, highestSmoothingFraction * sampleRate));
    // The filter recomputes its gain for the new rate here, so the cut-off must already be
    // limited. One channel suffices because smoothRandom feeds single samples to channel 0.
    randomFilter.prepare ({ sampleRate, static_cast<juce::uint32> (smoothingBlockSize), 1 });
    // Reads the ramp rather than rate, so a glide under way is not cut short.
    increment = static_cast<double> (rateRamp.getNextValue()) * twoPi / sampleRate;
    // A step rate of 2756.25 Hz gives 137.8, rounded down to 137 steps.
    depthSmoother.reset (static_cast<int> (std::floor (depthGlideSeconds * sampleRate)));
    angle = 0.0;
}

void LfoShapes::setRate (double hz) noexcept
{
    // Without this test, repeating the same rate would start a new glide each time.
    if (hz == rate)
        return;

    rate = hz;
    rateRamp.setTarget (static_cast<float> (hz));
    // The smoothing follows the rate: 2 / rate Hz, e.g. 8 Hz at 0.25 Hz.
    randomFilter.setCutoffFrequency (std::clamp (1.0 / (hz * 0.5), lowestSmoothingHz, highestSmoothingFraction * sampleRate));
}

void LfoShapes::setPhase (double radians) noexcept
{
    // One subtraction suffices below 4 pi: 2.5 pi becomes 0.5 pi.
    if (radians >= twoPi)
        radians -= twoPi;
    angle = radians < 0.0 ? 0.0 : radians;
}

void LfoShapes::resetPhase (double radians) noexcept
{
    depthSmoother.reset (static_cast<int> (std::floor (depthGlideSeconds * sampleRate)));
    setPhase (radians);
}

void LfoShapes::syncToTime (double seconds, double offset) noexcept
{
    // The sample count is taken as a 32-bit integer, wrapping like the counter it stands for.
    const double samples = std::clamp (std::round (seconds * sampleRate), -9.0e18, 9.0e18);
    // Keeps the low 32 bits: past 2147483647 samples, about 13.5 hours at 44100 Hz, the count
    // turns negative. The clamp above keeps the 64-bit conversion in range.
    const auto count = static_cast<std::int32_t> (static_cast<std::uint32_t> (static_cast<std::int64_t> (samples)));

    double a = static_cast<double> (count) * increment + offset;
    // fmod keeps the sign, so -0.5 becomes about 5.78. A negative whole number of cycles gives
    // exactly 2 pi, which the next fmod takes to 0.
    if (a < 0.0)
        a = std::fmod (a, twoPi) + twoPi;
    a = std::fmod (a, twoPi);
    if (a >= twoPi)
        a -= twoPi;
    angle = a < 0.0 ? 0.0 : a;
}

void LfoShapes::setRateGlideTime (double seconds) noexcept
{
    rateRamp.reset (sampleRate, seconds);
}

// At width 0 every wrapped angle is above the edge and at width 1 none is, so the sign stops
// changing and the random shapes stop drawing.
bool LfoShapes::isAbovePulseEdge (double a) const noexcept
{
    return a >= static_cast<double> (pulseWidth) * twoPi;
}

float LfoShapes::nextShapeValue() noexcept
{
    if (rateRamp.isRunning())
        increment = static_cast<double> (rateRamp.getNextValue()) * twoPi / sampleRate;

    const double a = angle;
    float value = 0.0f;
    switch (shape)
    {
        case 0:
            value = static_cast<float> (std::sin (a));
            break;
        case 1:
            value = triangle (a);
            break;
        case 2:
            value = risingRamp (a);
            break;
        case 3:
            value = fallingRamp (a);
            break;
        case 4:
            value = isAbovePulseEdge (a) ? -1.0f : 1.0f;
            break;
        case 5:
            value = risingHalfCosine (a);
            break;
        case 6:
            value = fallingHalfCosine (a);
            break;
        case 7:
            value = risingExponential (a);
            break;
        case 8:
            value = fallingExponential (a);
            break;
        case 9:
            value = steppedRandom (a);
            break;
        case 10:
            value = smoothRandom();
            break;
        default:
            break;
    }

    angle += increment;
    // A loop, because an increment above 2 pi can cross several cycles in one step.
    while (angle >= twoPi)
        angle -= twoPi;

    return value;
}

float LfoShapes::steppedRandom (double a) noexcept
{
    // lastSign starts at -1, so the first step below the edge draws a value at once.
    const int sign = isAbovePulseEdge (a) ? -1 : 1;
    if (sign == lastSign)
        return heldValue;

    lastSign = sign;
    float value = (random.nextFloat() - 0.5f) * 2.0f;
    // One redraw makes an exact repeat, which would hide the edge, very unlikely.
    if (value == heldValue)
        value = (random.nextFloat() - 0.5f) * 2.0f;
    heldValue = value;
    return value;
}

float LfoShapes::smoothRandom() noexcept
{
    const int sign = isAbovePulseEdge (angle) ? -1 : 1;
    if (sign != lastSign)
    {
        // At each edge a new sub-shape starts from a random phase, so edges fall at irregular times.
        lastSign = sign;
        randomShape = random.nextInt (numRandomSubShapes);
        // lastSign keeps the side found before this jump. If the new phase lies on the other side,
        // e.g. 1.0 after an edge at pi, the next call sees another edge and draws again.
        angle = static_cast<double> (random.nextFloat()) * randomPhaseSpan * twoPi;
    }

    const auto shapeValue = static_cast<double> (randomSubShape (randomShape, angle));
    return static_cast<float> (randomFilter.processSample (0, shapeValue));
}
} // namespace torvel
