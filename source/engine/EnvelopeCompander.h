#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace torvel
{
/** Light compander with one single-precision one-pole envelope follower per channel. The
    compressor divides by the envelope of its previous output (explicit feedback) and limits the
    result to -1..1; the expander multiplies by the envelope of its input.
    prepare() allocates; the rest runs on the audio thread. */
class EnvelopeCompander
{
public:
    EnvelopeCompander();
    EnvelopeCompander (const EnvelopeCompander&) = delete;
    EnvelopeCompander& operator= (const EnvelopeCompander&) = delete;

    /** Follower time constant in seconds. */
    void setTime (float seconds) noexcept;
    void updateCoefficients() noexcept;
    void prepare (int maxBlockSize, int numChannels, double sampleRate);
    void reset() noexcept;

    float compress (int channel, float x) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        float envelope = follow (c, std::abs (lastOutput[c]));

        // Keep the divisor away from zero.
        if (envelope >= 0.0f && envelope < minimumEnvelope)
            envelope = minimumEnvelope;
        else if (envelope < 0.0f && envelope > -minimumEnvelope)
            envelope = -minimumEnvelope;

        const float y = std::clamp (x / envelope, -1.0f, 1.0f);
        lastOutput[c] = y;
        return y;
    }

    float expand (int channel, float x) noexcept
    {
        return x * follow (static_cast<size_t> (channel), std::abs (x));
    }

    void processCompress (juce::dsp::AudioBlock<float> block) noexcept;
    void processExpand (juce::dsp::AudioBlock<float> block) noexcept;

private:
    static constexpr float minimumEnvelope = 1.0e-5f;

    float follow (size_t c, float rectified) noexcept
    {
        const float v = (rectified - envelopeState[c]) * coef;
        const float envelope = envelopeState[c] + v;
        envelopeState[c] = envelope + v;
        return envelope;
    }

    double sampleRate = 44100.0;
    float time = 0.01f;
    float coef = 0.0f;
    std::vector<float> envelopeState;
    std::vector<float> lastOutput;
};
} // namespace torvel
