#pragma once

#include "SmoothedValues.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace torvel
{
/** Low-frequency oscillator with one phase and one depth ramp per channel: sine, triangle, saw or
    square, with a skew that moves the half-period point. Every shape starts at -1 at phase 0.

    prepare() allocates when the channel count changes; everything else runs on the audio thread
    without allocation. T is float or double. */
template <typename T>
class MultiChannelLfo
{
public:
    enum Shape
    {
        sine = 0,
        triangle = 1,
        saw = 2,
        square = 3
    };

    MultiChannelLfo();
    MultiChannelLfo (const MultiChannelLfo&) = delete;
    MultiChannelLfo& operator= (const MultiChannelLfo&) = delete;

    /** New channels start at phase 0 and at the last depth set; existing phases are kept. */
    void prepare (int maxBlockSize, int numChannels, double sampleRate);

    /** Every channel jumps to phase (radians) and its depth ramp settles, with 50 ms ramps from now on. */
    void reset (double phase) noexcept;

    void setRate (T hz) noexcept;
    /** Ramps every channel's depth to d (over 50 ms once reset with a rate). */
    void setDepth (T d) noexcept;
    void setShape (int newShape) noexcept { shape = newShape; }
    /** Fraction of the period taken by the first (rising) half; 0.5 is symmetric. */
    void setSkew (T newSkew) noexcept { skew = newSkew; }
    /** Phase in radians, limited to 0..2pi. */
    void setPhase (int channel, double phase) noexcept;

    double getPhase (int channel) const noexcept { return phases[static_cast<size_t> (channel)]; }
    T getRate() const noexcept { return rate; }
    T getSkew() const noexcept { return skew; }
    int getShape() const noexcept { return shape; }
    T getDepth() const noexcept;
    int getNumChannels() const noexcept { return static_cast<int> (phases.size()); }

    /** One output sample of the channel: depth times the shape, in -depth..depth. */
    T getNextValue (int channel) noexcept
    {
        auto& phase = phases[static_cast<size_t> (channel)];
        const double value = shapeAt (phase);
        phase = wrapPhase (phase + phaseIncrement);
        return depthRamps[static_cast<size_t> (channel)].getNextValue (0) * static_cast<T> (value);
    }

    /** True when channel b's phase and depth ramp equal channel a's: both give the same output. */
    bool channelsInStep (int a, int b) const noexcept
    {
        const auto ca = static_cast<size_t> (a);
        const auto cb = static_cast<size_t> (b);
        return phases[ca] == phases[cb] && depthRamps[cb].sameState (0, depthRamps[ca], 0);
    }

    /** Channel 'to' takes over the phase and depth ramp of channel 'from'. */
    void copyChannel (int from, int to) noexcept
    {
        phases[static_cast<size_t> (to)] = phases[static_cast<size_t> (from)];
        depthRamps[static_cast<size_t> (to)].copyState (0, depthRamps[static_cast<size_t> (from)], 0);
    }

    /** Overwrites each channel of the block with that channel's output. */
    void process (juce::dsp::AudioBlock<T> block) noexcept;

private:
    static constexpr double twoPi = juce::MathConstants<double>::twoPi;
    static constexpr double pi = juce::MathConstants<double>::pi;

    static double wrapPhase (double phase) noexcept
    {
        // fmod is exact, so this equals repeated subtraction of 2pi for every finite phase.
        return phase >= twoPi ? std::fmod (phase, twoPi) : phase;
    }

    double shapeAt (double phase) const noexcept
    {
        const double k = static_cast<double> (skew);
        double angle = phase;
        if (skew != T (0.5))
            angle = phase < twoPi * k ? phase / (2.0 * k) : twoPi - (twoPi - phase) / (2.0 * (1.0 - k));

        switch (shape)
        {
            case sine:
                return -std::cos (angle);
            case triangle:
            {
                const double q = angle / pi;
                return angle < pi ? 2.0 * q - 1.0 : 3.0 - 2.0 * q;
            }
            case saw:
                return angle / pi - 1.0;
            case square:
                return angle < pi ? 1.0 : -1.0;
            default:
                return 0.0;
        }
    }

    double sampleRate = 44100.0;
    T rate = T (1);
    T skew = T (0.5);
    int shape = sine;
    double phaseIncrement = twoPi / 44100.0;
    std::vector<SmoothedValues<T>> depthRamps;
    T depth = T (1);
    std::vector<double> phases;
};
} // namespace torvel
