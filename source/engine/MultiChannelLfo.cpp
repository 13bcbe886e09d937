/*
 * Generates a low-frequency control signal per channel from a phase and a depth ramp that belong
 * to that channel. For a known shape, the block pass writes the raw waveform first and scales it
 * by the ramp afterwards; getNextValue does the same for one sample from the same phase and ramp,
 * so the two can be mixed without a jump. A new channel count calls for prepare first and then
 * reset, because reset is what gives the ramps their length.
 */
#include "MultiChannelLfo.h"

#include <algorithm>

namespace torvel
{
namespace
{
constexpr double depthRampSeconds = 0.05;
}

template <typename T>
MultiChannelLfo<T>::MultiChannelLfo()
{
    prepare (512, 1, 44100.0);
}

template <typename T>
void MultiChannelLfo<T>::prepare (int, int numChannels, double newSampleRate)
{
    sampleRate = newSampleRate;

    const auto wanted = static_cast<size_t> (std::max (0, numChannels));
    if (wanted != depthRamps.size())
    {
        // Clearing first rebuilds every ramp, so one still gliding ends at the stored depth; the
        // phases below are only resized.
        depthRamps.clear();
        depthRamps.resize (wanted);
        for (auto& ramp : depthRamps)
            ramp.setCurrentAndTargetValue (-1, depth);

        phases.resize (wanted, 0.0);
    }

    // The increment depends on the sample rate, so it is derived again even when the rate in Hz is
    // unchanged.
    setRate (rate);
}

template <typename T>
void MultiChannelLfo<T>::reset (double phase) noexcept
{
    for (size_t c = 0; c < depthRamps.size(); ++c)
    {
        // Same channel count as before: this never reallocates.
        depthRamps[c].reset (1, sampleRate, depthRampSeconds);
        setPhase (static_cast<int> (c), phase);
    }
}

template <typename T>
void MultiChannelLfo<T>::setRate (T hz) noexcept
{
    rate = hz;
    phaseIncrement = static_cast<double> (hz) * twoPi / sampleRate;
}

template <typename T>
void MultiChannelLfo<T>::setDepth (T d) noexcept
{
    depth = d;
    for (auto& ramp : depthRamps)
        ramp.setTargetValue (-1, d);
}

template <typename T>
void MultiChannelLfo<T>::setPhase (int channel, double phase) noexcept
{
    // Limits instead of wrapping: 7.0 becomes 2pi, not 0.717. The channel index is not checked.
    phases[static_cast<size_t> (channel)] = std::clamp (phase, 0.0, twoPi);
}

template <typename T>
T MultiChannelLfo<T>::getDepth() const noexcept
{
    return depthRamps.empty() ? T (1) : depthRamps.front().getTargetValue (0);
}

template <typename T>
void MultiChannelLfo<T>::process (juce::dsp::AudioBlock<T> block) noexcept
{
    const auto channels = std::min (block.getNumChannels(), phases.size());
    const auto numSamples = block.getNumSamples();

    for (size_t c = 0; c < channels; ++c)
    {
        auto* samples = block.getChannelPointer (c);
        const bool hasShape = shape >= sine && shape <= square;
        double phase = phases[c];
        for (size_t i = 0; i < numSamples; ++i)
        {
            if (hasShape)
                samples[i] = static_cast<T> (shapeAt (phase));
            phase = wrapPhase (phase + phaseIncrement);
        }
        phases[c] = phase;
        depthRamps[c].applyGain (samples, static_cast<int> (numSamples), 0);
    }
}

template class MultiChannelLfo<float>;
template class MultiChannelLfo<double>;
} // namespace torvel
