#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace torvel
{
/** The 2:1 compressor and 1:2 expander pair around a bucket-brigade delay, after the NE570-style
    companders of analogue BBD effects. One object serves either role.

    Each channel has an envelope follower: a one-pole attack/release follower of the rectified
    signal followed by a one-pole smoother, both topology-preserving, in double precision. The
    expander multiplies by the envelope of its input. The compressor divides by the envelope of its
    own output (a feedback design); the implicit equation is solved exactly per sample with a
    quadratic. In steady state the compressor outputs the square root of its input level and the
    expander squares it back.

    prepare() allocates; the rest runs on the audio thread without allocation. */
class Compander
{
public:
    Compander();
    Compander (const Compander&) = delete;
    Compander& operator= (const Compander&) = delete;

    /** Time constants in seconds; each change recomputes all three coefficients at once. */
    void setAttackTime (double seconds) noexcept;
    void setReleaseTime (double seconds) noexcept;
    void setSmoothingTime (double seconds) noexcept;
    void updateCoefficients() noexcept;

    double getAttackTime() const noexcept { return attackTime; }
    double getReleaseTime() const noexcept { return releaseTime; }
    double getSmoothingTime() const noexcept { return smoothingTime; }

    void prepare (int maxBlockSize, int numChannels, double sampleRate);
    void reset() noexcept;

    /** The envelope state of one channel, held in locals while a block runs. */
    struct Envelope
    {
        double follower = 0.0;
        double smoother = 0.0;
        double last = 0.0;
    };

    Envelope loadEnvelope (int channel) const noexcept
    {
        const auto c = static_cast<size_t> (channel);
        return { followerState[c], smootherState[c], lastEnvelope[c] };
    }

    void storeEnvelope (int channel, const Envelope& envelope) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        followerState[c] = envelope.follower;
        smootherState[c] = envelope.smoother;
        lastEnvelope[c] = envelope.last;
    }

    /** One compressor sample: y = x / level, the level following |y| itself. */
    float compress (int channel, float input) noexcept
    {
        Envelope envelope = loadEnvelope (channel);
        const float y = compress (envelope, input);
        storeEnvelope (channel, envelope);
        return y;
    }

    /** One expander sample: x times the envelope of x. */
    float expand (int channel, float input) noexcept
    {
        Envelope envelope = loadEnvelope (channel);
        const float y = expand (envelope, input);
        storeEnvelope (channel, envelope);
        return y;
    }

    /** The compressor on a channel's envelope state. */
    float compress (Envelope& envelope, float input) const noexcept
    {
        const double x = static_cast<double> (input);
        const double previous = envelope.last;

        // Attack when the envelope would rise under either solution; the release solution is only
        // needed when the attack solution would not raise it.
        const double yAttack = solveCompressed (envelope, x, attackCoef);
        if (std::abs (yAttack) >= previous)
        {
            advance (envelope, std::abs (yAttack), attackCoef);
            return static_cast<float> (yAttack);
        }

        const double yRelease = solveCompressed (envelope, x, releaseCoef);
        const bool rising = std::abs (yRelease) > previous;
        const double y = rising ? yAttack : yRelease;
        advance (envelope, std::abs (y), rising ? attackCoef : releaseCoef);
        return static_cast<float> (y);
    }

    /** The expander on a channel's envelope state. */
    float expand (Envelope& envelope, float input) const noexcept
    {
        const double x = static_cast<double> (input);
        const double rectified = std::abs (x);
        const double level = advance (envelope, rectified, envelope.last <= rectified ? attackCoef : releaseCoef);
        return static_cast<float> (x * level);
    }

    void processCompress (juce::dsp::AudioBlock<float> block) noexcept;
    void processExpand (juce::dsp::AudioBlock<float> block) noexcept;

    /** State entries of magnitude 1e-12 or less become 0. */
    void snapToZero() noexcept;

private:
    /** Coefficient of a topology-preserving one-pole low-pass with a cut-off of 1 / seconds Hz. */
    static double coefficientFor (double seconds, double sampleRate) noexcept;

    /** Advances follower and smoother with the rectified level; returns the smoothed level. */
    double advance (Envelope& e, double rectified, double followerCoef) const noexcept
    {
        const double v = (rectified - e.follower) * followerCoef;
        const double envelope = e.follower + v;
        e.follower = envelope + v;
        e.last = envelope;

        const double w = (envelope - e.smoother) * smoothingCoef;
        const double level = e.smoother + w;
        e.smoother = level + w;
        return level;
    }

    /** Solves a s y |y| + c y - x = 0, where the level would be c + a s |y|; 0 when no root fits. */
    double solveCompressed (const Envelope& e, double x, double a) const noexcept
    {
        const double s = smoothingCoef;
        const double c = e.smoother + s * ((1.0 - a) * e.follower - e.smoother);
        const double k = a * s;

        const double positive = c * c + 4.0 * k * x;
        if (positive >= 0.0)
        {
            const double y = (std::sqrt (positive) - c) / (2.0 * k);
            if (y >= 0.0)
                return y;
        }

        const double negative = c * c - 4.0 * k * x;
        if (negative >= 0.0)
        {
            const double y = (c - std::sqrt (negative)) / (2.0 * k);
            if (y <= 0.0)
                return y;
        }
        return 0.0;
    }

    double sampleRate = 44100.0;
    double attackTime = 0.04;
    double releaseTime = 0.04;
    double smoothingTime = 0.01;
    double attackCoef = 0.0;
    double releaseCoef = 0.0;
    double smoothingCoef = 0.0;
    std::vector<double> followerState;
    std::vector<double> smootherState;
    std::vector<double> lastEnvelope;
};
} // namespace torvel
