#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace torvel
{
/** Second-order state-variable filter in topology-preserving (trapezoidal) form, after Zavalishin,
    "The Art of VA Filter Design". One pair of integrator states per channel.

    Types: 0 low-pass, 1 band-pass, 2 band-pass with unity peak gain, 3 high-pass, 4 all-pass, 5 notch.
    prepare() allocates; setters and processing run on the audio thread without allocation.
    T is float or double. */
template <typename T>
class TptSvfFilter
{
public:
    enum Type
    {
        lowPass = 0,
        bandPass = 1,
        bandPassUnityPeak = 2,
        highPass = 3,
        allPass = 4,
        notch = 5
    };

    TptSvfFilter() { updateCoefficients(); }
    TptSvfFilter (const TptSvfFilter&) = delete;
    TptSvfFilter& operator= (const TptSvfFilter&) = delete;
    TptSvfFilter (TptSvfFilter&&) noexcept = default;
    TptSvfFilter& operator= (TptSvfFilter&&) noexcept = default;

    void prepare (int maxBlockSize, int numChannels, double sampleRate);
    void reset (T value = T (0)) noexcept;

    void setType (int newType) noexcept { type = newType; }
    /** Cut-off in Hz; recomputes the coefficients (one tangent) when it changes. */
    void setCutoff (T hz) noexcept;
    /** Takes the cut-off and the tuning coefficient g = tan (pi hz / rate) of another section at the
        same rate, so a cascade sharing one cut-off computes a single tangent. */
    void setCutoffLike (const TptSvfFilter& tuned) noexcept
    {
        cutoff = tuned.cutoff;
        g = tuned.g;
        updateDamping();
    }

    /** Quality factor Q; 0.70710677 is Butterworth. */
    void setResonance (T q) noexcept;

    /** The tuning coefficient g = tan (pi hz / rate) of a cut-off, as setCutoff computes it. */
    static T tuningFor (T hz, double sampleRate) noexcept
    {
        const T omega = juce::MathConstants<T>::pi * hz;
        return static_cast<T> (std::tan (static_cast<double> (omega) / sampleRate));
    }

    /** 1 / Q, the damping the coefficients are made from. */
    T getDamping() const noexcept { return r2; }

    /** The two integrator states of a channel, for owners that run the filter on local copies. */
    void getStates (int channel, T& s1, T& s2) const noexcept
    {
        s1 = state1[static_cast<size_t> (channel)];
        s2 = state2[static_cast<size_t> (channel)];
    }

    void setStates (int channel, T s1, T s2) noexcept
    {
        state1[static_cast<size_t> (channel)] = s1;
        state2[static_cast<size_t> (channel)] = s2;
    }

    int getType() const noexcept { return type; }
    T getCutoff() const noexcept { return cutoff; }
    T getResonance() const noexcept { return resonance; }

    T processSample (int channel, T x) noexcept
    {
        auto& s1 = state1[static_cast<size_t> (channel)];
        auto& s2 = state2[static_cast<size_t> (channel)];

        const T yH = (x - gPlusR2 * s1 - s2) * h;
        const T yB = s1 + g * yH;
        s1 = yB + g * yH;
        const T yL = s2 + g * yB;
        s2 = yL + g * yB;

        switch (type)
        {
            case lowPass:
                return yL;
            case bandPass:
                return yB;
            case bandPassUnityPeak:
                return r2 * yB;
            case highPass:
                return yH;
            case allPass:
                return yH + yL - r2 * yB;
            case notch:
                return yH + yL;
            default:
                return yL;
        }
    }

    /** In place, each channel of the block with its own states. */
    void process (juce::dsp::AudioBlock<T> block) noexcept;

    /** States of magnitude 1e-8 or less become 0. */
    void snapToZero() noexcept;

private:
    void updateCoefficients() noexcept;

    void updateDamping() noexcept
    {
        h = T (1) / (T (1) + g * (g + r2));
        gPlusR2 = g + r2;
    }

    T g {};
    T h {};
    T r2 {};
    T gPlusR2 {};
    std::vector<T> state1 { T (0) };
    std::vector<T> state2 { T (0) };
    double sampleRate = 44100.0;
    int type = lowPass;
    T cutoff = T (1000);
    T resonance = T (0.70710677);
};
} // namespace torvel
