/*
 * Moves per-channel control values along straight lines to their targets and scales audio by them.
 * Parallel vectors hold the state, and a countdown above 0 marks a running ramp; at 0 the target
 * is the value in force. Setters start or cancel ramps, getNextValue() takes one step per call and
 * skip() takes many at once. The applyGain() overloads draw on getNextValue() during a ramp and
 * use block operations once it has settled. Call reset() before setting targets: until then the
 * ramp length is 0 and new targets take effect at once.
 */
#include "SmoothedValues.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
template <typename T>
void SmoothedValues<T>::reset (int numChannels, double sampleRate, double rampSeconds)
{
    // Rounds down: 0.001 s at 44100 Hz is 44.1 samples and gives 44. A result of 0 turns later
    // target changes into jumps.
    stepsToTarget = static_cast<int> (std::floor (rampSeconds * sampleRate));

    const auto wanted = static_cast<size_t> (std::max (0, numChannels));
    if (wanted != current.size())
    {
        // Read before the assignments below overwrite target. After an earlier reset to no
        // channels there is nothing to carry over, so 0 is used.
        const T firstTarget = target.empty() ? T (0) : target.front();
        current.assign (wanted, firstTarget);
        target.assign (wanted, firstTarget);
        step.assign (wanted, T (0));
        countdown.assign (wanted, 0);
    }

    std::copy (target.begin(), target.end(), current.begin());
    std::fill (countdown.begin(), countdown.end(), 0);
}

template <typename T>
void SmoothedValues<T>::setTargetValue (int channel, T value) noexcept
{
    // A ramp starts from the current value, so retargeting halfway causes no jump, but it takes
    // the full length again. With 4 steps, going from 0 to 1 uses a step of 0.25; a return to 0
    // after two of them starts at 0.5 with a step of -0.125.
    const auto retarget = [this, value] (size_t c) {
        if (value == target[c])
            return;

        target[c] = value;
        countdown[c] = stepsToTarget;
        // The test also keeps a zero-length ramp from dividing by 0.
        if (countdown[c] > 0)
            step[c] = (value - current[c]) / static_cast<T> (countdown[c]);
        else
            current[c] = value;
    };

    if (channel < 0)
    {
        for (size_t c = 0; c < target.size(); ++c)
            retarget (c);
    }
    else
    {
        retarget (static_cast<size_t> (channel));
    }
}

template <typename T>
void SmoothedValues<T>::setCurrentAndTargetValue (int channel, T value) noexcept
{
    // Clearing the countdown is enough to cancel a ramp, because getNextValue() ignores step once
    // it is 0.
    const auto settle = [this, value] (size_t c) {
        current[c] = value;
        target[c] = value;
        countdown[c] = 0;
    };

    if (channel < 0)
    {
        for (size_t c = 0; c < target.size(); ++c)
            settle (c);
    }
    else
    {
        settle (static_cast<size_t> (channel));
    }
}

template <typename T>
bool SmoothedValues<T>::isSmoothing (int channel) const noexcept
{
    if (channel >= 0)
        return countdown[static_cast<size_t> (channel)] > 0;

    return std::any_of (countdown.begin(), countdown.end(), [] (int samplesLeft) { return samplesLeft > 0; });
}

template <typename T>
T SmoothedValues<T>::skip (int numSamples, int channel) noexcept
{
    T last = T (0);
    const auto advance = [this, numSamples, &last] (size_t c) {
        // With 10 samples left, skipping 4 adds four steps and leaves 6. Skipping 10 or more lands
        // on the target itself, which drops the rounding error that repeated additions would build
        // up.
        if (numSamples < countdown[c])
        {
            current[c] += static_cast<T> (numSamples) * step[c];
            countdown[c] -= numSamples;
        }
        else
        {
            current[c] = target[c];
            countdown[c] = 0;
        }
        last = current[c];
    };

    if (channel < 0)
    {
        for (size_t c = 0; c < target.size(); ++c)
            advance (c);
    }
    else
    {
        advance (static_cast<size_t> (channel));
    }
    // For a negative channel this is the value of the highest channel, or 0 if there are no
    // channels.
    return last;
}

