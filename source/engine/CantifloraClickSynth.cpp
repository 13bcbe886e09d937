/*
 * Turns MIDI messages into clicks on a fixed pool of voices, while the JUCE base class keeps the
 * voice list and does the rendering. handleMidiEvent sorts each message; noteOn takes a free voice
 * or, when there is none, the one findVoiceToSteal picks. A voice that gets no release decays to
 * silence but stays active, so stealing is part of normal playing. addClickVoicesAndSound has to
 * run first, since noteOn returns while there is no sound.
 */
#include "CantifloraClickSynth.h"

#include "CantifloraClick.h"
#include "CantifloraSound.h"

namespace torvel
{
namespace
{
constexpr double constructionRate = 44100.0;
constexpr int allSoundOffController = 120;
constexpr int allNotesOffController = 123;
} // namespace

void CantifloraClickSynth::addClickVoicesAndSound()
{
    for (int i = 0; i < numClickVoices; ++i)
        addVoice (new CantifloraClick());
    addSound (new CantifloraSound (0, 127));
    // Comes after the voices are added, because the base class passes a new rate on to the voices
    // it already holds.
    juce::Synthesiser::setCurrentPlaybackSampleRate (constructionRate);
}

void CantifloraClickSynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock scope (lock);
    if (sounds.isEmpty())
        return;

    // Unlike JUCE's note-on, a key that still clicks gets a second voice rather than a restart.
    auto* sound = sounds.getUnchecked (0).get();
    if (! sound->appliesToNote (midiNoteNumber))
        return;

    startVoice (findFreeVoice (sound, midiChannel, midiNoteNumber, true), sound, midiChannel, midiNoteNumber, velocity);
}

void CantifloraClickSynth::noteOff (int, int, float velocity, bool allowTailOff)
{
    const juce::ScopedLock scope (lock);
    auto* voice = voices.isEmpty() ? nullptr : voices.getUnchecked (0);
    if (voice == nullptr || ! voice->isVoiceActive())
        return;

    // The key mark is cleared even when a pedal holds the click, so that JUCE's pedal-up handling
    // can release the voice later.
    voice->setKeyDown (false);
    if (! (voice->isSustainPedalDown() || voice->isSostenutoPedalDown()))
        stopVoice (voice, velocity, allowTailOff);
}

void CantifloraClickSynth::setCurrentPlaybackSampleRate (double newRate)
{
    // JUCE's setter does nothing when the rate is unchanged, so the voices are set here directly.
    for (int i = voices.size(); --i >= 0;)
        voices.getUnchecked (i)->setCurrentPlaybackSampleRate (newRate);
    juce::Synthesiser::setCurrentPlaybackSampleRate (newRate);
}

void CantifloraClickSynth::stopEveryClick() noexcept
{
    const juce::ScopedLock scope (lock);
    // Goes voice by voice rather than through JUCE's allNotesOff, which would also forget the
    // sustain pedal.
    for (auto* voice : voices)
        if (voice->isVoiceActive())
            stopVoice (voice, 0.0f, false);
}

void CantifloraClickSynth::setClickLevel (float target) noexcept
{
    for (int i = voices.size(); --i >= 0;)
        if (auto* click = dynamic_cast<CantifloraClick*> (voices.getUnchecked (i)))
            click->setLevelTarget (target);
}

void CantifloraClickSynth::handleMidiEvent (const juce::MidiMessage& message)
{
    const int channel = message.getChannel();

    // JUCE reports a note-on with velocity 0 as a note-off, so it takes the second branch. The two
    // all-off controllers are tested before the general controller branch, which would otherwise
    // claim them.
    if (message.isNoteOn())
        noteOn (channel, message.getNoteNumber(), message.getFloatVelocity());
    else if (message.isNoteOff())
        noteOff (channel, message.getNoteNumber(), message.getFloatVelocity(), true);
    else if (message.isController() && (message.getControllerNumber() == allNotesOffController || message.getControllerNumber() == allSoundOffController))
        allNotesOff (channel, true);
    else if (message.isPitchWheel())
        return;
    else if (message.isAftertouch())
        handleAftertouch (channel, message.getNoteNumber(), message.getAfterTouchValue());
    else if (message.isController())
        handleController (channel, message.getControllerNumber(), message.getControllerValue());
}
// The first pass finds the lowest and highest active notes, the second ranks by age. With held
// notes 60, 40 and 52, started in that order, a new 64 protects 40 and 60 and takes 52, though 60
// is older.
juce::SynthesiserVoice* CantifloraClickSynth::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int, int midiNoteNumber) const
{
    auto isOlder = [] (const juce::SynthesiserVoice* candidate, const juce::SynthesiserVoice* best) {
        return best == nullptr || candidate->wasStartedBefore (*best);
    };

    juce::SynthesiserVoice* lowest = nullptr;
    juce::SynthesiserVoice* highest = nullptr;
    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay) || ! voice->isVoiceActive())
            continue;
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber)
            return voice;
        if (lowest == nullptr || voice->getCurrentlyPlayingNote() < lowest->getCurrentlyPlayingNote())
            lowest = voice;
        if (highest == nullptr || voice->getCurrentlyPlayingNote() > highest->getCurrentlyPlayingNote())
            highest = voice;
    }

    juce::SynthesiserVoice* oldestReleased = nullptr;
    juce::SynthesiserVoice* oldestUnprotected = nullptr;
    juce::SynthesiserVoice* oldest = nullptr;
    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;
        if (isOlder (voice, oldest))
            oldest = voice;
        if (! voice->isKeyDown() && ! voice->isSostenutoPedalDown() && ! voice->isSustainPedalDown() && isOlder (voice, oldestReleased))
            oldestReleased = voice;
        if (voice != lowest && voice != highest && isOlder (voice, oldestUnprotected))
            oldestUnprotected = voice;
    }

    if (oldestReleased != nullptr)
        return oldestReleased;
    // The plain oldest serves pools of one or two voices; with no voices the result is null.
    return oldestUnprotected != nullptr ? oldestUnprotected : oldest;
}
} // namespace torvel
