#pragma once

#include "LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace torvel
{
/** Low-frequency oscillator with eleven shapes, stepped once per call at its prepared rate.

    Shapes: 0 sine, 1 triangle (in phase with the sine), 2 rising ramp, 3 falling ramp, 4 square
    (high for the pulse-width fraction of the cycle), 5 rising half cosine, 6 falling half cosine,
    7 rising exponential, 8 falling exponential, 9 stepped random (a new value at the pulse-width
    edge and at the wrap), 10 smooth random (a randomly chosen shape from a random phase at each
    edge, low-pass filtered at 2 / rate Hz); other numbers output 0.

    The rate glides over a ramp of fixed length (2205 steps) and the depth over 0.05 s of steps once
    prepared. Whoever steps it at a control rate prepares it with that rate (the tone generator
    steps its LFOs once per 16 samples and prepares them with a sixteenth of the audio rate).
    Not thread-safe: the audio thread, or the prepare step. */
class LfoShapes
{
public:
    LfoShapes();
    LfoShapes (const LfoShapes&) = delete;
    LfoShapes& operator= (const LfoShapes&) = delete;

    /** Sets the step rate in Hz (calls per second), clears the smoothing filter, stops the depth glide
        at its target and restarts the phase at 0. Allocates nothing after the first call. */
    void prepare (double newSampleRate);

    /** Glides to a new rate in Hz; an unchanged rate does nothing. */
    void setRate (double hz) noexcept;
    /** Glides the output scale to depth (taken at once before the first prepare). */
    void setDepth (float depth) noexcept { depthSmoother.setTargetValue (depth); }
    void setShape (int newShape) noexcept { shape = newShape; }
    /** Fraction 0 .. 1 of the cycle spent high by the square and the random shapes' edges. */
    void setPulseWidth (float fraction) noexcept { pulseWidth = fraction; }

    /** One step scaled by the depth. Audio thread. */
    float getNextValue() noexcept { return depthSmoother.getNextValue() * nextShapeValue(); }
    /** One step without the depth (the depth does not advance). Audio thread. */
    float getNextValueRaw() noexcept { return nextShapeValue(); }

    /** Sets the phase in radians: 2 pi or more is reduced by 2 pi once, negative becomes 0. */
    void setPhase (double radians) noexcept;
    double getPhase() const noexcept { return angle; }
    /** Stops the depth glide at its target, then sets the phase. */
    void resetPhase (double radians) noexcept;
    /** Sets the phase to where the LFO stands after `seconds` of steps at the present increment,
        plus offset radians, wrapped into 0 .. 2 pi. */
    void syncToTime (double seconds, double offset) noexcept;
    /** Sets the length of later rate glides in seconds of steps at the prepared rate. */
    void setRateGlideTime (double seconds) noexcept;

    /** Seeds the random shapes (they are seeded from the clock at construction). */
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    double getRate() const noexcept { return rate; }
    double getIncrement() const noexcept { return increment; }
    /** Cut-off in Hz of the smooth random shape's low-pass. */
    double getRandomSmoothingHz() const noexcept { return randomFilter.getCutoffFrequency(); }

private:
    float nextShapeValue() noexcept;
    float steppedRandom (double a) noexcept;
    float smoothRandom() noexcept;
    bool isAbovePulseEdge (double a) const noexcept;

    double sampleRate = 44100.0;
    double rate = 1.0;
    int shape = 0;
    double increment = 1.0; // radians per call until the first prepare
    double angle = 0.0;
    float pulseWidth = 0.5f;
    juce::SmoothedValue<float> depthSmoother { 1.0f };
    int lastSign = -1;
    float heldValue = 0.0f;
    int randomShape = 0;
    juce::dsp::FirstOrderTPTFilter<double> randomFilter;
    juce::Random random;
    LinearRamp rateRamp;
};
} // namespace torvel
