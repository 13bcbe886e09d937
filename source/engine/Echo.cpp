/*
 * Runs a stereo delay line with a saturating, filtered feedback loop one sample at a time, and
 * blends its output with the dry signal. process writes the input plus the fed-back samples into
 * the ring, reads an interpolated sample behind the write position, and filters that into
 * feedbackSample, which the next call mixes in. The setters store a delay time or a ramp target,
 * and process glides towards it. prepare sets the rate-dependent coefficients but keeps the delay
 * memory; reset empties the memory and the loop filters.
 */
#include "Echo.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
namespace
{
constexpr double delaySmoothingHz = 0.46;
constexpr double levelSmoothingHz = 0.58;
constexpr double rampSeconds = 0.01;
constexpr float modulatorRateHz = 3.0f;
constexpr float timeWobbleSeconds = 0.0008f;
constexpr float levelWobble = 0.1f;
constexpr double noiseLevel = 0.001; // peak-to-peak, added inside the saturation
constexpr float stageGain = 1.5f;
constexpr int randomType = 4;

// Pole of a one-pole low-pass; its partner gain is 1 - pole, so a constant input is reached
// exactly. 0.46 Hz gives a time constant of 1 / (2 pi x 0.46), about 0.35 s.
double onePolePole (double hz, double sampleRate) noexcept
{
    return std::exp (-juce::MathConstants<double>::twoPi * hz / sampleRate);
}
} // namespace

Echo::Echo()
    : ring (2 * lineLength * sizeof (float))
{
    // One block holds both lines, so ringRight starts lineLength floats in. Both pointers stay
    // valid as long as ring keeps its block.
    ringLeft = static_cast<float*> (ring.data());
    ringRight = ringLeft + lineLength;
    std::fill (ringLeft, ringLeft + 2 * lineLength, 0.0f);

    lowPass.setCutoff (6600.0f);
    highPass.setType (2);
    highPass.setCutoff (200.0f);
    feedbackFilter.setCutoff (3200.0f);

    // Usable at 44.1 kHz before the first prepare. This also starts the modulators' depths on their glide
    // from 1 down to the wobble depths, so a later prepare finds them settled there rather than at 1.
    prepare (sampleRate);
}

// delayState counts samples and is kept, so after a rate change without a reset the delay glides
// from the old sample count to the new one.
void Echo::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    delayPole = onePolePole (delaySmoothingHz, sampleRate);
    delayGain = 1.0 - delayPole;

    lowPass.prepare (sampleRate);
    highPass.prepare (sampleRate);
    feedbackFilter.prepare (sampleRate);
    feedback.reset (sampleRate, rampSeconds);
    feedbackSample = { { 0.0f, 0.0f } };

    timeLfo.prepare (sampleRate);
    timeLfo.setRate (modulatorRateHz);
    timeLfo.setDepth (timeWobbleSeconds);
    levelLfo.prepare (sampleRate);
    levelLfo.setRate (modulatorRateHz);
    levelLfo.setDepth (levelWobble);

    levelPole = onePolePole (levelSmoothingHz, sampleRate);
    levelGain = 1.0 - levelPole;
    input.reset (sampleRate, rampSeconds);
}

void Echo::reset() noexcept
{
    // Clearing touches 768,000 floats, so it is skipped when process has not run since the last
    // clear. writeIndex may stay where it is, because an all-zero ring reads the same from every
    // position.
    if (! isRingClear)
    {
        std::fill (ringLeft, ringLeft + lineLength, 0.0f);
        std::fill (ringRight, ringRight + lineLength, 0.0f);
        isRingClear = true;
    }
    // The loop filters are cleared too, so nothing of the old signal rings into the empty line.
    lowPass.reset (true);
    highPass.reset (true);
    feedbackFilter.reset (true);
    feedbackSample = { { 0.0f, 0.0f } };
    firstSample = true;
}

void Echo::updateDelayTime (float value) noexcept
{
    // Seconds are beats x 60 / tempo: value 0.35 picks index 7 (0.35 x 21 = 7.35), which is 1
    // beat, or 0.5 s at 120 beats per minute.
    if (sync)
        delayTime = static_cast<float> (noteBeats[static_cast<size_t> (noteIndex)] * 60.0 / tempo);
    else
        delayTime = 1.0f - 0.999f * value;
}

void Echo::setTiming (float value, bool syncOn) noexcept
{
    value = std::clamp (value, 0.0f, 1.0f);
    sync = syncOn;
    // Value 1 would give index 21, one past the table, so it is held at 20.
    noteIndex = std::min (numNoteLengths - 1, static_cast<int> (value * static_cast<float> (numNoteLengths)));
    updateDelayTime (value);
    rateValue = value <= 0.0f ? 0.001f : value;
}

void Echo::setTempo (double bpm) noexcept
{
    if (bpm == tempo)
        return;

    tempo = bpm;
    const float previousRate = rateValue;
    if (rateValue <= 0.0f)
        rateValue = 0.001f;
    updateDelayTime (previousRate);
}

void Echo::setFeedback (float amount) noexcept
{
    feedback.setTarget (amount);
}

void Echo::setEnabled (bool on) noexcept
{
    input.setTarget (on ? 1.0f : 0.0f);
}

