/*
 * Derives the clipper's coefficients from its circuit settings and runs blocks through one of two
 * solvers, each followed by the DC blocker. The circuit setters only store values and mark the
 * coefficients stale; process and beginClosedForm refresh them before any sample is solved. Both
 * solvers share the per-channel integrator and DC state, so either can continue where the other
 * stopped. prepare sizes that state, and reset then runs silence through process until the state
 * has settled.
 */
#include "DiodeClipper.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
namespace
{
struct DiodeModel
{
    double saturationCurrentAt25 = 0.0; // A
    double idealityFactor = 1.0;
};

// Saturation current at 25 degrees Celsius and ideality factor of the four diode models.
constexpr std::array<DiodeModel, 4> diodeModels { {
    { 2.52e-9, 1.752 },
    { 1.411e-8, 1.984 },
    { 2.6e-6, 1.6 },
    { 1.0e-7, 1.0 },
} };

constexpr double boltzmannConstant = 1.3806485279e-23; // J/K
constexpr double electronCharge = 1.602176620898e-19;  // C
constexpr double zeroCelsiusInKelvin = 273.15;
constexpr double dcBlockerHz = 20.0;
// Kept just under half the rate, where the tangent has its pole: at 0.49999, g is about 31831 and
// the filter gain about 0.99997.
constexpr double maxCutoffFraction = 0.49999; // of the sample rate
constexpr int maxNewtonIterations = 16;
constexpr double newtonTolerance = 1.0e-12; // V
} // namespace

DiodeClipper::DiodeClipper()
{
    // Ready for one channel at 44100 Hz without a prepare call.
    prepare (warmUpPieceSamples, 1, sampleRate);
}

void DiodeClipper::setResistanceAndCutoff (double ohms, double hertz) noexcept
{
    resistance = ohms;
    // Both arguments must be above 0. 1000 ohms and 1000 Hz give about 1.59e-7 F, from which
    // updateCoefficients recovers the corner.
    capacitance = 1.0 / (juce::MathConstants<double>::twoPi * ohms * hertz);
    isStale = true;
}

void DiodeClipper::setTemperature (double degreesCelsius) noexcept
{
    temperature = degreesCelsius;
    isStale = true;
}

void DiodeClipper::setDiodeType (int type) noexcept
{
    diodeType = std::clamp (type, 0, static_cast<int> (diodeModels.size()) - 1);
    isStale = true;
}

void DiodeClipper::setClosedForm (bool useClosedForm) noexcept
{
    // Nothing goes stale here, since updateCoefficients always computes the values of both
    // solvers.
    isClosedForm = useClosedForm;
}

void DiodeClipper::prepare (int /*maxBlockSize*/, int numChannels, double newSampleRate)
{
    jassert (numChannels >= 1);
    sampleRate = newSampleRate;

    const auto channels = static_cast<size_t> (std::max (numChannels, 1));
    solverState.resize (channels);
    iterativeEstimate.resize (channels, 0.0);
    dcState.resize (channels, 0.0f);
    // Allocated here so that reset can run without allocating.
    warmUpBuffer.setSize (static_cast<int> (channels), warmUpSamples);

    const double t = std::tan (dcBlockerHz * juce::MathConstants<double>::pi / sampleRate);
    // At 44100 Hz this gain is about 0.00142. It must be set before the reset below, whose silence
    // already passes through the DC blocker.
    dcGain = static_cast<float> (t / (1.0 + t));

    updateCoefficients();
    reset();
}

void DiodeClipper::reset() noexcept
{
    std::fill (solverState.begin(), solverState.end(), SolverState {});
    std::fill (iterativeEstimate.begin(), iterativeEstimate.end(), 0.0);
    std::fill (dcState.begin(), dcState.end(), 0.0f);

    // Settle the integrator and the DC blocker on the response to silence: the diode draws a small
    // standing current, so silence does not leave the output node at exactly 0 V.
    warmUpBuffer.clear();
    const int numChannels = warmUpBuffer.getNumChannels();
    for (int start = 0; start < warmUpSamples; start += warmUpPieceSamples)
    {
        // The pieces are 512, 512, 512 and 464 samples long.
        const int length = std::min (warmUpPieceSamples, warmUpSamples - start);
        process (warmUpBuffer.getArrayOfWritePointers(), numChannels, start, length);
    }
}

