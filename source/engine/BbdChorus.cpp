/*
 * Each sample passes through chorusSample, which filters the input, turns the LFO value into a
 * clock with clockFor, reads the delay line and then feeds it. setMode and setVariant only store a
 * value and raise modeChanged; process and processSample pick the change up before they touch any
 * audio, so the LFO and the delay range are altered on the processing side alone. Until prepare
 * has run, blockSize is negative and audio passes through unchanged.
 */
#include "BbdChorus.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
namespace
{
struct ModeSettings
{
    float rateHz;
    float variantOffRateHz;
    int shape;
    double shortestSeconds;
    double longestSeconds;
};

// Indexed by the mode number; the clamp in setMode keeps the index within the table, so a new row
// needs fastMode, its upper limit, looked at too.
constexpr ModeSettings modes[] {
    { 0.513f, 0.4f, MultiChannelLfo<float>::triangle, 0.00166, 0.00535 },
    { 0.863f, 0.67f, MultiChannelLfo<float>::triangle, 0.00166, 0.00535 },
    { 9.75f, 8.06f, MultiChannelLfo<float>::sine, 0.0033, 0.0037 },
};
constexpr int fastMode = 2;

constexpr float inputHighPassHz = 30.0f;
constexpr float inputLowPassHz = 12000.0f;
constexpr float emphasisLowPassHz = 4000.0f;
constexpr float wetGain = 0.8912509f; // -1 dB
constexpr double rampSeconds = 0.05;
constexpr int sides = 2;
constexpr double halfPi = juce::MathConstants<double>::halfPi;
constexpr double twoPi = juce::MathConstants<double>::twoPi;
} // namespace

BbdChorus::BbdChorus()
{
    lfo.setSkew (0.5f);
    lfo.setShape (MultiChannelLfo<float>::triangle);

    inputHighPass.setType (OnePoleTptFilter<float>::highPass);
    inputHighPass.setCutoff (inputHighPassHz);
    inputLowPass.setType (OnePoleTptFilter<float>::lowPass);
    inputLowPass.setCutoff (inputLowPassHz);
    for (auto* emphasis : { &preEmphasis, &deEmphasis })
    {
        emphasis->setType (OnePoleTptFilter<float>::lowPass);
        emphasis->setCutoff (emphasisLowPassHz);
    }
    noiseLevel.setTargetValue (-1, 0.0f);
}

void BbdChorus::setBbdVoicing (bool voicing) noexcept
{
    line.setFilteringEnabled (true);
    line.setShelfEnabled (true);
    line.setHoldAmount (voicing ? 0.5f : 0.25f);
    line.setCutoffFactor (voicing ? 1.1f : 0.75f);
}

void BbdChorus::setNumStages (int newStages) noexcept
{
    stages = newStages;
    line.setNumStages (newStages);
}

void BbdChorus::setMode (int newMode) noexcept
{
    // The value is stored before the flag, so whoever sees the flag also sees the new mode. A
    // change that lands between the exchange and the load in applyMode raises the flag again and
    // is merely applied twice.
    mode.store (std::clamp (newMode, 0, fastMode));
    modeChanged.store (true);
}

void BbdChorus::setVariant (bool on) noexcept
{
    variant.store (on);
    modeChanged.store (true);
}

void BbdChorus::applyMode() noexcept
{
    const int current = mode.load();
    const auto& settings = modes[current];
    lfo.setRate (variant.load() ? settings.rateHz : settings.variantOffRateHz);
    lfo.setShape (settings.shape);
    shortestDelaySeconds = settings.shortestSeconds;
    longestDelaySeconds = settings.longestSeconds;

    if (lfo.getNumChannels() >= sides)
    {
        const double left = lfo.getPhase (0);
        // The right phase is derived from the left one, so a mode change lets the left sweep run
        // on. The remainder keeps the sum below a full turn: 1.75 pi plus a quarter turn becomes
        // 0.25 pi.
        lfo.setPhase (1, current == fastMode ? left : std::fmod (left + halfPi, twoPi));
    }
}

void BbdChorus::updateModeIfChanged() noexcept
{
    if (modeChanged.exchange (false))
        applyMode();
}

void BbdChorus::prepare (int maxBlockSize, int numChannels, double newSampleRate)
{
    preparedChannels = numChannels;
    sampleRate = newSampleRate;
    blockSize = std::max (1, maxBlockSize);

    lfo.prepare (blockSize, sides, sampleRate);
    line.prepare (static_cast<juce::uint32> (blockSize), sides, sampleRate);
    for (auto* filter : { &inputHighPass, &inputLowPass, &preEmphasis, &deEmphasis })
        filter->prepare (blockSize, sides, sampleRate);
    workBuffer.setSize (sides, blockSize, false, false, true);

    // Cleared before applyMode, so a change arriving meanwhile is not lost. The LFO has to be
    // prepared by now, because applyMode sets the right phase only when two channels exist.
    modeChanged.store (false);
    applyMode();
    reset();
}