void Echo::setRandomSeed (juce::int64 seed) noexcept
{
    // Consecutive seeds give the noise and the two modulators different sequences from one number.
    // Each table is filled after its own seed is set.
    random.setSeed (seed);
    timeLfo.setRandomSeed (seed + 1);
    timeLfo.fillTable (randomType);
    levelLfo.setRandomSeed (seed + 2);
    levelLfo.fillTable (randomType);
}

void Echo::process (float& left, float& right) noexcept
{
    isRingClear = false;
    // The index advances before the write, so ring[w] holds the current sample and a delay of 0
    // reads it straight back.
    const int w = writeIndex + 1 > maxDelaySamples ? 0 : writeIndex + 1;
    writeIndex = w;
    const auto index = static_cast<size_t> (w);

    const float loopGain = feedback.getNextValue();
    const float inputGain = input.getNextValue();
    // The input gain scales the fed-back part as well, so switching off also stops the loop from
    // recirculating; with the gain at 0 just the noise is written.
    float writtenLeft = (left + feedbackSample[0] * loopGain) * inputGain;
    float writtenRight = (right + feedbackSample[1] * loopGain) * inputGain;

    // Loop level wobble and tape-like saturation with a little hiss.
    levelState = levelState * levelPole + static_cast<double> (levelLfo.getNextValueScaled (randomType)) * levelGain;
    const double level = static_cast<double> (1.0f - static_cast<float> (levelState));
    // erf bounds the sum to -1..1, which keeps a loop gain above 1 from growing without limit.
    // Left draws its noise before right, so swapping these lines changes a seeded result.
    writtenLeft = static_cast<float> (std::erf ((static_cast<double> (random.nextFloat()) - 0.5) * noiseLevel + level * static_cast<double> (writtenLeft)));
    writtenRight = static_cast<float> (std::erf ((static_cast<double> (random.nextFloat()) - 0.5) * noiseLevel + level * static_cast<double> (writtenRight)));

    writtenLeft = highPass.processSample (writtenLeft, 0);
    writtenRight = highPass.processSample (writtenRight, 1);
    writtenLeft = lowPass.processSample (writtenLeft, 0);
    writtenRight = lowPass.processSample (writtenRight, 1);
    ringLeft[index] = writtenLeft;
    ringRight[index] = writtenRight;

    // Delay in samples, held inside the line: a longer delay would wrap round to a shorter one.
    const float wobble = timeLfo.getNextValue (randomType);
    auto target = static_cast<float> ((static_cast<double> (delayTime) + static_cast<double> (wobble)) * sampleRate);
    // The negated test also sends a NaN to 0. An infinite delay, as a tempo of 0 gives, falls to
    // the upper limit below.
    if (! (target >= 0.0f))
        target = 0.0f;
    else if (target > static_cast<float> (maxDelaySamples))
        target = static_cast<float> (maxDelaySamples);

    // The first step after a reset takes the target at once; gliding there from the old delay
    // would bend the pitch.
    if (firstSample)
    {
        delayState = static_cast<double> (target);
        firstSample = false;
    }
    else
    {
        delayState = static_cast<double> (target) * delayGain + delayState * delayPole;
    }

    readPosition = static_cast<double> (w) - static_cast<double> (static_cast<float> (delayState));
    // At w = 0 the longest delay gives -383,999, which wraps to 1, the oldest sample and the next
    // to be overwritten.
    while (readPosition < 0.0)
        readPosition += lineLength;

    const int i0 = static_cast<int> (readPosition);
    const int i1 = i0 + 1 > maxDelaySamples ? 0 : i0 + 1;
    const double fraction = readPosition - i0;
    // Linear interpolation: position 100.25 takes 0.75 of sample 100 and 0.25 of sample 101.
    const auto read = [&] (const float* channel) {
        const auto a = static_cast<double> (channel[static_cast<size_t> (i0)]);
        const auto b = static_cast<double> (channel[static_cast<size_t> (i1)]);
        return static_cast<float> (a + (b - a) * fraction);
    };
    left = read (ringLeft);
    right = read (ringRight);

    // The output is taken before this filter, so the first echo keeps highs that each further
    // repeat loses.
    feedbackSample[0] = feedbackFilter.processSample (left, 0);
    feedbackSample[1] = feedbackFilter.processSample (right, 1);
}

void Echo::processBlock (float* left, float* right, int numSamples, LinearRamp& mix, LinearRamp& enable) noexcept
{
    // While resting, the mix ramp is not advanced either, and the line keeps its old contents.
    if (! enable.isRunning() && enable.target <= 0.0f)
    {
        feedbackSample = { { 0.0f, 0.0f } };
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mix.getNextValue();
        // At m = 0.5, wet and dry each get 0.75; at m = 0 the dry signal alone gets 1.5.
        const float wetGain = stageGain * m;
        const float dryGain = stageGain * (1.0f - m);
        const float v = enable.getNextValue();

        const float dryLeft = left[i];
        const float dryRight = right[i];
        float wetLeft = dryLeft;
        float wetRight = dryRight;
        process (wetLeft, wetRight);

        const float mixedLeft = wetLeft * wetGain + dryLeft * dryGain;
        const float mixedRight = wetRight * wetGain + dryRight * dryGain;
        left[i] = mixedLeft * v + dryLeft * (1.0f - v);
        right[i] = mixedRight * v + dryRight * (1.0f - v);
    }
}
} // namespace torvel
