/*
 * Feeds MIDI and control values to the organ core and hands on its mono output in blocks of any
 * length. setParameterValue stores a value and raises a change bit; processBlock handles the
 * queued and the block's own messages, passes flagged values to the core, then renders.
 * updateVoicing turns the stop switches into ramp targets, and the ramps advance once per chunk.
 * The core renders whole chunks, so the unplayed end of one waits in remainder for the next block.
 */
#include "CantifloraToneGenerator.h"

#include <algorithm>
#include <cmath>

namespace
{
using Organ = torvel::DividerOrgan;

constexpr int chunkSize = Organ::chunkSize;
constexpr int firstFootageParameter = 2; // MIX3: the contact at the key's own pitch
constexpr float contactScale = 0.25f;    // the core receives each contact level a quarter as loud
constexpr float highestFootageLevel = 0.99f;
constexpr double footageGlideSeconds = 0.002;
constexpr double lfoStepsPerSample = 1.0 / chunkSize;
constexpr float vibratoSemitones = 0.5f;
constexpr float driftCents = 33.0f;
constexpr float detuneLimitCents = 100.0f;
constexpr int triangleShape = 1;
constexpr int smoothRandomShape = 10;
constexpr int generatorsPerDriftLfo = 3;
constexpr std::uint8_t sustainController = 64;
constexpr std::uint8_t allSoundOffController = 120;
constexpr std::uint8_t allNotesOffController = 123;
constexpr float bendCentre = 8192.0f;
} // namespace

CantifloraToneGenerator::CantifloraToneGenerator()
{
    core.reset();
    queueRead.store (0);
    queueWrite.store (0);

    // The values set here reach the core with the first processBlock, which finds their change
    // bits raised.
    for (int i = Organ::mix1; i <= Organ::mix8; ++i)
        setParameterValue (i, 0.0f, contactLevelsBit);
    setParameterValue (Organ::attackMs, 3.0f, envelopeTimesBit);
    setParameterValue (Organ::releaseMs, 4.0f, envelopeTimesBit);

    vibratoLfo.setShape (triangleShape);
    for (auto& lfo : driftLfos)
        lfo.setShape (smoothRandomShape);

    setParameterValue (Organ::masterHz, 440.0f, retuneBit);
    updateVoicing();
}

void CantifloraToneGenerator::prepare (double sampleRate, HeldKeys keys)
{
    core.setSampleRate (static_cast<float> (sampleRate));
    if (keys == HeldKeys::released)
        core.clearVoices (false);

    // The LFOs are stepped once per chunk.
    vibratoLfo.prepare (lfoStepsPerSample * sampleRate);
    for (auto& lfo : driftLfos)
        lfo.prepare (lfoStepsPerSample * sampleRate);

    for (int k = 0; k < numFootageRamps; ++k)
    {
        footageRamps[k].reset (sampleRate, footageGlideSeconds);
        // A ramp that is not running writes nothing in advanceChunkControls, so its target is
        // stored here directly.
        setParameterValue (firstFootageParameter + k, footageRamps[k].target, contactLevelsBit);
    }

    // While drift is off no chunk rewrites the generators' detunes, so the base values are put
    // back here.
    if (! driftOn)
        core.useBaseDetune();
}

// Ends the glides at once; call it after updateVoicing when a new voicing must not fade in.
void CantifloraToneGenerator::settleVoicing() noexcept
{
    for (int k = 0; k < numFootageRamps; ++k)
    {
        footageRamps[k].setCurrentAndTarget (footageRamps[k].target);
        setParameterValue (firstFootageParameter + k, footageRamps[k].target, contactLevelsBit);
    }
}

// Ignores an index out of range and limits the value. A bit raised while chunks render, as the
// ramps do, is read at the start of the next processBlock, so contact levels change in the core at
// most once a block.
void CantifloraToneGenerator::setParameterValue (int index, float value, int changeBits) noexcept
{
    if (index < 0 || index >= Organ::numParameters)
        return;

    parameterValues[index] = Organ::clampParameter (index, value);
    changeFlags |= changeBits;
}

// Stores the values; the three levels take effect at the next updateVoicing.
void CantifloraToneGenerator::setBias (float setting, float ownLevel, float firstOctaveLevel, float secondOctaveLevel) noexcept
{
    biasSetting = setting;
    biasLevels[0] = ownLevel;
    biasLevels[1] = firstOctaveLevel;
    biasLevels[2] = secondOctaveLevel;
}