void BbdChorus::reset() noexcept
{
    line.reset();
    lfo.reset (0.0);
    for (auto* filter : { &inputHighPass, &inputLowPass, &preEmphasis, &deEmphasis })
        filter->reset();
    // Comes after the LFO's reset so that the right channel starts with its lead in the slow
    // modes.
    if (mode.load() != fastMode && lfo.getNumChannels() >= sides)
        lfo.setPhase (1, halfPi);
    if (sampleRate > 0.0)
        noiseLevel.reset (sides, sampleRate, rampSeconds);
}

double BbdChorus::clockFor (double lfoValue) const noexcept
{
    const double n = static_cast<double> (stages);
    const double d1 = shortestDelaySeconds;
    const double d2 = longestDelaySeconds;
    const double c1 = n / (2.0 * d1);
    const double c2 = n / (2.0 * d2);
    const double u = 0.5 * lfoValue + 0.5;
    const double curve = static_cast<double> (sweepCurve);

    const double logClock = std::pow (10.0, std::log10 (c1) + u * (std::log10 (c2) - std::log10 (c1)));
    // Both halves blend towards the logarithmic law and meet in it at 0.5, so moving the curve
    // across the middle causes no jump. At 0.25 the result is the mean of the linear-delay and
    // logarithmic clocks.
    if (curve <= 0.5)
    {
        const double linearDelayClock = n / (2.0 * (d1 + (d2 - d1) * u));
        return linearDelayClock + 2.0 * curve * (logClock - linearDelayClock);
    }

    const double linearClock = c1 + u * (c2 - c1);
    return logClock + 2.0 * (curve - 0.5) * (linearClock - logClock);
}

float BbdChorus::chorusSample (int channel, float input) noexcept
{
    const float x = inputLowPass.processSample (channel, inputHighPass.processSample (channel, input));

    // The line holds one clock rate for both channels, so it is set and applied for this channel
    // just before the read.
    line.setClockRate (clockFor (static_cast<double> (lfo.getNextValue (channel))));
    line.updateClock (channel);
    const float y = deEmphasis.processSample (channel, line.read (channel));

    // Maps the random value from 0..1 to -1..1. The noise goes into the line only, so the dry part
    // of the sum below stays free of it.
    const float noise = (2.0f * random.nextFloat() - 1.0f) * noiseLevel.getNextValue (channel);
    line.write (channel, preEmphasis.processSample (channel, x + noise));
    return x + wetGain * y;
}

float BbdChorus::processSample (int channel, float input) noexcept
{
    if (blockSize < 1 || channel < 0 || channel >= sides)
        return input;
    updateModeIfChanged();
    return chorusSample (channel, input);
}

void BbdChorus::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (blockSize < 1)
        return;
    updateModeIfChanged();

    // At most two channels are processed. Further ones keep their samples, but still count in the
    // mono mean.
    const auto inputChannels = block.getNumChannels();
    const auto n = std::min (inputChannels, static_cast<size_t> (sides));

    // workBuffer holds blockSize samples, so longer blocks are cut up: 1200 samples with a block
    // size of 512 run as 512, 512 and 176.
    for (size_t start = 0; start < block.getNumSamples(); start += static_cast<size_t> (blockSize))
    {
        const auto count = std::min (static_cast<size_t> (blockSize), block.getNumSamples() - start);
        auto slice = block.getSubBlock (start, count);

        // Mono input: the mean of every channel feeds both sides.
        if (! stereoInput)
        {
            // The mean is worked out for the whole slice first, because the loop below overwrites
            // the left channel before the right one is read.
            for (size_t i = 0; i < count; ++i)
            {
                float sum = 0.0f;
                for (size_t c = 0; c < inputChannels; ++c)
                    sum += slice.getSample (static_cast<int> (c), static_cast<int> (i));
                const float mean = sum / static_cast<float> (inputChannels);
                for (size_t c = 0; c < n; ++c)
                    workBuffer.setSample (static_cast<int> (c), static_cast<int> (i), mean);
            }
        }

        for (size_t c = 0; c < n; ++c)
        {
            const auto channel = static_cast<int> (c);
            auto* samples = slice.getChannelPointer (c);
            const float* source = stereoInput ? samples : workBuffer.getReadPointer (channel);
            for (size_t i = 0; i < count; ++i)
                samples[i] = chorusSample (channel, source[i]);
        }
    }
}
} // namespace torvel
