// The organ's per-block render from the block's MIDI to the key clicks: MIDI pre-processing, the two
// tone generators, the five voice buses with their switch ramps and filters, the mix with VOX
// compensation, loading sag and the 45 Hz high-pass, the tone shelves, "Volume" and the key clicks;
// the stages after them follow in EffectStage.cpp.
#include "CantifloraProcessor.h"
#include "MidiChannelFilter.h"

#include "engine/SvfFilterLanes.h"

#include <algorithm>

namespace
{
constexpr int lowestRangeNote = 36; // "Keyboard Range Original": the original's 50 keys, 36 to 85
constexpr unsigned rangeWidth = 49;
constexpr juce::uint8 allNotesOffController = 123;
// The held controller states a host's reset lets go of: the sustain, sostenuto and soft pedals.
constexpr juce::uint8 pedalControllers[] = { 64, 66, 67 };
constexpr int numMidiChannels = 16;
constexpr int shortMessageBytes = 3;
constexpr juce::uint8 systemExclusive = 0xf0;

constexpr float voxIGain = 0.95f;
constexpr float voxIIIGain = 0.8f;
// "Octave 2" adds its own pitches to the VOX III bus; the bus is turned down once more for it.
constexpr float voxIIIGainWithTwoFoot = 0.8f * 0.8f;
constexpr float voxIVGain = 0.42f;
constexpr float voxVGain = 0.5f;

// Loading of the supply: each key down and each footage switch on pulls the level down.
constexpr double sagPerKey = 0.035;
constexpr double sagPerFootage = 0.09;
// The sag's floor: a big chord held with the pedal still sounds (-38 dB, where the many keys add
// up to about the level of the last few steps of the sag). It lies below the smallest level the
// sag reaches above zero (0.015, 23 keys with two footages), so every chord that sounded before
// sounds exactly as it did.
constexpr double sagFloor = 0.0125;

bool isOutsideKeyRange (const juce::uint8* bytes, int numBytes) noexcept
{
    const int type = bytes[0] & 0xf0;
    if ((type != 0x80 && type != 0x90) || numBytes < 2)
        return false;

    return static_cast<unsigned> (bytes[1] - lowestRangeNote) > rangeWidth;
}

bool isOn (const torvel::TorvelParameterBool* parameter) noexcept
{
    return parameter->value.load() >= 0.5f;
}

/** True when the six bus filters are low-passes and the output filter a high-pass, none gliding:
    then their coefficients hold for the whole block and the buses can be filtered side by side. */
bool canFilterBusesSideBySide (const std::array<torvel::SvfFilter, 8>& filters) noexcept
{
    constexpr int lowPass = 0;
    constexpr int highPass = 2;
    for (size_t i = 0; i < 6; ++i)
        if (filters[i].getType() != lowPass || filters[i].isGliding())
            return false;
    return filters[7].getType() == highPass && ! filters[7].isGliding();
}
} // namespace

void CantifloraProcessor::renderBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int midiStart, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    // A host's reset: nothing of what sounded before it is heard after it, the reverb's and the
    // cabinet's tails included.
    const bool endsEverySound = everySoundEndRequested.exchange (false);
    if (endsEverySound)
    {
        reverbEngine.forgetInput();
        speakerEngine.forgetInput();
    }

    prepareSliceMidi (midi, midiStart, numSamples, endsEverySound);

    // Nothing to render into before the first prepare has sized the buses.
    if (busBuffers[0].getNumSamples() < numSamples || output.getNumChannels() < 1)
        return;

    renderOrganTone (output, numSamples);

    // While "Key Click" is 0 the clicks follow the keys and pedals (a section of no samples plays
    // only its MIDI) and none is kept: a click cut off there would otherwise go on where it
    // stopped once "Key Click" returns, without a key.
    const auto keyClick = params.keyClick->getValue();
    if (keyClick > 0.0f)
    {
        clickSynth.renderNextBlock (output, renderMidi, 0, numSamples);
    }
    else
    {
        clickSynth.renderNextBlock (output, renderMidi, 0, 0);
        clickSynth.stopEveryClick();
    }

    renderEffects (output, numSamples);
}

