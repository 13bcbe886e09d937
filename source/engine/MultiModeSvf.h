#pragma once

#include "SmoothedValues.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace torvel
{
/** Second-order state-variable filter in topology-preserving form whose output is a weighted sum of
    its low-pass, band-pass and high-pass outputs (after Zavalishin, "The Art of VA Filter Design").
    The weights, tuning and damping come from a design type or from a digital biquad; the weights
    ramp per channel over 50 ms. The integrator states can saturate (tanh or arctangent).

    Types: 0 low-pass, 1 band-pass (unity peak), 2 high-pass, 3 bell, 4 low shelf, 5 high shelf,
    6 notch, 7 all-pass, 8 tilt. Gains are linear. prepare() allocates; the rest runs on the audio
    thread. T is float or double. */
template <typename T>
class MultiModeSvf
{
public:
    enum Type
    {
        lowPass = 0,
        bandPass = 1,
        highPass = 2,
        bell = 3,
        lowShelf = 4,
        highShelf = 5,
        notch = 6,
        allPass = 7,
        tilt = 8
    };

    enum Saturation
    {
        noSaturation = 0,
        tanhSaturation = 1,
        arctangentSaturation = 2
    };

    MultiModeSvf() { updateCoefficients(); }
    MultiModeSvf (const MultiModeSvf&) = delete;
    MultiModeSvf& operator= (const MultiModeSvf&) = delete;

    void setType (int newType) noexcept;
    void setCutoff (T hz) noexcept;
    void setResonance (T q) noexcept;
    void setGain (T linearGain) noexcept;
    void setParameters (int newType, int newSaturation, T hz, T q, T linearGain) noexcept;
    /** Reproduces the digital biquad (b0 + b1/z + b2/z^2) / (1 + a1/z + a2/z^2). */
    void setCoefficients (T b0, T b1, T b2, T a1, T a2) noexcept;
    void setSaturation (int mode) noexcept { saturation = mode; }

    int getType() const noexcept { return type; }
    T getCutoff() const noexcept { return cutoff; }
    T getResonance() const noexcept { return resonance; }
    T getGain() const noexcept { return gain; }
    int getSaturation() const noexcept { return saturation; }

    void prepare (int maxBlockSize, int numChannels, double sampleRate);
    /** Clears the states; the weights settle and ramp over 50 ms from now on. */
    void reset() noexcept;

    T processSample (int channel, T x) noexcept
    {
        return processWithWeights (channel,
                                   x,
                                   lowGain.getNextValue (channel),
                                   bandGain.getNextValue (channel),
                                   highGain.getNextValue (channel));
    }

    void process (juce::dsp::AudioBlock<T> block) noexcept;
    void snapToZero() noexcept;

private:
    T processWithWeights (int channel, T x, T wL, T wB, T wH) noexcept
    {
        auto& s1 = state1[static_cast<size_t> (channel)];
        auto& s2 = state2[static_cast<size_t> (channel)];

        const T yH = (x - gPlusK * s1 - s2) * h;
        const T yB = s1 + g * yH;
        s1 = yB + g * yH;
        const T yL = s2 + g * yB;
        s2 = yL + g * yB;

        if (saturation == tanhSaturation)
        {
            s1 = std::tanh (s1);
            s2 = std::tanh (s2);
        }
        else if (saturation == arctangentSaturation)
        {
            s1 = softClip (s1);
            s2 = softClip (s2);
        }

        return wL * yL + wB * yB + wH * yH;
    }

    static T softClip (T s) noexcept
    {
        constexpr T halfPi = juce::MathConstants<T>::halfPi;
        return std::atan (halfPi * s) / halfPi;
    }

    void updateCoefficients() noexcept;
    void designFromType() noexcept;
    void designFromBiquad() noexcept;
    void setWeights (T low, T band, T high) noexcept;

    T g {};
    T k {};
    T gPlusK {};
    T h {};
    std::vector<T> state1 { T (0) };
    std::vector<T> state2 { T (0) };
    SmoothedValues<T> lowGain;
    SmoothedValues<T> bandGain;
    SmoothedValues<T> highGain;
    T b0 = T (1), b1 = T (0), b2 = T (0), a1 = T (0), a2 = T (0);
    double sampleRate = 44100.0;
    int type = lowPass;
    T cutoff = T (1000);
    T resonance = T (0.70710677);
    T gain = T (1);
    int saturation = noSaturation;
    bool coefficientMode = false;
};
} // namespace torvel
