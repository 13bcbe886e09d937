#pragma once

#include "LinearRamp.h"

#include <juce_core/juce_core.h>

#include <array>

namespace torvel
{
/** Table-driven low-frequency oscillator: one of several 1024-point waveform tables read with linear
    interpolation, smoothed by a one-pole low-pass (100 Hz once prepared) and scaled by a ramped depth.
    The random table (type 4) draws two new values on every cycle, so it is a slow stepped random
    source; the echo wobbles its delay and loop level with it, the phaser sweeps with the sine.

    Read types: 0 sine, 1 triangle, 2 and 6 ramp, 3 and 5 square, 4 random (not interpolated), 7 and 9
    inverted ramp, 8 inverted triangle; any other type repeats the previous output.

    prepare() and the setters are cheap; every read is noexcept and allocation-free. Audio thread, and
    the thread of the owner's prepare. */
class LfoTable
{
public:
    static constexpr int tableSize = 1024;
    static constexpr int numTables = 6;

    LfoTable();

    /** Sample rate in Hz: recomputes the increments, stops the depth ramp at its target (10 ms ramps from
        then on) and sets the output smoothing to a 100 Hz one-pole. */
    void prepare (double newSampleRate) noexcept;

    /** Rate in Hz, at least 0.01 Hz. */
    void setRate (float hz) noexcept;
    /** Rate in Hz without the lower limit. */
    void setRateUnlimited (float hz) noexcept;
    /** Rate of multiplier cycles per 4/4 bar at tempo beats per minute (multiplier x tempo / 240 Hz); an
        unchanged tempo and multiplier do nothing unless force is set. */
    void setSync (bool force, float tempo, float multiplier) noexcept;

    /** After samples more reads of getNextValue or getNextValueScaled the position jumps to the reset
        position; the position is moved now so that the free-running phase meets it there. */
    void scheduleReset (int samples) noexcept;
    /** Table point (0 .. 1023) that a scheduled reset jumps to; also the centre of getNextValueCentred. */
    void setResetPosition (int point) noexcept;
    /** Extra term of the centre of the random table's centred read. */
    void setCentreOffset (float offset) noexcept { centreOffset = offset; }

    /** Ramped output depth (a 10 ms glide once prepared). */
    void setDepth (float newDepth) noexcept { depth.setTarget (newDepth); }
    /** Output depth at once, without a glide. */
    void setDepthNow (float newDepth) noexcept { depth.setCurrentAndTarget (newDepth); }

    /** Refills table code 0 to 4 (4 draws two new random values); 99 fills table 5 with -1. */
    void fillTable (int code) noexcept;
    /** Seeds the random table's source (seeded from the clock at construction). */
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    /** Next bipolar value: table read, smoothing, times the depth. */
    float getNextValue (int type) noexcept;
    /** Next unipolar value: (smoothed + 1) / 2 times the depth. */
    float getNextValueScaled (int type) noexcept;
    /** Next unipolar value blended with the waveform's value at the reset position by the depth:
        (1 - depth) x centre + depth x (smoothed + 1) / 2. Ignores a scheduled reset. */
    float getNextValueCentred (int type) noexcept;
    /** Runs numSamples reads and smoothing steps without depth or reset check; the last unipolar value
        is kept as the previous output. */
    void advanceBlock (int type, int numSamples) noexcept;

    /** Moves the position on a 600-point cycle by 600 x rate / sample rate; returns 0. */
    float stepCycle600() noexcept;
    /** Moves the position on a cycle of the given length (points); returns the previous output. */
    float stepWithPeriod (float newPeriod) noexcept;

    float getRate() const noexcept { return rate; }
    float getPosition() const noexcept { return position; }
    float getIncrement() const noexcept { return increment; }
    float getLastOutput() const noexcept { return lastOutput; }
    int getLastIndex() const noexcept { return lastIndex; }
    float getLastFraction() const noexcept { return lastFraction; }
    /** Table entry k (0 .. 1024, 1024 being the guard point that closes the interpolation). */
    float getTableValue (int table, int point) const noexcept;

private:
    enum class Read
    {
        withReset,
        withoutReset,
        advance
    };

    float readStep (int type, Read kind) noexcept;
    float interpolated (int table) const noexcept;
    float centreValue (int type) const noexcept;
    double smooth (float value) noexcept;
    void updateIncrements() noexcept;

    double smoothGain = 0.9408354887059224;
    double smoothPole = 0.059164511294077585; // exp (-2 pi x 0.45)
    double smoothState = 0.0;
    double smoothCutoff = 0.45; // fraction of the sample rate
    float position = 0.0f;
    float lastOutput = 0.0f;
    float period = 226800.0f;
    int resetPosition = 0;
    float centreOffset = 0.0f;
    float rate = 1.0f; // Hz
    double sampleRate = 44100.0;
    float increment = static_cast<float> (tableSize / 44100.0);
    float increment600 = static_cast<float> (600.0 / 44100.0);
    float incrementPeriod = static_cast<float> (226800.0 / 44100.0);
    LinearRamp depth;
    std::array<std::array<float, tableSize + 1>, numTables> tables {};
    int lastIndex = 0;
    float lastFraction = 0.0f;
    float rateSet = 1.0f;
    float syncTempo = 120.123f;
    float syncMultiplier = 1.0f;
    juce::Random random;
    int resetCountdown = 0; // reads until a scheduled reset; -1 when none is pending

    JUCE_DECLARE_NON_COPYABLE (LfoTable)
};
} // namespace torvel