void CantifloraProcessor::prepareSliceMidi (const juce::MidiBuffer& midi, int midiStart, int numSamples, bool releasesPedals) noexcept
{
    renderMidi.clear();

    // The endings asked for come before every event of the slice, so that a note-on at its first
    // sample sounds.
    const bool endsEveryNote = allNotesOffRequested.exchange (false) || releasesPedals;
    for (int channel = 0; channel < numMidiChannels && endsEveryNote; ++channel)
    {
        const auto status = static_cast<juce::uint8> (0xb0 | channel);
        if (releasesPedals)
            for (const auto controller : pedalControllers)
            {
                const juce::uint8 pedalUp[] = { status, controller, 0 };
                renderMidi.addEvent (pedalUp, 3, 0);
            }
        const juce::uint8 allNotesOff[] = { status, allNotesOffController, 0 };
        renderMidi.addEvent (allNotesOff, 3, 0);
    }

    // The first slice takes events before the block, the last one events at or past its end.
    const int sliceEnd = midiStart + numSamples;
    const bool isFirstSlice = midiStart == 0;
    const bool isLastSlice = sliceEnd >= hostBlockLength;
    const int lastPosition = std::max (0, numSamples - 1);
    // Inside a host the host routes the channels; a standalone application listens to one or all.
    const int listenedChannel = wrapperType == juce::AudioProcessor::wrapperType_Standalone ? midiChannel.load (std::memory_order_relaxed) : MidiChannelFilter::allChannels;
    for (const auto metadata : midi)
    {
        const int position = metadata.samplePosition;
        if ((position < midiStart && ! isFirstSlice) || (position >= sliceEnd && ! isLastSlice))
            continue;
        // System-exclusive messages reach nothing of the voice, and JUCE would copy them onto the
        // heap on their way through the keyboard state and the click synthesiser.
        if (metadata.numBytes < 1 || metadata.numBytes > shortMessageBytes || metadata.data[0] == systemExclusive)
            continue;
        if (! MidiChannelFilter::passes (metadata.data, metadata.numBytes, listenedChannel))
            continue;
        if (keyRangeOriginal && isOutsideKeyRange (metadata.data, metadata.numBytes))
            continue;

        renderMidi.addEvent (metadata.data, metadata.numBytes, std::clamp (position - midiStart, 0, lastPosition));

        // Learned controllers (the host's, never the endings above): a controller arriving while a
        // parameter waits to learn binds to it and moves it at once.
        if ((metadata.data[0] & 0xf0) == 0xb0 && metadata.numBytes >= 3)
        {
            midiLearn.learnController (metadata.data[1]);
            midiLearn.applyController (metadata.data[1], metadata.data[2]);
        }
    }

    keyboardQueue.exchange (renderMidi, numSamples, sampleRate);
}

void CantifloraProcessor::renderOrganTone (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    toneGenerator.processBlock (output, renderMidi, numSamples);

    // The VOX III bus has a generator of its own while the option is on; otherwise that generator
    // still follows the keys (rendering nothing), so that no key is left down when it returns.
    const float* organ = output.getReadPointer (0);
    if (voxIIIOriginal)
    {
        busBuffers[2].clear (0, numSamples);
        voxIIIToneGenerator.processBlock (busBuffers[2], renderMidi, numSamples);
    }
    else
    {
        voxIIIToneGenerator.processBlock (busBuffers[2], renderMidi, 0);
        busBuffers[2].copyFrom (0, 0, organ, numSamples);
    }
    for (const int bus : { 0, 1, 3, 4 })
        busBuffers[static_cast<size_t> (bus)].copyFrom (0, 0, organ, numSamples);

    if (numSamples < 1)
        return;

    float* out = output.getWritePointer (0);
    if (canFilterBusesSideBySide (busFilters))
    {
        scaleVoiceBuses (numSamples);
        mixVoiceBusesSideBySide (out, numSamples);
    }
    else
    {
        filterVoiceBuses (numSamples);
        mixVoiceBuses (out, numSamples);
    }

    lowShelf.processSamples (out, numSamples);
    highShelf.processSamples (out, numSamples);

    auto& volume = params.volume->valueRamp.audioRamp();
    if (! volume.isRunning())
    {
        juce::FloatVectorOperations::multiply (out, volume.target * volume.target, numSamples);
        return;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        const float v = volume.getNextValue();
        out[i] *= v * v;
    }
}

void CantifloraProcessor::scaleVoiceBuses (int numSamples) noexcept
{
    const std::array<torvel::TorvelParameterBool*, 5> switches { params.voxI, params.voxII, params.voxIII, params.voxIV, params.voxV };
    for (size_t bus = 0; bus < switches.size(); ++bus)
    {
        switches[bus]->valueRamp.audioRamp().applyGain (busBuffers[bus].getWritePointer (0), numSamples);
    }

    // The fixed gains that come before the filters.
    juce::FloatVectorOperations::multiply (busBuffers[2].getWritePointer (0), isOn (params.octave2) ? voxIIIGainWithTwoFoot : voxIIIGain, numSamples);
    juce::FloatVectorOperations::multiply (busBuffers[3].getWritePointer (0), voxIVGain, numSamples);
    juce::FloatVectorOperations::multiply (busBuffers[4].getWritePointer (0), voxVGain, numSamples);
}

void CantifloraProcessor::filterVoiceBuses (int numSamples) noexcept
{
    scaleVoiceBuses (numSamples);

    auto* voxI = busBuffers[0].getWritePointer (0);
    busFilters[0].processBlock (voxI, numSamples, 0);
    busFilters[1].processBlock (voxI, numSamples, 0);
    juce::FloatVectorOperations::multiply (voxI, voxIGain, numSamples);

    busFilters[2].processBlock (busBuffers[1].getWritePointer (0), numSamples, 0);
    busFilters[3].processBlock (busBuffers[2].getWritePointer (0), numSamples, 0);
    busFilters[4].processBlock (busBuffers[3].getWritePointer (0), numSamples, 0);
    busFilters[5].processBlock (busBuffers[4].getWritePointer (0), numSamples, 0);
}

