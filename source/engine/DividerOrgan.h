#pragma once

#include <cstdint>

namespace torvel
{
/** Tone source of a frequency-divider organ. Twelve top-octave generators each drive a chain of
    divide-by-two stages; every stage is one square-wave output tuned to one note of the 128-note
    range (output o sounds at MIDI note o - 12). A key closes up to eight contacts, each connecting one
    octave-spaced output to the mix at one of eight levels, and each output's level follows its
    contacts through a one-pole attack/release envelope stepped once per chunk.

    Every edge of every stage is rendered as a band-limited step: its impulse, taken from the kernel
    table at the edge's sub-sample position, is added into a ring of future samples that is read
    through a leaky integrator. Pitch is integer arithmetic on unsigned 32-bit times with 24
    fractional bits (one sample = 2^24, so time wraps once per 256-sample pass over the ring).

    Renders in chunks of exactly 16 samples. No allocation, no locks: audio thread only (the prepare
    step and the parameter mapping call it on that thread or while it is not rendering). */
class DividerOrgan
{
public:
    static constexpr int numOutputs = 128;
    static constexpr int numGenerators = 12;
    static constexpr int numContacts = 8;
    static constexpr int chunkSize = 16;
    static constexpr int ringSize = 256;
    static constexpr int numParameters = 14;

    /** Descriptor indices (MIX1 .. MIX8 are the contact levels, sub to six octaves up). */
    enum ParameterIndex
    {
        mix1 = 0,
        mix8 = 7,
        attackMs = 11,
        releaseMs = 12,
        masterHz = 13
    };

    DividerOrgan() noexcept { reset(); }
    DividerOrgan (const DividerOrgan&) = delete;
    DividerOrgan& operator= (const DividerOrgan&) = delete;

    /** Silence and default settings: A4 = 440 Hz, 44.1 kHz, attack 10 ms, release 200 ms, all contact
        levels 0 except the sub contact's 0.1, every key up and every generator at time 0. */
    void reset() noexcept;

    /** Sets the rate in Hz, then the periods, the highest output and the envelope coefficients. */
    void setSampleRate (float hz) noexcept;
    /** Sets A4 in Hz (440 when not finite or not above 0) and recomputes the twelve periods and the
        highest output. */
    void setReferencePitch (float hz) noexcept;
    /** Sets the envelope attack and release times in seconds. */
    void setAttackRelease (float attackSeconds, float releaseSeconds) noexcept;
    /** Sets the eight contact levels; the next chunk rebuilds every output's target level. */
    void setMixLevels (const float (&levels)[numContacts]) noexcept;

    /** Closes (on) or opens the contacts of key note & 0x7f. With the sustain pedal down, opening only
        marks the key as held. */
    void handleNote (int note, bool on) noexcept;
    /** Opens every contact and clears the held marks and the key count; with alsoLevels the output
        levels drop to 0 at once, otherwise they decay with the release. */
    void clearVoices (bool alsoLevels) noexcept;
    /** Stops every sound at once: clearVoices (true), and the steps already in the ring and the
        integrator are dropped. The generators keep running and every setting stays. */
    void silence() noexcept;

    void setSustainPedal (bool isDown) noexcept { sustainPedal = isDown; }
    bool isSustainPedalDown() const noexcept { return sustainPedal; }
    /** True when key was released while the pedal was down and still sounds. */
    bool isHeld (int key) const noexcept { return heldMarks[key & 0x7f] != 0; }
    void clearHeldMark (int key) noexcept { heldMarks[key & 0x7f] = 0; }

    /** Detune in cents of generator 0 .. 11 (G, F#, F, E, D#, D, C#, C, B, A#, A, G#), used by the
        next period computation. */
    void setDetune (int generator, float cents) noexcept { detune[generator] = cents; }
    float getDetune (int generator) const noexcept { return detune[generator]; }
    /** The player's tuning per generator in cents, from which the detune is derived. */
    void setBaseDetune (int generator, float cents) noexcept { baseDetune[generator] = cents; }
    float getBaseDetune (int generator) const noexcept { return baseDetune[generator]; }
    /** Detune = base detune for every generator. */
    void useBaseDetune() noexcept;

    /** Renders exactly 16 samples into out. Audio thread. */
    void renderChunk (float* out) noexcept;
    /** One envelope step of all outputs towards their target levels. */
    void stepEnvelopes() noexcept;

    /** Limits value to descriptor row index's range; 0 for an index outside 0 .. 13. */
    static float clampParameter (int index, float value) noexcept;

    /** Number of keys whose contacts are closed (held keys included). */
    int getKeysDown() const noexcept { return keysDown; }
    float getReferencePitch() const noexcept { return referencePitch; }
    float getSampleRate() const noexcept { return sampleRate; }
    /** Outputs at or above this index are silent (0 .. 128). */
    int getHighestOutput() const noexcept { return highestOutput; }
    float getOutputLevel (int output) const noexcept { return outputLevels[output]; }
    float getTargetLevel (int output) const noexcept { return targetLevels[output]; }
    std::uint8_t getContacts (int output) const noexcept { return contacts[output]; }
    /** Edge period of a generator in samples times 2^24. */
    std::int32_t getPeriod (int generator) const noexcept { return generators[generator].period; }
    float getAttackCoefficient() const noexcept { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    /** One top-octave generator with its divider counter (stage 3 + k is counter bit k). The eight
        step amplitudes of a group of edges are computed together at the group's first edge; each
        edge is then inserted in the chunk that contains it. */
    struct Generator
    {
        std::uint32_t counter = 0;
        std::int32_t period = 1 << 24;
        std::uint32_t nextEdge = 0;
        std::uint32_t stageMask = 0xff;
        int edgeInGroup = 0;
        float amplitudes[8] {};
    };

    void updatePeriods() noexcept;
    void updateHighestOutput() noexcept;
    void updateEnvelopeCoefficients() noexcept;
    void rebuildTargets() noexcept;
    /** Inserts every edge of generator index that falls before chunkEnd. */
    void clockDividers (int index, std::uint32_t chunkEnd) noexcept;
    void startEdgeGroup (int index) noexcept;
    void insertStep (std::uint32_t time, float amplitude) noexcept;

    // The ring's last 16 slots are the tail: kernels that run past slot 255 spill there and are
    // folded into slots 0 .. 15 when the reading comes round to them.
    alignas (16) float ring[ringSize + chunkSize] {};
    alignas (16) float outputLevels[numOutputs] {};
    alignas (16) float targetLevels[numOutputs] {};
    float mixLevels[numContacts] {};
    std::uint8_t contacts[numOutputs] {};
    Generator generators[numGenerators];
    std::uint32_t time = 0;
    float integrator = 0.0f;
    float attackSeconds = 0.01f;
    float attackCoefficient = 0.0f;
    float releaseSeconds = 0.2f;
    float releaseCoefficient = 0.0f;
    float referencePitch = 440.0f;
    float sampleRate = 44100.0f;
    int highestOutput = numOutputs;
    int keysDown = 0;
    bool rebuildRequested = false;
    /** The last envelope step left every level as it was (see stepEnvelopes). */
    bool envelopesSettled = false;
    std::uint8_t heldMarks[numOutputs] {};
    bool sustainPedal = false;
    float detune[numGenerators] {};
    float baseDetune[numGenerators] {};
    // Caches of what the retune computes from unchanged inputs.
    float highestOutputRate = -1.0f;
    double ratioCents[numGenerators] {};
    double detuneRatios[numGenerators] = { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 };
};
} // namespace torvel
