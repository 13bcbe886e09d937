#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace torvel
{
/** One linear ramp per channel that moves a control value (a gain, a delay setting, a filter weight)
    to a new target over a fixed number of samples. A channel argument of -1 addresses every channel.

    Setters and reads run on the audio thread; only reset() with a new channel count allocates.
    T is float or double. */
template <typename T>
class SmoothedValues
{
public:
    SmoothedValues() = default;
    SmoothedValues (const SmoothedValues&) = delete;
    SmoothedValues& operator= (const SmoothedValues&) = delete;
    SmoothedValues (SmoothedValues&&) noexcept = default;
    SmoothedValues& operator= (SmoothedValues&&) noexcept = default;

    /** Ramp length becomes floor (rampSeconds * sampleRate) samples. A new channel count copies the
        former target of channel 0 to every channel. Every channel ends settled at its target. */
    void reset (int numChannels, double sampleRate, double rampSeconds);

    /** Starts a ramp towards value; an unchanged target leaves a running ramp alone. */
    void setTargetValue (int channel, T value) noexcept;
    void setCurrentAndTargetValue (int channel, T value) noexcept;

    /** Advances the channel's ramp by one sample and returns the value reached. */
    T getNextValue (int channel) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        if (countdown[c] > 0)
        {
            --countdown[c];
            current[c] += step[c];
            return current[c];
        }
        return target[c];
    }

    T getTargetValue (int channel) const noexcept { return target[static_cast<size_t> (channel)]; }
    T getCurrentValue (int channel) const noexcept { return current[static_cast<size_t> (channel)]; }

    /** True when the channel's ramp stands exactly where the other ramp's channel stands, so that
        both give the same values from now on. */
    bool sameState (int channel, const SmoothedValues& other, int otherChannel) const noexcept
    {
        const auto c = static_cast<size_t> (channel);
        const auto o = static_cast<size_t> (otherChannel);
        return current[c] == other.current[o] && target[c] == other.target[o] && step[c] == other.step[o] && countdown[c] == other.countdown[o] && stepsToTarget == other.stepsToTarget;
    }

    /** The channel's ramp takes over the other ramp's channel's state. */
    void copyState (int channel, const SmoothedValues& other, int otherChannel) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        const auto o = static_cast<size_t> (otherChannel);
        current[c] = other.current[o];
        target[c] = other.target[o];
        step[c] = other.step[o];
        countdown[c] = other.countdown[o];
    }

    /** True when the channel (or, for -1, any channel) is still ramping. */
    bool isSmoothing (int channel) const noexcept;

    /** Advances the addressed channels by numSamples at once; returns the last value so set. */
    T skip (int numSamples, int channel) noexcept;

    /** When on, the gain operations divide by the ramp instead of multiplying. */
    void setInverse (bool shouldDivide) noexcept { inverse = shouldDivide; }

    int getNumChannels() const noexcept { return static_cast<int> (current.size()); }
    int getRampLengthSamples() const noexcept { return stepsToTarget; }

    /** Multiplies (or divides) count samples by the channel's ramp, advancing it while it moves. */
    void applyGain (T* samples, int count, int channel) noexcept;
    void applyGain (T* destination, const T* source, int count, int channel) noexcept;
    void applyGain (juce::AudioBuffer<T>& buffer, int numSamples) noexcept;
    void applyGain (juce::dsp::AudioBlock<T> block) noexcept;

private:
    T settledGain (size_t channel) const noexcept;
    void applySettledGain (T* samples, int count, T gain) noexcept;

    std::vector<T> current { T (0) };
    std::vector<T> target { T (0) };
    std::vector<T> step { T (0) };
    std::vector<int> countdown { 0 };
    int stepsToTarget = 0;
    bool inverse = false;
};
} // namespace torvel