float CantifloraProcessor::sumVoiceBuses (float voxI, float voxII, float voxIII, float voxIV, float voxV) noexcept
{
    // One compensation step per scaled bus, in bus order; "VOX III" is never scaled.
    const float r0 = compensationRamp.getNextValue();
    const float r1 = compensationRamp.getNextValue();
    const float r3 = compensationRamp.getNextValue();
    const float r4 = compensationRamp.getNextValue();
    const float sample = voxI * r0 + voxII * r1 + voxIII + voxIV * r3 + voxV * r4;
    return sample * loadingRamp.getNextValue();
}

void CantifloraProcessor::mixVoiceBuses (float* out, int numSamples) noexcept
{
    const float* bus0 = busBuffers[0].getReadPointer (0);
    const float* bus1 = busBuffers[1].getReadPointer (0);
    const float* bus2 = busBuffers[2].getReadPointer (0);
    const float* bus3 = busBuffers[3].getReadPointer (0);
    const float* bus4 = busBuffers[4].getReadPointer (0);

    loadingRamp.setTarget (loadingTarget());
    auto& highPass = busFilters[7];

    for (int i = 0; i < numSamples; ++i)
    {
        float sample = sumVoiceBuses (bus0[i], bus1[i], bus2[i], bus3[i], bus4[i]);

        // Two cascaded high-pass sections with shared coefficients.
        sample = highPass.processSample (sample, 0);
        out[i] = highPass.processSample (sample, 1);
    }
}

void CantifloraProcessor::mixVoiceBusesSideBySide (float* out, int numSamples) noexcept
{
    const float* bus0 = busBuffers[0].getReadPointer (0);
    const float* bus1 = busBuffers[1].getReadPointer (0);
    const float* bus2 = busBuffers[2].getReadPointer (0);
    const float* bus3 = busBuffers[3].getReadPointer (0);
    const float* bus4 = busBuffers[4].getReadPointer (0);

    // The first filter of every bus in one set of lanes, "VOX I"'s second filter and "VOX V"'s in
    // another: all six recursions advance together instead of one block after the other.
    torvel::SvfFilter* const firstFilters[] = { &busFilters[0], &busFilters[2], &busFilters[3], &busFilters[4] };
    torvel::SvfFilter* const secondFilters[] = { &busFilters[1], &busFilters[5] };
    torvel::SvfFilterLanes first;
    torvel::SvfFilterLanes second;
    first.load (firstFilters, 4);
    second.load (secondFilters, 2);

    loadingRamp.setTarget (loadingTarget());
    auto& highPass = busFilters[7];

    for (int i = 0; i < numSamples; ++i)
    {
        alignas (16) float a[4];
        alignas (16) float b[4];
        const __m128 firstOut = first.processLowPass (_mm_setr_ps (bus0[i], bus1[i], bus2[i], bus3[i]));
        _mm_store_ps (a, firstOut);
        _mm_store_ps (b, second.processLowPass (_mm_move_ss (_mm_setr_ps (0.0f, bus4[i], 0.0f, 0.0f), firstOut)));

        float sample = sumVoiceBuses (b[0] * voxIGain, a[1], a[2], a[3], b[1]);

        sample = highPass.processSampleRaw (sample, 0);
        out[i] = highPass.processSampleRaw (sample, 1);
    }

    first.store();
    second.store();
}

float CantifloraProcessor::loadingTarget() const noexcept
{
    const double keysDown = toneGenerator.getCore().getKeysDown();
    // The sag never turns the gain over nor silences the organ.
    return static_cast<float> (std::max (sagFloor, 1.0 - sagPerKey * keysDown - sagPerFootage * footageCount));
}

void CantifloraProcessor::silenceVoice() noexcept
{
    toneGenerator.silence();
    voxIIIToneGenerator.silence();
    clickSynth.allNotesOff (0, false);
    // The on-screen keyboard's releases held back would find nothing left to end.
    keyboardQueue.voiceSilenced();
    for (auto& filter : busFilters)
        filter.reset (true);
    lowShelf.reset();
    highShelf.reset();
}

void CantifloraProcessor::setUpVoicePathFilters() noexcept
{
    constexpr int lowPass = 0;
    constexpr int highPass = 2;
    struct Setting
    {
        int type;
        float cutoffHz;
        float resonance; // negative: left at its construction value
    };
    const Setting settings[] = {
        { lowPass, 1200.0f, -1.0f },
        { lowPass, 1300.0f, -1.0f },
        { lowPass, 1500.0f, -1.0f },
        { lowPass, 4800.0f, -1.0f },
        { lowPass, 1650.0f, 0.88f },
        { lowPass, 2550.0f, 0.66f },
        { lowPass, 2000.0f, -1.0f },
        { highPass, 45.0f, -1.0f },
    };
    for (size_t i = 0; i < busFilters.size(); ++i)
    {
        busFilters[i].setType (settings[i].type);
        busFilters[i].setCutoff (settings[i].cutoffHz);
        if (settings[i].resonance >= 0.0f)
            busFilters[i].setResonance (settings[i].resonance);
    }
}
