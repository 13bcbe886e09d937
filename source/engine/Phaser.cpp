/*
 * Sweeps a stereo chain of all-pass stages with an LFO and blends the result with the input. For
 * each sample the mix and enable ramps give the gains, the LFO gives one coefficient for both
 * channels, and the chain's output is saturated, filtered and stored as feedback for the next
 * sample. Stage states and fed-back samples carry over between blocks.
 */
#include "Phaser.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
namespace
{
constexpr double rampSeconds = 0.01;
constexpr float lowestSweepHz = 80.0f;
constexpr float sweepRangeHz = 7920.0f; // up to 8 kHz
constexpr float depthScale = 0.666f;
constexpr float maxFeedback = 0.99f;
// Coefficient for a sweep above 0.99 of the Nyquist frequency: (1 - 0.99) / (1 + 0.99).
constexpr float nyquistCoefficient = 0.005025121f;
constexpr float mixGainSlope = 1.8f;
constexpr int sineType = 0;
} // namespace

Phaser::Phaser()
{
    // Set before prepare, whose ramp reset jumps to the target; a new LinearRamp would otherwise
    // start from 0.01.
    feedback.setCurrentAndTarget (0.0f);
    depth.setCurrentAndTarget (depthScale);
    lfo.setRate (0.07f);
    feedbackFilter.setCutoff (12000.0f);

    // Usable at 44.1 kHz before the first prepare.
    prepare (sampleRate);
}

void Phaser::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    lfo.prepare (sampleRate);
    // At 44.1 kHz 10 ms makes 441 steps. A glide in progress is cut short at its target.
    feedback.reset (sampleRate, rampSeconds);
    depth.reset (sampleRate, rampSeconds);
    feedbackFilter.prepare (sampleRate);
    feedbackSample = { { 0.0f, 0.0f } };
    for (auto& channel : stageState)
        channel.fill (0.0f);
}

void Phaser::reset() noexcept
{
    feedbackSample = { { 0.0f, 0.0f } };
    for (auto& channel : stageState)
        std::fill (channel.begin(), channel.begin() + stageCount, 0.0f);
}

void Phaser::setRate (float hz) noexcept
{
    lfo.setRate (hz);
}

void Phaser::setFeedback (float amount) noexcept
{
    // A loop gain below 1 lets the feedback die away instead of sustaining itself, for either
    // sign.
    feedback.setTarget (std::clamp (amount, -maxFeedback, maxFeedback));
}

void Phaser::process (float* left, float* right, int numSamples, LinearRamp& mix, LinearRamp& enable) noexcept
{
    if (! enable.isRunning() && enable.target <= 0.0f)
        return;

    const float halfRate = static_cast<float> (sampleRate) * 0.5f;
    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mix.getNextValue();
        const float dryGain = m <= 0.5f ? 1.0f : (1.0f - m) * mixGainSlope;
        // At m = 0.25 the dry gain is 1 and the wet gain 0.45.
        const float wetGain = m >= 0.5f ? 1.0f : m * mixGainSlope;
        const float v = enable.getNextValue();

        // The LFO's depth stays at 1, so the centred read is the plain unipolar sine.
        const float sweep = lfo.getNextValueCentred (sineType);
        const float x = (sweepRangeHz * sweep + lowestSweepHz) / halfRate;
        // At 44.1 kHz a sweep of 0.5 gives 4040 Hz, x = 0.183 and c0 = 0.690, or 0.460 after the
        // depth scale. The limit matters only for sample rates below about 16.2 kHz; past x = 1
        // the formula would turn negative.
        const float c0 = x > 0.99f ? nyquistCoefficient : (1.0f - x) / (1.0f + x);
        const float d = depth.getNextValue() * c0;
        coefficient = d;

        const float a = feedback.getNextValue();
        // Copied first because the outputs overwrite the same buffers.
        const float dry[2] = { left[i], right[i] };
        float wet[2] = { dry[0] + feedbackSample[0] * a, dry[1] + feedbackSample[1] * a };

        // The two cascades step side by side: each stage waits for the one before it, so the
        // channels' chains overlap instead of running one after the other.
        float signalLeft = wet[0];
        float signalRight = wet[1];
        auto& statesLeft = stageState[0];
        auto& statesRight = stageState[1];
        for (size_t stage = 0; stage < static_cast<size_t> (stageCount); ++stage)
        {
            // Each stage has unity gain at every frequency and needs one state, which must be read
            // before it is replaced below.
            const float yLeft = -d * signalLeft + statesLeft[stage];
            const float yRight = -d * signalRight + statesRight[stage];
            statesLeft[stage] = signalLeft + d * yLeft;
            statesRight[stage] = signalRight + d * yRight;
            signalLeft = yLeft;
            signalRight = yRight;
        }
        wet[0] = signalLeft;
        wet[1] = signalRight;

        // tanh keeps the value entering the filter within -1..1; the output mix uses the
        // unsaturated signal.
        feedbackSample[0] = feedbackFilter.processSample (std::tanh (wet[0]), 0);
        feedbackSample[1] = feedbackFilter.processSample (std::tanh (wet[1]), 1);

        const float mixedLeft = wet[0] * wetGain + dry[0] * dryGain;
        const float mixedRight = wet[1] * wetGain + dry[1] * dryGain;
        left[i] = mixedLeft * v + dry[0] * (1.0f - v);
        right[i] = mixedRight * v + dry[1] * (1.0f - v);
    }
}
} // namespace torvel
