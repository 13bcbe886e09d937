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

    bool usesClosedForm() const noexcept { return isClosedForm; }

    /** A channel's integrator and the parts of its next omega argument (see solveStep). */
    struct SolverState
    {
        double integrator = 0.0;
        double argumentLead = 0.0;
        double argumentDiode = 0.0;
    };

    /** The closed-form solver of one channel with its states copied into locals, for loops that
        run the clipper among other per-sample work: process (x) equals processSample (channel, x)
        sample for sample. Taken with beginClosedForm, written back with endClosedForm; between the
        two nothing else may touch the clipper. */
    class ClosedFormRun
    {
    public:
        float process (float input) noexcept { return blockDirectCurrent (solve (input)); }

        /** The two halves of process, for loops that run them apart (in the same order): the RC
            stage and diode, which give the node voltage before the DC blocker, ... */
        float solve (float input) noexcept { return owner.solveStep (state, input); }

        /** ... and the DC blocker (see dcBlock) on its state in a register. */
        float blockDirectCurrent (float y) noexcept
        {
            const float m = (y - dc) * dcGain;
            const float lowPassed = dc + m;
            dc = lowPassed + m;
            return y - lowPassed;
        }

    private:
        friend class DiodeClipper;
        explicit ClosedFormRun (const DiodeClipper& clipper) noexcept
            : owner (clipper)
        {
        }

        const DiodeClipper& owner;
        SolverState state;
        float dc = 0.0f;
        float dcGain = 0.0f;
    };

    /** Refreshes stale coefficients and copies out the channel's states (closed form only). */
    ClosedFormRun beginClosedForm (int channel) noexcept;
    void endClosedForm (int channel, const ClosedFormRun& run) noexcept;

    /** Output voltage of the RC stage and diode for the stage's linear prediction v (volts), before the
        DC blocker, with the current coefficients; the static curve of the clipper. */
    float solveClosedForm (double prediction) const noexcept
    {
        // With u = (v + K - y) / (n Vt) the implicit equation becomes u + ln u = (v + K) / (n Vt) + ln (|K| / (n Vt)),
        // so y = v + K - n Vt omega ((v + K) / (n Vt) + ln (|K| / (n Vt))).
        const auto omegaArgument = static_cast<float> (prediction * inverseNVt + argumentOffset);
        const float omega = fastmath::wrightOmega (omegaArgument);
        return static_cast<float> (prediction + kTerm - nVt * static_cast<double> (omega));
    }

    double getThermalVoltage() const noexcept { return thermalVoltage; }
    double getSaturationCurrent() const noexcept { return saturationCurrent; }
    double getCapacitance() const noexcept { return capacitance; }
    double getFilterGain() const noexcept { return filterGain; }
    int getNumChannels() const noexcept { return static_cast<int> (solverState.size()); }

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

    /** One step of the RC stage and diode: returns the node voltage y (before the DC blocker)
        rounded to single precision and leaves 2 y - integrator in the integrator, with y in double
        precision, and the next omega argument's parts in the state. */
    float solveStep (SolverState& state, float input) const noexcept
    {
        // The omega argument (v + K) / (n Vt) + L is linear in the integrator: integrator x b + (x a + c).
        // The new integrator, 2 (v + K - n Vt omega) - integrator, is written as
        // (2 (v + K) - integrator) - 2 n Vt omega, whose first part is ready long before omega, and
        // omega as base + slope x power (see fastmath::wrightOmegaSplit), whose base and slope are
        // ready long before power. The next argument is then taken straight from power:
        // (first part x b - 2 n Vt b base + the next x a + c) - (2 n Vt b slope) x power, so from
        // power to the next argument there are only a conversion, a multiply, a subtraction and a
        // conversion. It equals the argument taken from the new integrator up to rounding in
        // double precision (and the rounding of omega to single precision, which it leaves out).
        const auto x = static_cast<double> (input);
        const auto omegaArgument = static_cast<float> ((state.argumentLead + (x * inputArgumentGain + argumentOffset)) - state.argumentDiode);
        const double integrator = state.integrator;
        const double prediction = (x - integrator) * filterGain + integrator;
        const double predictedNode = prediction + kTerm;
        const double integratorWithoutDiode = 2.0 * predictedNode - integrator;
        const auto split = fastmath::wrightOmegaSplit (omegaArgument);
        const auto omega = static_cast<double> (split.value());
        state.integrator = integratorWithoutDiode - twoNVt * omega;
        state.argumentLead = integratorWithoutDiode * stateArgumentGain - diodeArgumentGain * static_cast<double> (split.base);
        state.argumentDiode = diodeArgumentGain * static_cast<double> (split.slope) * static_cast<double> (split.power);
        return static_cast<float> (predictedNode - nVt * omega);
    }

    float stepClosedForm (int channel, float input) noexcept
    {
        const float y = solveStep (solverState[static_cast<size_t> (channel)], input);
        return dcBlock (channel, static_cast<double> (y));
    }

    float stepIterative (int channel, float input) noexcept;

    /** Sets the next argument's parts from the integrator alone. */
    void restartArgument (SolverState& state) const noexcept
    {
        state.argumentLead = state.integrator * stateArgumentGain;
        state.argumentDiode = 0.0;
    }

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
    std::vector<SolverState> solverState;
    std::vector<double> iterativeEstimate;
    // 1 / (n Vt), n Vt, 1 / K, K = -2 Is R G, ln (2 Is R G / (n Vt))
    double inverseNVt = 1.0;
    double nVt = 1.0;
    double twoNVt = 2.0;
    double inverseK = 1.0;
    double kTerm = 1.0;
    double logTerm = 1.0;
    // The omega argument per sample: state (1 - G) / (n Vt) + input G / (n Vt) + K / (n Vt) + L.
    double stateArgumentGain = 0.0;
    double inputArgumentGain = 1.0;
    double argumentOffset = 2.0;
    double diodeArgumentGain = 0.0; // 2 n Vt (1 - G) / (n Vt): the argument's change per unit of omega
    float dcGain = 0.0f;
    std::vector<float> dcState;
    double sampleRate = 44100.0;
    bool isStale = false;

    JUCE_DECLARE_NON_COPYABLE (DiodeClipper)
};
} // namespace torvel
