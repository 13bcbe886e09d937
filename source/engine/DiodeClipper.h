#pragma once

#include "WrightOmega.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace torvel
{
/** Diode clipper: an RC low-pass (series resistor R into a capacitor C) whose output node is loaded by a
    diode pair model with saturation current Is, ideality factor n and thermal voltage Vt at a given
    temperature. The trapezoidal (TPT) discretisation leaves one implicit equation per sample,
        y = v - 2 Is R G (1 + e^(y / (n Vt))),
    which is solved in closed form through the Wright omega function (Werner, Nangia, Smith & Abel,
    "Resolving wave digital filters with multiple/multiport nonlinearities", DAFx 2015; D'Angelo et al.,
    DAFx 2019). A 20 Hz one-pole DC blocker follows. Positive excursions are compressed logarithmically
    to about 0.2 V, negative ones pass almost unchanged.

    Setters mark the coefficients stale; the next sample, block or reset recomputes them. prepare()
    allocates, everything else is allocation-free and noexcept. An unprepared clipper runs one channel
    at 44100 Hz. Audio thread (prepare and reset on the thread of the owner's prepare). */
class DiodeClipper
{
public:
    DiodeClipper();

    /** R in ohms and the RC corner in Hz; C becomes 1 / (2 pi R hertz). */
    void setResistanceAndCutoff (double ohms, double hertz) noexcept;
    /** Junction temperature in degrees Celsius: sets Vt and scales Is (doubling every 10 degrees). */
    void setTemperature (double degreesCelsius) noexcept;
    /** Diode model 0 to 3 (saturation current and ideality factor at 25 degrees Celsius); other values
        fall back to the nearest model. */
    void setDiodeType (int type) noexcept;
    /** true (default): closed-form Wright omega solver; false: damped Newton iterations on the single
        exponential equation (a different curve, kept for comparison). */
    void setClosedForm (bool useClosedForm) noexcept;

    /** Sizes the per-channel state for numChannels (kept entries keep their state), sets the rate of the
        DC blocker, recomputes the coefficients and resets. The block size is not needed. */
    void prepare (int maxBlockSize, int numChannels, double newSampleRate);

    /** Clears the state and settles it on the clipper's own response to 2000 samples of silence. */
    void reset() noexcept;

    /** Recomputes the coefficients from the current settings. */
    void updateCoefficients() noexcept;

    /** One sample through the clipper on a channel (0 .. numChannels - 1). Audio thread. */
    float processSample (int channel, float input) noexcept
    {
        if (isStale)
            updateCoefficients();
        return isClosedForm ? stepClosedForm (channel, input) : stepIterative (channel, input);
    }

    /** Processes numSamples of every channel in place from startSample. Audio thread. */
    void process (float* const* channels, int numChannels, int startSample, int numSamples) noexcept;

    /** Output voltage of the RC stage and diode for the stage's linear prediction v (volts), before the
        DC blocker, with the current coefficients; the static curve of the clipper. */
    float solveClosedForm (double prediction) const noexcept
    {
        // With u = (v + K - y) / (n Vt) the implicit equation becomes u + ln u = (v + K) / (n Vt) + ln (|K| / (n Vt)).
        const double p = -prediction * inverseK - 1.0;
        const auto omegaArgument = static_cast<float> (p * -inverseNVt * kTerm + logTerm);
        const float omega = fastmath::wrightOmega (omegaArgument);
        return static_cast<float> (-p * kTerm - nVt * static_cast<double> (omega));
    }

    double getThermalVoltage() const noexcept { return thermalVoltage; }
    double getSaturationCurrent() const noexcept { return saturationCurrent; }
    double getCapacitance() const noexcept { return capacitance; }
    double getFilterGain() const noexcept { return filterGain; }
    int getNumChannels() const noexcept { return static_cast<int> (filterState.size()); }

private:
    float dcBlock (int channel, double y) noexcept
    {
        // One-pole TPT high-pass in single precision.
        auto& state = dcState[static_cast<size_t> (channel)];
        const auto sample = static_cast<float> (y);
        const float m = (sample - state) * dcGain;
        const float lowPassed = state + m;
        state = lowPassed + m;
        return sample - lowPassed;
    }

    float stepClosedForm (int channel, float input) noexcept
    {
        auto& state = filterState[static_cast<size_t> (channel)];
        const double y = solveClosedForm ((static_cast<double> (input) - state) * filterGain + state);
        state = 2.0 * y - state;
        return dcBlock (channel, y);
    }

    float stepIterative (int channel, float input) noexcept;

    static constexpr int warmUpSamples = 2000;
    static constexpr int warmUpPieceSamples = 512;

    int diodeType = 0;
    bool isClosedForm = true;
    juce::AudioBuffer<float> warmUpBuffer;
    double saturationCurrent = 1.0e-12; // A, at the temperature
    double idealityFactor = 1.0;
    double temperature = 25.0;                                    // degrees Celsius
    double thermalVoltage = 0.025852;                             // V
    double resistance = 1000.0;                                   // ohms
    double capacitance = 1.0e-6;                                  // farads
    double filterGain = 1.0;                                      // G = g / (1 + g), g = tan (pi fc / fs)
    double stepLimit = 1.0;                                       // largest Newton step of the iterative solver, V
    std::array<double, 2> iterativeCoefficients { { 1.0, 1.0 } }; // 2 G R Is, 1 / (n Vt)
    std::vector<double> filterState;
    std::vector<double> iterativeEstimate;
    // 1 / (n Vt), n Vt, 1 / K, K = -2 Is R G, ln (2 Is R G / (n Vt))
    double inverseNVt = 1.0;
    double nVt = 1.0;
    double inverseK = 1.0;
    double kTerm = 1.0;
    double logTerm = 1.0;
    float dcGain = 0.0f;
    std::vector<float> dcState;
    double sampleRate = 44100.0;
    bool isStale = false;

    JUCE_DECLARE_NON_COPYABLE (DiodeClipper)
};
} // namespace torvel
