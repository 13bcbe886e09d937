/*
 * Filters audio through a two-integrator section with separate states per channel. Setters store a
 * parameter and refresh the shared coefficients, which processSample() then applies to each
 * channel's states. prepare() sizes those states, so it must precede processing of more than the
 * one default channel.
 */
#include "TptSvfFilter.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
template <typename T>
void TptSvfFilter<T>::prepare (int, int numChannels, double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto channels = static_cast<size_t> (std::max (0, numChannels));
    state1.resize (channels);
    state2.resize (channels);
    // Needed even with an unchanged cut-off, since g depends on the rate and setCutoff() skips
    // equal values.
    updateCoefficients();
    reset();
}

template <typename T>
void TptSvfFilter<T>::reset (T value) noexcept
{
    std::fill (state1.begin(), state1.end(), value);
    std::fill (state2.begin(), state2.end(), value);
}

template <typename T>
void TptSvfFilter<T>::setCutoff (T hz) noexcept
{
    // The bucket-brigade line sets its four sections every sample, often to the same value.
    if (hz == cutoff)
        return;

    cutoff = hz;
    updateCoefficients();
}

template <typename T>
void TptSvfFilter<T>::setResonance (T q) noexcept
{
    resonance = q;
    updateCoefficients();
}

template <typename T>
void TptSvfFilter<T>::updateCoefficients() noexcept
{
    g = tuningFor (cutoff, sampleRate);
    r2 = T (1) / resonance;
    // Comes last because it combines g and r2. A cut-off at a quarter of the rate gives g = 1;
    // with a resonance of 0.5, r2 is 2, gPlusR2 is 3 and h is 0.25.
    updateDamping();
}

template <typename T>
void TptSvfFilter<T>::process (juce::dsp::AudioBlock<T> block) noexcept
{
    // Block channels beyond the prepared states pass unfiltered.
    const auto channels = std::min (block.getNumChannels(), state1.size());
    for (size_t c = 0; c < channels; ++c)
    {
        auto* samples = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = processSample (static_cast<int> (c), samples[i]);
    }
}

template <typename T>
void TptSvfFilter<T>::snapToZero() noexcept
{
    // Ends decaying tails before they shrink to subnormal numbers, which many processors handle
    // slowly. process() does not call this.
    constexpr T threshold = T (1e-8);
    for (auto* states : { &state1, &state2 })
        for (auto& s : *states)
            if (std::abs (s) <= threshold)
                s = T (0);
}

template class TptSvfFilter<float>;
template class TptSvfFilter<double>;
} // namespace torvel
