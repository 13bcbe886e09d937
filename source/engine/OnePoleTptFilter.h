#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace torvel
{
/** First-order filter in topology-preserving (trapezoidal) form: low-pass, high-pass or all-pass,
    one state per channel. prepare() allocates; the rest runs on the audio thread.
    T is float or double. */
template <typename T>
class OnePoleTptFilter
{
public:
    enum Type
    {
        lowPass = 0,
        highPass = 1,
        allPass = 2
    };

    OnePoleTptFilter() { updateCoefficients(); }
    OnePoleTptFilter (const OnePoleTptFilter&) = delete;
    OnePoleTptFilter& operator= (const OnePoleTptFilter&) = delete;

    void prepare (int maxBlockSize, int numChannels, double sampleRate);
    void reset (T value = T (0)) noexcept;

    void setType (int newType) noexcept { type = newType; }
    void setCutoff (T hz) noexcept;

    int getType() const noexcept { return type; }
    T getCutoff() const noexcept { return cutoff; }

    T processSample (int channel, T x) noexcept
    {
        auto& s = state[static_cast<size_t> (channel)];
        const T v = G * (x - s);
        const T y = s + v;
        s = y + v;

        switch (type)
        {
            case highPass:
                return x - y;
            case allPass:
                return T (2) * y - x;
            default:
                return y;
        }
    }

    void process (juce::dsp::AudioBlock<T> block) noexcept;
    void snapToZero() noexcept;

private:
    void updateCoefficients() noexcept;

    T G {};
    std::vector<T> state { T (0) };
    double sampleRate = 44100.0;
    int type = lowPass;
    T cutoff = T (1000);
};
} // namespace torvel
