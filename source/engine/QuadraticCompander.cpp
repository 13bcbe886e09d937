/*
 * Applies compression or expansion to blocks in place, with one envelope state per channel and a
 * smoothing coefficient shared by all of them. The coefficient follows from time and sample rate
 * and is refreshed when either changes; prepare also sizes and clears the envelopes. Channels
 * beyond the prepared count are left as they are.
 */
#include "QuadraticCompander.h"

#include <algorithm>

namespace torvel
{
QuadraticCompander::QuadraticCompander()
{
    updateCoefficients();
}

void QuadraticCompander::setTime (double seconds) noexcept
{
    time = seconds;
    updateCoefficients();
}

// A topology-preserving one-pole with a cut-off of 1 / time Hz; at two samples per time constant or
// less it follows at once.
void QuadraticCompander::updateCoefficients() noexcept
{
    const double samples = time * sampleRate;
    // The negated test also sends NaN and negative times here. Above 2 samples the tangent's
    // argument stays below pi / 2, where it is positive and finite.
    if (! (samples > 2.0))
    {
        coef = 1.0;
        return;
    }
    // For 10 ms at 48 kHz, samples is 480, g about 0.00655 and coef about 0.0065.
    const double g = std::tan (juce::MathConstants<double>::pi / samples);
    coef = g / (1.0 + g);
}

void QuadraticCompander::prepare (int, int numChannels, double newSampleRate)
{
    envelopeState.resize (static_cast<size_t> (std::max (0, numChannels)));
    sampleRate = newSampleRate;
    updateCoefficients();
    reset();
}

void QuadraticCompander::reset() noexcept
{
    std::fill (envelopeState.begin(), envelopeState.end(), 0.0);
}

void QuadraticCompander::processCompress (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto channels = std::min (block.getNumChannels(), envelopeState.size());
    for (size_t c = 0; c < channels; ++c)
    {
        auto* samples = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = compress (static_cast<int> (c), samples[i]);
    }
}

void QuadraticCompander::processExpand (juce::dsp::AudioBlock<float> block) noexcept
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