void CantifloraToneGenerator::updateVoicing() noexcept
{
    // levels[k] belongs to parameter firstFootageParameter + k. The indices used below run to 4,
    // so numFootageRamps must be at least 5.
    float levels[numFootageRamps] {};
    const float b0 = biasLevels[0];
    const float b1 = biasLevels[1];
    const float b2 = biasLevels[2];
    const bool eight = footages[0];
    const bool four = footages[1];
    const bool two = footages[2];

    // Each footage sounds its own pitch at b0 and its first and second octave above at b1 and b2;
    // leakage lets the 2' pitches bleed in and brightens them.
    auto addFootage = [&] (int own, float scale) {
        levels[own] += scale * b0;
        levels[own + 1] += scale * b1;
        levels[own + 2] += scale * b2;
    };

    if (! voxIIIOriginalVoicing)
    {
        if (eight)
            addFootage (0, 1.0f);
        if (four)
            addFootage (1, 1.0f);
        if (two)
        {
            // With the 2' stop on, leakage adds fixed amounts: at leakage 1 they are 0.025, 0.075
            // and 0.1, whatever the bias levels.
            const float c = 0.05f * leakage;
            levels[2] += b0 + 0.5f * c;
            levels[3] += b1 + 1.5f * c;
            levels[4] += b2 + 2.0f * c;
        }
        else if (leakage > 0.0f)
        {
            // With the 2' stop off, the bleed follows the bias levels: b0 = 0.8 at leakage 1 adds
            // 0.5 x 0.8 x 0.25 = 0.1 to levels[2].
            const float quarter = 0.25f * leakage;
            levels[2] += 0.5f * b0 * quarter;
            levels[3] += 1.5f * b1 * quarter;
            levels[4] += 2.0f * b2 * quarter;
        }
    }
    else if (! two)
    {
        const float c = 0.05f * leakage;
        levels[2] = b0 + 0.5f * c;
        levels[3] = b1 + 1.5f * c;
        levels[4] = b2 + 2.0f * c;
    }
    else
    {
        // The 2' stop dominates here: with all three stops on, b0 = 1, b1 = b2 = 0 and no leakage,
        // the first three levels are 0.14, 0.14 and 0.707.
        constexpr float lowerFootageScale = 0.14f;
        constexpr float twoFootScale = 0.707f;
        const float c = 0.03f * leakage;
        if (eight)
            addFootage (0, lowerFootageScale);
        if (four)
            addFootage (1, lowerFootageScale);
        levels[2] += twoFootScale * b0 + 0.5f * c;
        levels[3] += twoFootScale * b1 + 1.5f * c;
        levels[4] += twoFootScale * b2 + 2.0f * c;
    }

    // Overlapping footages can add up past 1. In the normal voicing without leakage, 8' and 4' at
    // b0 = 0.8, b1 = 0.3, b2 = 0.1 give 0.8, 1.1, 0.4, 0.1 and 0, and the 1.1 is capped at 0.99.
    for (int k = 0; k < numFootageRamps; ++k)
        footageRamps[k].setTarget (std::min (levels[k], highestFootageLevel));
}

// Leaves remainderPosition alone, so the next block first plays what is left of the current chunk
// as zeros.
void CantifloraToneGenerator::silence() noexcept
{
    core.silence();
    std::fill (std::begin (remainder), std::end (remainder), 0.0f);
}