template <typename T>
T SmoothedValues<T>::settledGain (size_t channel) const noexcept
{
    // Taking the reciprocal lets division run as a block multiply: a target of 4 becomes a factor
    // of 0.25. An inverse gain therefore needs a nonzero target.
    return inverse ? T (1) / target[channel] : target[channel];
}

template <typename T>
void SmoothedValues<T>::applyGain (T* samples, int count, int channel) noexcept
{
    const auto c = static_cast<size_t> (channel);
    if (countdown[c] <= 0)
    {
        juce::FloatVectorOperations::multiply (samples, settledGain (c), count);
        return;
    }

    // The ramp steps before each sample is scaled, so the first one already gets a moved gain. If
    // the ramp ends inside the block, getNextValue() returns the target for the rest.
    for (int i = 0; i < count; ++i)
    {
        const T gain = getNextValue (channel);
        samples[i] = inverse ? samples[i] / gain : samples[i] * gain;
    }
}

template <typename T>
void SmoothedValues<T>::applyGain (T* destination, const T* source, int count, int channel) noexcept
{
    const auto c = static_cast<size_t> (channel);
    if (countdown[c] <= 0)
    {
        juce::FloatVectorOperations::multiply (destination, source, settledGain (c), count);
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        const T gain = getNextValue (channel);
        destination[i] = inverse ? source[i] / gain : source[i] * gain;
    }
}

// The settled single-ramp case follows JUCE's buffer gain: a gain of 1 leaves the audio untouched
// and a gain of 0 clears it.
template <typename T>
void SmoothedValues<T>::applySettledGain (T* samples, int count, T gain) noexcept
{
    if (gain == T (1))
        return;

    if (gain == T (0))
        juce::FloatVectorOperations::clear (samples, count);
    else
        juce::FloatVectorOperations::multiply (samples, gain, count);
}

template <typename T>
void SmoothedValues<T>::applyGain (juce::AudioBuffer<T>& buffer, int numSamples) noexcept
{
    auto block = juce::dsp::AudioBlock<T> (buffer).getSubBlock (0, static_cast<size_t> (numSamples));
    applyGain (block);
}

template <typename T>
void SmoothedValues<T>::applyGain (juce::dsp::AudioBlock<T> block) noexcept
{
    const auto numAudioChannels = static_cast<int> (block.getNumChannels());
    const auto numSamples = static_cast<int> (block.getNumSamples());

    // One ramp drives all channels here. Frames form the outer loop so that the ramp advances once
    // per frame and every channel gets the same gain; going channel by channel would use the ramp
    // up on the first.
    if (current.size() == 1 && numAudioChannels > 1)
    {
        if (countdown[0] > 0)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const T gain = getNextValue (0);
                for (int ch = 0; ch < numAudioChannels; ++ch)
                {
                    T& sample = block.getChannelPointer (static_cast<size_t> (ch))[i];
                    sample = inverse ? sample / gain : sample * gain;
                }
            }
        }
        else
        {
            for (int ch = 0; ch < numAudioChannels; ++ch)
                applySettledGain (block.getChannelPointer (static_cast<size_t> (ch)), numSamples, settledGain (0));
        }
        return;
    }

    // Ramps and channels pair up by index. Audio channels without a ramp pass unchanged, and ramps
    // without an audio channel do not advance.
    const auto channels = std::min (numAudioChannels, getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
        applyGain (block.getChannelPointer (static_cast<size_t> (ch)), numSamples, ch);
}

// The member templates are defined in this source file, so other files can link against these two
// instantiations.
template class SmoothedValues<float>;
template class SmoothedValues<double>;
} // namespace torvel
