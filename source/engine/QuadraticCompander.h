#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace torvel
{
/** Light compander with one double-precision one-pole envelope follower per channel. The
    compressor divides by the envelope of its current output, solved exactly per sample with a
    quadratic, so a steady input level x comes out as sqrt (x); the expander multiplies by the
    envelope of its input. prepare() allocates; the rest runs on the audio thread. */
class QuadraticCompander
{
public:
    QuadraticCompander();
    QuadraticCompander (const QuadraticCompander&) = delete;
    QuadraticCompander& operator= (const QuadraticCompander&) = delete;

    /** Follower time constant in seconds. */
    void setTime (double seconds) noexcept;
    void updateCoefficients() noexcept;
    void prepare (int maxBlockSize, int numChannels, double sampleRate);
    void reset() noexcept;

    float compress (int channel, float input) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        const double x = static_cast<double> (input);
        const double offset = (1.0 - coef) * envelopeState[c];
        const double y = solve (x, offset);
        follow (c, std::abs (y));
        return static_cast<float> (y);
    }

    float expand (int channel, float x) noexcept
    {
        const double envelope = follow (static_cast<size_t> (channel), std::abs (static_cast<double> (x)));
        return static_cast<float> (static_cast<double> (x) * envelope);
    }

    void processCompress (juce::dsp::AudioBlock<float> block) noexcept;
    void processExpand (juce::dsp::AudioBlock<float> block) noexcept;

private:
    /** Solves coef y |y| + offset y - x = 0, the envelope being offset + coef |y|; 0 when no root fits. */
    double solve (double x, double offset) const noexcept
    {
        const double positive = offset * offset + 4.0 * coef * x;
        if (positive >= 0.0)
        {
            const double y = (std::sqrt (positive) - offset) / (2.0 * coef);
            if (y >= 0.0)
                return y;
        }

        const double negative = offset * offset - 4.0 * coef * x;
        if (negative >= 0.0)
        {
            const double y = (offset - std::sqrt (negative)) / (2.0 * coef);
            if (y <= 0.0)
                return y;
        }
        return 0.0;
    }

    double follow (size_t c, double rectified) noexcept
    {
        const double v = (rectified - envelopeState[c]) * coef;
        const double envelope = envelopeState[c] + v;
        envelopeState[c] = envelope + v;
        return envelope;
    }

    double sampleRate = 44100.0;
    double time = 0.01;
    double coef = 0.0;
    std::vector<double> envelopeState;
};
} // namespace torvel