bool CantifloraToneGenerator::pushMidi (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept
{
    // The one-byte indices wrap from 255 to 0. One entry stays free to tell full from empty, so at
    // most 255 messages wait and a further one is refused with false.
    const std::uint8_t write = queueWrite.load();
    const auto next = static_cast<std::uint8_t> (write + 1);
    if (next == queueRead.load())
        return false;

    queue[write] = { status, data1, data2, 0 };
    // Published after the entry is written, so the reader does not meet a half-filled one. Two
    // threads pushing at once could write the same entry.
    queueWrite.store (next);
    return true;
}

void CantifloraToneGenerator::setSustainPedal (bool isDown) noexcept
{
    const bool wasDown = core.isSustainPedalDown();
    // The core learns of the pedal first, so the note-offs replayed below meet a pedal that is
    // already up.
    core.setSustainPedal (isDown);
    if (! wasDown || isDown)
        return;

    for (int key = 0; key < Organ::numOutputs; ++key)
        if (core.isHeld (key))
        {
            core.clearHeldMark (key);
            core.handleNote (key, false);
        }
}

void CantifloraToneGenerator::handleMessage (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept
{
    // Every channel plays the organ.
    switch (status & 0xf0)
    {
        case 0x90:
            // Velocity 0 means note-off by MIDI convention; otherwise the velocity has no effect.
            core.handleNote (data1, data2 != 0);
            break;
        case 0x80:
            core.handleNote (data1, false);
            break;
        case 0xb0:
            if (data1 == sustainController)
                setSustainPedal (data2 != 0);
            else if (data1 == allNotesOffController || data1 == allSoundOffController)
                releaseAllKeys(); // no key stays down after a reset of the MIDI state
            break;
        case 0xe0:
            pitchBend = (static_cast<float> (data2 * 128 + data1) - bendCentre) / bendCentre;
            changeFlags |= retuneBit;
            break;
        default:
            break;
    }
}

// Each call with vibrato on moves the LFO one step. An LFO value of 1 lifts 440 Hz by half a
// semitone to about 452.9 Hz.
float CantifloraToneGenerator::pitchWithVibrato() noexcept
{
    float hz = parameterValues[Organ::masterHz];
    if (vibratoOn)
        hz *= std::exp2 (vibratoLfo.getNextValue() * vibratoSemitones / 12.0f);
    return hz;
}

void CantifloraToneGenerator::advanceChunkControls() noexcept
{
    for (int k = 0; k < numFootageRamps; ++k)
        if (footageRamps[k].isRunning())
            setParameterValue (firstFootageParameter + k, footageRamps[k].getNextValue(), contactLevelsBit);

    if (driftOn)
    {
        // G, F#, F follow drift LFO 1 upwards; E, D#, D LFO 2 downwards; C#, C, B LFO 3 upwards;
        // A#, A, G# LFO 4 downwards.
        for (int j = 0; j < generatorsPerDriftLfo; ++j)
            for (int lfo = 0; lfo < numDriftLfos; ++lfo)
            {
                const int generator = j + generatorsPerDriftLfo * lfo;
                const float direction = (lfo % 2 == 0) ? 1.0f : -1.0f;
                const float cents = core.getBaseDetune (generator) + direction * driftCents * driftLfos[lfo].getNextValue();
                // A base detune of 80 cents plus a full 33 upwards makes 113 and is held at 100.
                core.setDetune (generator, std::clamp (cents, -detuneLimitCents, detuneLimitCents));
            }
    }

    if (vibratoOn || driftOn)
    {
        core.setReferencePitch (pitchWithVibrato());
        changeFlags &= ~retuneBit;
    }
}

void CantifloraToneGenerator::processBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    for (auto read = queueRead.load(); read != queueWrite.load(); read = queueRead.load())
    {
        // The entry is copied before queueRead moves on, because pushMidi may reuse the slot from
        // then on.
        const auto message = queue[read];
        queueRead.fetch_add (1);
        handleMessage (message.status, message.data1, message.data2);
    }

    // Sample positions are not used: every message of the block acts before its first new chunk.
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 1)
            continue;
        const auto* bytes = metadata.data;
        handleMessage (bytes[0], metadata.numBytes > 1 ? bytes[1] : 0, metadata.numBytes > 2 ? bytes[2] : 0);
    }

    if ((changeFlags & retuneBit) != 0)
    {
        core.setReferencePitch (pitchWithVibrato());
        changeFlags &= ~retuneBit;
    }
    if ((changeFlags & contactLevelsBit) != 0)
    {
        float levels[Organ::numContacts];
        for (int i = 0; i < Organ::numContacts; ++i)
            levels[i] = parameterValues[Organ::mix1 + i] * contactScale;
        core.setMixLevels (levels);
        changeFlags &= ~contactLevelsBit;
    }
    if ((changeFlags & envelopeTimesBit) != 0)
    {
        core.setAttackRelease (parameterValues[Organ::attackMs] * 0.001f, parameterValues[Organ::releaseMs] * 0.001f);
        changeFlags &= ~envelopeTimesBit;
    }

    // Comes after the messages and changes above, so an empty block still takes them in.
    if (numSamples <= 0)
        return;

    float* out = output.getWritePointer (0);
    // Plays the stored rest first. Were a chunk 32 samples, a block of 100 with remainderPosition
    // at 20 would take 12 from remainder, render two chunks straight into the output, then render
    // a third into remainder, play 24 of it and keep 8 for the next block.
    int done = std::min (numSamples, chunkSize - remainderPosition);
    std::copy (remainder + remainderPosition, remainder + remainderPosition + done, out);
    remainderPosition += done;

    while (numSamples - done >= chunkSize)
    {
        advanceChunkControls();
        core.renderChunk (out + done);
        done += chunkSize;
    }

    if (done < numSamples)
    {
        // The controls advance when a chunk is rendered, not when its rest is played, so a split
        // chunk counts once.
        advanceChunkControls();
        core.renderChunk (remainder);
        const int wanted = numSamples - done;
        std::copy (remainder, remainder + wanted, out + done);
        remainderPosition = wanted;
    }
}
