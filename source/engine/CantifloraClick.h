#pragma once

#include "Adsr.h"
#include "LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace torvel
{
/** One key-click voice: four slightly detuned sine partials (near notes 66, 68, 83 and 84) and a
    little white noise under a 1 ms attack and 10 ms decay to silence, at a gliding click level. The
    click does not depend on the key or the velocity. The sines come from a seventh-order Taylor
    series on a folded phase; the noise from a two-word xor-add generator.

    Audio thread only, inside juce::Synthesiser's rendering and note handling. */
class CantifloraClick final : public juce::SynthesiserVoice
{
public:
    static constexpr int numPartials = 4;

    CantifloraClick();
    ~CantifloraClick() override = default;

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    /** Restarts the envelope, jumps the level to its target and draws a new detune (±half a
        semitone) and start phase for each partial. */
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    /** Releases the envelope over 10 ms; without tail-off the click stops at once and the voice is
        free for a new note. */
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    /** Adds the click to channel 0 (and channel 1 when present) of the block section. */
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Sets the rate in Hz: the level glide (10 ms) and the envelope lengths follow it. */
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** Glides the click level to target over 10 ms. */
    void setLevelTarget (float target) noexcept { level.setTarget (target); }
    float getLevelTarget() const noexcept { return level.target; }

    /** Seeds the detune and start-phase draws (seeded from the clock at construction). */
    void setRandomSeed (juce::int64 seed) noexcept;

    const Adsr& getEnvelope() const noexcept { return envelope; }
    Adsr& getEnvelope() noexcept { return envelope; }

private:
    struct Partial
    {
        // 2 pi and the Taylor coefficients of the sine.
        float twoPi = 6.28318548f;
        float c3 = -1.0f / 6.0f;
        float c5 = 1.0f / 120.0f;
        float c7 = -1.0f / 5040.0f;
        double phase = 0.0;     // cycles, 0 .. 1
        double increment = 0.0; // cycles per sample
        float level = 0.0f;
        juce::Random startPhase;
    };

    float nextSample() noexcept;
    /** Steps the noise generator as numSamples samples would, without a sound. */
    void skipNoise (int numSamples) noexcept;

    LinearRamp level;
    double sampleRate = 44100.0;
    Adsr envelope;
    Partial partials[numPartials];
    float noiseScale = 1.0f / 2147483648.0f;
    std::uint32_t noiseA = 0x67452301u;
    std::uint32_t noiseB = 0xefcdab89u;
    juce::Random detune;
};
} // namespace torvel
