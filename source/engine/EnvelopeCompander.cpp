/*
 * Follows each channel's level with a one-pole and uses it to divide (compress) or multiply
 * (expand) the signal. Both directions advance the same envelopeState, so using both on one
 * channel of one object mixes their envelopes. prepare sizes the per-channel state, and the block
 * calls skip channels beyond it.
 */
#include "EnvelopeCompander.h"

namespace torvel
{
EnvelopeCompander::EnvelopeCompander()
{
    // coef starts at 0, which would freeze the follower, so it is computed here from the default
    // time and rate.
    updateCoefficients();
}

void EnvelopeCompander::setTime (float seconds) noexcept
{
    time = seconds;
    updateCoefficients();
}

// A topology-preserving one-pole with a cut-off of 1 / time Hz, in single precision; at two samples
// per time constant or less it follows at once.
void EnvelopeCompander::updateCoefficients() noexcept
{
    const float samples = time * static_cast<float> (sampleRate);
    // tan has its pole at exactly 2 samples. At 0.01 s and 44.1 kHz there are 441 samples, giving
    // a coef of about 0.0071.
    if (! (samples > 2.0f))
    {
        coef = 1.0f;
        return;
    }
    const float g = std::tan (juce::MathConstants<float>::pi / samples);
    coef = g / (1.0f + g);
}

void EnvelopeCompander::prepare (int, int numChannels, double newSampleRate)
{
    const auto channels = static_cast<size_t> (std::max (0, numChannels));
    envelopeState.resize (channels);
    lastOutput.resize (channels);
    sampleRate = newSampleRate;
    updateCoefficients();
    // resize keeps the values of channels that already existed, so they are cleared here.
    reset();
}

void EnvelopeCompander::reset() noexcept
{
    std::fill (envelopeState.begin(), envelopeState.end(), 0.0f);
    std::fill (lastOutput.begin(), lastOutput.end(), 0.0f);
}

void EnvelopeCompander::processCompress (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto channels = std::min (block.getNumChannels(), envelopeState.size());
    for (size_t c = 0; c < channels; ++c)
    {
        auto* samples = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = compress (static_cast<int> (c), samples[i]);
    }
}

void EnvelopeCompander::processExpand (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto channels = std::min (block.getNumChannels(), envelopeState.size());
    for (size_t c = 0; c < channels; ++c)
    {
        auto* samples = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = expand (static_cast<int> (c), samples[i]);
    }
}
} // namespace torvel
