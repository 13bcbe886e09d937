#pragma once

#include "IirCoefficients.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace torvel
{
/** Multi-channel recursive filter of any order in transposed direct form II. Its coefficients are
    designed by type number (see IirCoefficients::Type) from the sample rate, cut-off, Q and gain,
    or handed in as a set.

    Setters only mark the design as pending; prepare() or the next processing call designs. A design
    that keeps the order keeps the channel states, so the filter runs on without a reset. prepare()
    allocates; a design of order 3 or less after it does not. Before prepare() processing outputs
    silence (processSample) or leaves the block alone (process). T is float or double. */
template <typename T>
class IirFilter
{
public:
    IirFilter() = default;
    IirFilter (const IirFilter&) = delete;
    IirFilter& operator= (const IirFilter&) = delete;

    void setType (int newType) noexcept;
    void setCutoff (T hz) noexcept;
    void setResonance (T q) noexcept;
    void setGain (T linearGain) noexcept;
    /** Uses these coefficients instead of a design until the next design setter. */
    void setCoefficients (const IirCoefficients<T>& coefficients);

    int getType() const noexcept { return type; }
    T getCutoff() const noexcept { return cutoff; }
    int getOrder() const noexcept { return static_cast<int> (a.size()); }

    void prepare (int maxBlockSize, int numChannels, double sampleRate);
    /** Sets every state entry of every channel to value. */
    void reset (T value = T (0)) noexcept;

    T processSample (int channel, T x) noexcept
    {
        if (! prepared)
            return T (0);
        if (designPending)
            updateCoefficients();

        const auto order = a.size();
        if (order == 0)
            return T (0);

        auto* s = state[static_cast<size_t> (channel)].data();
        const T y = b[0] * x + s[0];
        for (size_t i = 0; i + 1 < order; ++i)
            s[i] = b[i + 1] * x - a[i] * y + s[i + 1];
        s[order - 1] = b[order] * x - a[order - 1] * y;
        return y;
    }

    /** Designs now if a setter asked for it; true when the filter is prepared and of second order,
        the form that owners may run on local copies of the coefficients and states. */
    bool isReadySecondOrder() noexcept
    {
        if (! prepared)
            return false;
        if (designPending)
            updateCoefficients();
        return a.size() == 2;
    }

    /** Numerator coefficient i (0..order) and denominator coefficient i (0..order - 1, a0 = 1 left out). */
    T getNumerator (size_t i) const noexcept { return b[i]; }
    T getDenominator (size_t i) const noexcept { return a[i]; }
    T getState (int channel, size_t i) const noexcept { return state[static_cast<size_t> (channel)][i]; }
    void setState (int channel, size_t i, T value) noexcept { state[static_cast<size_t> (channel)][i] = value; }

    /** In place over the block's channels. */
    void process (juce::dsp::AudioBlock<T> block) noexcept;

private:
    void updateCoefficients() noexcept;
    void loadCoefficients (const IirCoefficients<T>& coefficients) noexcept;

    double sampleRate = 44100.0;
    bool prepared = false;
    bool designPending = false;
    int type = IirCoefficients<T>::lowPass;
    T cutoff = T (1000);
    T q = T (0.70710677);
    T gain = T (1);
    bool customCoefficients = false;
    std::vector<T> a;
    std::vector<T> b;
    std::vector<std::vector<T>> state;
    IirCoefficients<T> pending; // the design or the handed-in set, reused so designs need no allocation
};
} // namespace torvel
