#pragma once

#include "DividerOrgan.h"
#include "LfoShapes.h"
#include "LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

/** One channel of organ tone: the divider-organ core fed with the block's notes and sustain pedal,
    the footage voicing (which octave-spaced contacts sound at which level, from the three footage
    switches, the bias levels and the leakage) with glides between voicings, a triangle vibrato on
    the reference pitch and four smooth random drift LFOs that detune the twelve top-octave
    generators in groups of three.

    Renders the host block in the core's 16-sample chunks and carries the rest of the last chunk into
    the next block. Pitch, vibrato, drift and footage glides run at the chunk rate (rate / 16).

    Audio thread only (the parameter mapping and the prepare step run on it or while it is idle),
    except pushMidi, which one other thread may call. */
class CantifloraToneGenerator
{
public:
    static constexpr int numFootages = 3; // "Octave 8", "Octave 4", "Octave 2"
    static constexpr int numFootageRamps = 5;
    static constexpr int numDriftLfos = 4;

    /** Bits of the change flags: what the next block passes on to the core. */
    enum ChangeBits
    {
        retuneBit = 1,
        contactLevelsBit = 2,
        envelopeTimesBit = 4
    };

    CantifloraToneGenerator();
    CantifloraToneGenerator (const CantifloraToneGenerator&) = delete;
    CantifloraToneGenerator& operator= (const CantifloraToneGenerator&) = delete;

    /** What a prepare does with the keys that are down. */
    enum class HeldKeys
    {
        /** Every key opens (sounding outputs keep decaying): a new start. */
        released,
        /** The keys down stay down and end on their note-off, or the pedal's release. */
        kept
    };

    /** Sets the rate in Hz, prepares the LFOs at a sixteenth of the rate and sets the footage glides
        to 2 ms of chunks; the keys down open or stay down as keys says. */
    void prepare (double sampleRate, HeldKeys keys = HeldKeys::released);

    /** Plays the block's MIDI (all of it before the first new chunk) and renders numSamples into
        channel 0 of output. Audio thread; no allocation, no lock. */
    void processBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int numSamples) noexcept;

    /** Recomputes the five footage levels from switches, bias levels and leakage and glides to them. */
    void updateVoicing() noexcept;

    /** Ends the footage glides at their targets; the core takes those levels before the next block's
        first chunk. For the prepare step, after the voicing has been mapped: the first block after
        an activation then sounds with the voicing in place instead of gliding up from silence. */
    void settleVoicing() noexcept;

    /** Opens the contacts of every key, held ones included; the outputs fade with the release. */
    void releaseAllKeys() noexcept { core.clearVoices (false); }
    /** Opens every key and stops all sound at once, the samples kept for the next block included. */
    void silence() noexcept;

    /** Queues a short MIDI message for the next block from one other thread; false when the queue of
        255 messages is full. */
    bool pushMidi (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept;

    /** Descriptor value of the core (clamped to its row's range), and the change bits it needs. */
    void setParameterValue (int index, float value, int changeBits) noexcept;
    float getParameterValue (int index) const noexcept { return parameterValues[index]; }
    int getChangeFlags() const noexcept { return changeFlags; }
    void clearChangeFlags (int bits) noexcept { changeFlags &= ~bits; }

    bool getFootage (int index) const noexcept { return footages[index]; }
    void setFootage (int index, bool isOn) noexcept { footages[index] = isOn; }
    /** Levels of a footage's own pitch and of its first and second octave above, and the "Bias"
        value they were made from. */
    void setBias (float setting, float ownLevel, float firstOctaveLevel, float secondOctaveLevel) noexcept;
    float getBiasSetting() const noexcept { return biasSetting; }
    float getBiasLevel (int index) const noexcept { return biasLevels[index]; }
    void setLeakage (float amount) noexcept { leakage = amount; }
    float getLeakage() const noexcept { return leakage; }

    void setVibratoOn (bool isOn) noexcept { vibratoOn = isOn; }
    bool isVibratoOn() const noexcept { return vibratoOn; }
    torvel::LfoShapes& getVibratoLfo() noexcept { return vibratoLfo; }

    void setDriftOn (bool isOn) noexcept { driftOn = isOn; }
    bool isDriftOn() const noexcept { return driftOn; }
    torvel::LfoShapes& getDriftLfo (int index) noexcept { return driftLfos[index]; }
    /** Last drift rate and amount the parameter mapping applied (for its change detection). */
    float driftRateApplied = 0.04242f;
    float driftAmountApplied = 0.04242f;

    /** Selects the second voicing formula (the VOX III bus of the original instrument). */
    void setVoxIIIOriginalVoicing (bool isOn) noexcept { voxIIIOriginalVoicing = isOn; }
    bool isVoxIIIOriginalVoicing() const noexcept { return voxIIIOriginalVoicing; }

    float getFootageTarget (int index) const noexcept { return footageRamps[index].target; }
    /** Pitch-bend position -1 .. 1 of the last bend message (kept; the organ's pitch ignores it). */
    float getPitchBend() const noexcept { return pitchBend; }

    torvel::DividerOrgan& getCore() noexcept { return core; }
    const torvel::DividerOrgan& getCore() const noexcept { return core; }

private:
    struct QueuedMessage
    {
        std::uint8_t status = 0;
        std::uint8_t data1 = 0;
        std::uint8_t data2 = 0;
        std::uint8_t spare = 0;
    };

    void handleMessage (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept;
    void setSustainPedal (bool isDown) noexcept;
    /** Footage glides, drift and vibrato: once before every chunk the core renders. */
    void advanceChunkControls() noexcept;
    float pitchWithVibrato() noexcept;

    torvel::DividerOrgan core;
    int changeFlags = 0;
    float parameterValues[torvel::DividerOrgan::numParameters] {};
    QueuedMessage queue[256];
    std::atomic<std::uint8_t> queueRead { 0 };
    std::atomic<std::uint8_t> queueWrite { 0 };
    float remainder[torvel::DividerOrgan::chunkSize] {};
    int remainderPosition = torvel::DividerOrgan::chunkSize;
    torvel::LinearRamp footageRamps[numFootageRamps];
    bool footages[numFootages] {};
    float biasLevels[3] = { 0.70f, 0.26f, 0.16f };
    float biasSetting = 0.5f;
    float leakage = 0.0f;
    torvel::LfoShapes vibratoLfo;
    torvel::LfoShapes driftLfos[numDriftLfos];
    bool vibratoOn = false;
    bool driftOn = false;
    bool voxIIIOriginalVoicing = false;
    float pitchBend = 0.0f;
};
