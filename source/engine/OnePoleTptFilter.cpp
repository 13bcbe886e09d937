/*
 * Smooths each channel with a single trapezoidal integrator and derives the high-pass and all-pass
 * outputs from the low-pass one. Cut-off and sample rate feed one shared coefficient, recomputed
 * whenever either changes, while each channel keeps its own state. Blocks go through processSample
 * in place, and channels beyond the prepared count stay untouched.
 */
#include "OnePoleTptFilter.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
template <typename T>
void OnePoleTptFilter<T>::prepare (int, int numChannels, double newSampleRate)
{
    sampleRate = newSampleRate;
    state.resize (static_cast<size_t> (std::max (0, numChannels)));
    updateCoefficients();
    reset();
}

template <typename T>
void OnePoleTptFilter<T>::reset (T value) noexcept
{
    // A low-pass preset to a value passes a steady input of that value without a transient.
    std::fill (state.begin(), state.end(), value);
}

template <typename T>
void OnePoleTptFilter<T>::setCutoff (T hz) noexcept
{
    cutoff = hz;
    updateCoefficients();
}

template <typename T>
void OnePoleTptFilter<T>::updateCoefficients() noexcept
{
    const double g = std::tan (juce::MathConstants<double>::pi * static_cast<double> (cutoff) / sampleRate);
    // Dividing by 1 + g resolves the feedback within the sample: a cut-off at a quarter of the
    // sample rate gives g = 1 and G = 0.5.
    G = static_cast<T> (g / (1.0 + g));
}

template <typename T>
void OnePoleTptFilter<T>::process (juce::dsp::AudioBlock<T> block) noexcept
{
    const auto channels = std::min (block.getNumChannels(), state.size());
    for (size_t c = 0; c < channels; ++c)
    {
        auto* samples = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = processSample (static_cast<int> (c), samples[i]);
    }
}

template <typename T>
void OnePoleTptFilter<T>::snapToZero() noexcept
{
    for (auto& s : state)
        if (std::abs (s) <= T (1e-8))
            s = T (0);
}

template class OnePoleTptFilter<float>;
template class OnePoleTptFilter<double>;
} // namespace torvel
