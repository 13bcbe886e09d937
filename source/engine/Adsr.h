#pragma once

namespace torvel
{
/** Envelope generator with an optional delay, then attack, decay, sustain and release, each segment
    an exponential approach of one multiply-add per sample (after Nigel Redmon's EarLevel ADSR). A
    segment aims beyond its end value by a target ratio so that it arrives there after exactly its
    length in samples and then switches to the next.

    Lengths are in samples. Not thread-safe: the audio thread of the voice that owns it. */
class Adsr
{
public:
    enum State
    {
        idle = 0,
        delaying = 1,
        attacking = 2,
        decaying = 3,
        sustaining = 4,
        releasing = 5
    };

    Adsr() = default;
    Adsr (const Adsr&) = delete;
    Adsr& operator= (const Adsr&) = delete;

    /** Per-sample multiplier of a segment `rate` samples long that aims `ratio` beyond its end:
        exp (-ln ((1 + ratio) / ratio) / rate). A length of 0 gives 0: the segment ends in one step. */
    static float coefficient (float rate, float ratio) noexcept;

    void setAttack (float samples) noexcept;
    void setDecay (float samples) noexcept;
    void setRelease (float samples) noexcept;
    /** Sets the sustain level and the decay's aim; the decay coefficient is kept. */
    void setSustain (float level) noexcept;
    /** Sets the delay before the attack in samples (0: no delay). */
    void setDelay (float samples) noexcept;
    /** Sets the attack's target ratio (at least 1e-9); the attack coefficient is kept. */
    void setAttackRatio (float ratio) noexcept;
    /** Sets the decay and release target ratio (at least 1e-9); the coefficients are kept. */
    void setDecayReleaseRatio (float ratio) noexcept;

    /** Starts from 0 with the delay, or with the attack when there is none. */
    void noteOn() noexcept;
    /** Moves a sounding envelope to its release; an idle one stays idle. */
    void noteOff() noexcept;
    /** Stops at once: idle, output 0. */
    void reset() noexcept
    {
        state = idle;
        output = 0.0f;
    }

    /** Advances one sample and returns the new output. Audio thread. */
    float getNextSample() noexcept
    {
        switch (state)
        {
            case delaying:
                delayLeft -= 1.0f;
                if (delayLeft <= 0.0f)
                    state = attacking;
                break;
            case attacking:
                output = attackCoef * output + attackBase;
                if (output >= 1.0f)
                {
                    output = 1.0f;
                    state = decaying;
                }
                break;
            case decaying:
                output = decayCoef * output + decayBase;
                if (output <= sustain)
                {
                    output = sustain;
                    state = sustaining;
                }
                break;
            case releasing:
                output = releaseCoef * output + releaseBase;
                if (output <= 0.0f)
                {
                    output = 0.0f;
                    state = idle;
                }
                break;
            default:
                break; // idle and sustain hold their output
        }
        return output;
    }

    int getState() const noexcept { return state; }
    float getOutput() const noexcept { return output; }
    float getSustain() const noexcept { return sustain; }
    float getAttackSamples() const noexcept { return attackRate; }
    float getDecaySamples() const noexcept { return decayRate; }
    float getReleaseSamples() const noexcept { return releaseRate; }
    float getAttackRatio() const noexcept { return attackRatio; }
    float getDecayReleaseRatio() const noexcept { return decayReleaseRatio; }

private:
    int state = idle;
    float output = 0.0f;
    float delay = 0.0f;
    float delayLeft = 0.0f;
    float attackRate = 1.0f;
    float decayRate = 1.0f;
    float releaseRate = 1.0f;
    // The values the setters give for one-sample segments, sustain 1 and the two ratios below.
    float attackCoef = 0.00990099087357521f;
    float decayCoef = 9.998997120419517e-05f;
    float releaseCoef = 9.998997120419517e-05f;
    float sustain = 1.0f;
    float attackRatio = 0.01f;
    float decayReleaseRatio = 0.0001f;
    float attackBase = 1.0f;
    float decayBase = 0.9997999668121338f;
    float releaseBase = -9.998999303206801e-05f;
};
} // namespace torvel