void DiodeClipper::updateCoefficients() noexcept
{
    isStale = false;
    const auto& model = diodeModels[static_cast<size_t> (diodeType)];
    idealityFactor = model.idealityFactor;

    // About 0.0257 V at 25 degrees Celsius.
    thermalVoltage = (zeroCelsiusInKelvin + temperature) * boltzmannConstant / electronCharge;
    // The saturation current doubles for every 10 degrees above 25 degrees Celsius.
    saturationCurrent = model.saturationCurrentAt25 * std::pow (2.0, (temperature - 25.0) / 10.0);

    double cutoffHz = 1.0 / (juce::MathConstants<double>::twoPi * resistance * capacitance);
    if (cutoffHz > 0.5 * sampleRate)
        cutoffHz = maxCutoffFraction * sampleRate;
    const double g = std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
    filterGain = g / (1.0 + g);

    nVt = idealityFactor * thermalVoltage;
    twoNVt = 2.0 * nVt;
    inverseNVt = 1.0 / nVt;
    // K is negative for a positive resistance, which makes the logarithm's argument below, |K| /
    // (n Vt), positive.
    kTerm = -2.0 * saturationCurrent * resistance * filterGain;
    inverseK = 1.0 / kTerm;
    logTerm = std::log (-inverseNVt / inverseK);
    stateArgumentGain = (1.0 - filterGain) * inverseNVt;
    inputArgumentGain = filterGain * inverseNVt;
    argumentOffset = kTerm * inverseNVt + logTerm;
    // n Vt cancels out, leaving 2 (1 - G): a filter gain of 0.25 gives 1.5.
    diodeArgumentGain = twoNVt * stateArgumentGain;
    // The next arguments' parts, taken again from the integrators with the new gains.
    for (auto& state : solverState)
        restartArgument (state);

    // An acosh argument at or below 1 has no finite limit: the iterations then run unlimited.
    const double limitArgument = 0.5 * nVt / (resistance * saturationCurrent * filterGain);
    // With diode model 0 at 25 degrees, 1000 ohms and a filter gain of 0.5, the argument is about
    // 17900 and the limit about 0.47 V.
    stepLimit = limitArgument > 1.0 ? nVt * std::acosh (limitArgument) : std::numeric_limits<double>::infinity();
    iterativeCoefficients = { { 2.0 * filterGain * resistance * saturationCurrent, inverseNVt } };
}

// Solves y = v - G R Is e^(y / (n Vt)) by Newton's method, starting from the channel's previous
// solution. The caller must have refreshed stale coefficients, as process and processSample do.
float DiodeClipper::stepIterative (int channel, float input) noexcept
{
    const auto index = static_cast<size_t> (channel);
    auto& state = solverState[index];
    const double v = (static_cast<double> (input) - state.integrator) * filterGain + state.integrator;

    const double halfA2 = 0.5 * iterativeCoefficients[0];
    const double inverseN = iterativeCoefficients[1];
    double y = iterativeEstimate[index];
    for (int iteration = 0; iteration < maxNewtonIterations; ++iteration)
    {
        const double exponential = std::exp (y * inverseN);
        const double f = v - halfA2 * exponential - y;
        // Both parts are negative, so the slope is at most -1 and the division below cannot hit
        // zero.
        const double slope = -halfA2 * inverseN * exponential - 1.0;
        // The limit keeps one step from overshooting far up the exponential.
        const double step = std::clamp (-f / slope, -stepLimit, stepLimit);
        y += step;
        // If 16 iterations do not get here, the last estimate is used as it stands.
        if (std::abs (step) <= newtonTolerance)
            break;
    }

    iterativeEstimate[index] = y;
    // The trapezoidal update, as in solveStep. The closed form's argument parts are then rebuilt
    // from it, so that a switch of solver does not read outdated ones.
    state.integrator = 2.0 * y - state.integrator;
    restartArgument (state);
    return dcBlock (channel, y);
}

DiodeClipper::ClosedFormRun DiodeClipper::beginClosedForm (int channel) noexcept
{
    // Must come before the copy: the update rewrites the argument parts in solverState, and a copy
    // taken earlier would carry those of the old gains.
    if (isStale)
        updateCoefficients();

    const auto index = static_cast<size_t> (channel);
    ClosedFormRun run (*this);
    run.state = solverState[index];
    run.dc = dcState[index];
    run.dcGain = dcGain;
    return run;
}

// Until this runs, the channel's stored state is still that from before the run; skipping it would
// make the next block start from there.
void DiodeClipper::endClosedForm (int channel, const ClosedFormRun& run) noexcept
{
    const auto index = static_cast<size_t> (channel);
    solverState[index] = run.state;
    dcState[index] = run.dc;
}

void DiodeClipper::process (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
{
    // Checked once per call, so one set of coefficients serves all channels of the block.
    // numChannels must not exceed the prepared count, as the state is indexed by channel.
    if (isStale)
        updateCoefficients();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        float* data = channels[channel] + startSample;
        if (isClosedForm)
        {
            auto run = beginClosedForm (channel);
            for (int i = 0; i < numSamples; ++i)
                data[i] = run.process (data[i]);
            endClosedForm (channel, run);
            continue;
        }
        for (int i = 0; i < numSamples; ++i)
            data[i] = stepIterative (channel, data[i]);
    }
}
} // namespace torvel
