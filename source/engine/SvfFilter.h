#pragma once

#include "LinearRamp.h"

namespace torvel
{
/** Second-order state-variable filter in topology-preserving (trapezoidal) form, after
    Zavalishin, "The Art of VA Filter Design", chapter 4. One object filters up to two channels with
    one set of coefficients; cut-off, resonance and gain glide over a short linear ramp that advances
    once per sample frame (on channel 0). Samples and coefficients are single precision; q and the
    note-to-frequency conversion are formed in double precision.

    Response types: 0 low-pass, 1 band-pass, 2 high-pass, 3 band-pass with unit peak gain,
    4 band boost/cut by the gain factor, 5 notch, 6 all-pass, 7 peak; any other type outputs 0
    while the integrators keep running.

    Not thread-safe: one thread at a time (the audio thread, or the thread that prepares it). */
class SvfFilter
{
public:
    SvfFilter() = default;
    SvfFilter (const SvfFilter&) = delete;
    SvfFilter& operator= (const SvfFilter&) = delete;

    /** Sets the rate in Hz. Does nothing at the rate already stored; otherwise sets the cut-off limit,
        restarts the ramps stopped at their targets and updates the coefficients. The integrator
        states are kept. */
    void prepare (double newSampleRate) noexcept;

    /** Clears both channels' states and stops the ramps at their targets. Without updateNow the
        coefficients stay at their placeholders (g = 1, r = 1) until the next update. */
    void reset (bool updateNow) noexcept;

    void setType (int newType) noexcept { type = newType; }

    /** Glides the cut-off to hz, limited to 1 .. the cut-off limit. */
    void setCutoff (float hz) noexcept;
    /** Jumps to the cut-off hz (limited to 1 .. the cut-off limit); the ramp stops there. */
    void setCutoffNow (float hz, bool updateNow) noexcept;
    /** Glides the resonance (0 .. 1) to value. */
    void setResonance (float value) noexcept;
    /** Jumps to the resonance value (limited to 0 .. 1); 1 gives an undamped filter. */
    void setResonanceNow (float value, bool updateNow) noexcept;
    /** Glides the gain factor of type 4 to newGain (no limit). */
    void setGain (float newGain) noexcept { gainRamp.setTarget (newGain); }
    /** Sets q directly (the resonance and its ramp are left alone) and updates the coefficients. */
    void setQ (float newQ) noexcept;
    /** Sets type, cut-off (no limit), q from the resonance and gain, then updates the coefficients;
        the ramps and the resonance field are left alone. */
    void setParameters (int newType, float hz, float newResonance, float newGain) noexcept;
    /** Sets the ramp length in seconds; the ramps stop at their targets. */
    void setRampTime (float seconds) noexcept;
    /** Cut-off from a MIDI note number (A4 = 69 = 440 Hz), no limit; updates the coefficients. */
    void setCutoffFromNote (float note) noexcept;
    /** Recomputes g and r from the cut-off, q and gain fields. */
    void updateCoefficients() noexcept;

    /** Filters one sample on channel 0 or 1; channel 0 first advances the ramps. Channels other
        than 0 and 1 have no state: their samples pass unchanged. Audio thread. */
    float processSample (float x, int channel) noexcept
    {
        if (channel == 0)
            advanceRamps();

        return processSampleRaw (x, channel);
    }

    /** One filter step with the stored coefficients; the ramps are not touched. */
    float processSampleRaw (float x, int channel) noexcept
    {
        if (channel != 0 && channel != 1)
            return x;

        const auto c = static_cast<unsigned> (channel);
        const float k = 2.0f * r;
        const float hp = (x - (k + g) * s1[c] - s2[c]) / (1.0f + k * g + g * g);
        const float bp = g * hp + s1[c];
        s1[c] = g * hp + bp;
        const float lp = g * bp + s2[c];
        s2[c] = g * bp + lp;

        switch (type)
        {
            case 0:
                return lp;
            case 1:
                return bp;
            case 2:
                return hp;
            case 3:
                return k * bp;
            case 4:
                return x + gainInUse * k * bp;
            case 5:
                return x - k * bp;
            case 6:
                return x - 2.0f * k * bp;
            case 7:
                return lp - hp;
            default:
                return 0.0f;
        }
    }

    /** Filters numSamples in place, each as processSample on that channel. Audio thread. */
    void processBlock (float* data, int numSamples, int channel) noexcept;
    /** Filters a stereo pair in place: per frame one ramp step, then left on channel 0 and right on
        channel 1. Audio thread. */
    void processStereo (float* left, float* right, int numSamples) noexcept;

    /** Display estimate (first order, from the cut-off target) of the response in dB at hz for
        types 0 and 2; -100 for every other type or below -100 dB. */
    float getMagnitudeDb (float hz) const noexcept;

    int getType() const noexcept { return type; }
    float getCutoff() const noexcept { return cutoff; }
    float getCutoffTarget() const noexcept { return cutoffRamp.target; }
    float getResonance() const noexcept { return resonance; }
    float getResonanceTarget() const noexcept { return resonanceRamp.target; }
    float getQ() const noexcept { return q; }
    float getGainInUse() const noexcept { return gainInUse; }
    float getMaxCutoff() const noexcept { return maxCutoff; }
    double getSampleRate() const noexcept { return sampleRate; }
    /** Integrator coefficient g = tan (pi * cut-off / rate) in use. */
    float getIntegratorGain() const noexcept { return g; }
    /** Damping r = 1 / (2 q) in use. */
    float getDamping() const noexcept { return r; }
    bool isGliding() const noexcept { return cutoffRamp.isRunning() || resonanceRamp.isRunning() || gainRamp.isRunning(); }

private:
    friend class SvfFilterLanes;

    void advanceRamps() noexcept;
    void restartRamps() noexcept;
    void takeTargets() noexcept;

    static float qFromResonance (float value) noexcept { return static_cast<float> (1.0 / ((1.0 - static_cast<double> (value)) * 2.0)); }

    int type = 0;
    float cutoff = 1000.0f;
    float resonance = 0.5f;
    float q = 1.0f;
    float gain = 0.0f;
    double sampleRate = 44100.0;
    // Placeholders until the first coefficient update: a filter that is never updated runs with these.
    float g = 1.0f;
    float r = 1.0f;
    float gainInUse = 0.0f;
    float s1[2] = { 0.0f, 0.0f };
    float s2[2] = { 0.0f, 0.0f };
    LinearRamp cutoffRamp;
    LinearRamp resonanceRamp;
    LinearRamp gainRamp;
    float maxCutoff = 22000.0f;
    float rampTime = 0.01f;
};
} // namespace torvel
