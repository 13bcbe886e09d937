#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace torvel
{
/** The key-click synthesiser: every note-on starts a short click on a free (or stolen) voice. A
    note-off releases only the first voice, whatever it plays; all-notes-off and all-sound-off
    release every voice of their channel. Pitch bend is ignored; the pedals are JUCE's.

    Audio thread only: the render feeds it the block's MIDI through juce::Synthesiser. */
class CantifloraClickSynth final : public juce::Synthesiser
{
public:
    static constexpr int numClickVoices = 12;

    CantifloraClickSynth() = default;
    ~CantifloraClickSynth() override = default;

    /** Adds the twelve click voices (prepared for 44.1 kHz) and one sound for notes 0 to 126.
        Allocates: call once, at construction of the owner. */
    void addClickVoicesAndSound();

    /** Starts a click for a note the sound covers (none for note 127). */
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    /** Releases the first voice when it is active, unless a pedal holds it. */
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    /** Sets every voice's rate (last voice first), then the synthesiser's own. */
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** Stops every click at once; the keys and pedals it knows of stay as they are. Audio thread. */
    void stopEveryClick() noexcept;

    /** Glides every click voice's level to target (last voice first). */
    void setClickLevel (float target) noexcept;

protected:
    void handleMidiEvent (const juce::MidiMessage& message) override;

    /** Chooses the voice a new click takes when all twelve are busy, without allocating (JUCE's
        own choice builds a list on the heap): the voice already playing the note, else the oldest
        released voice, else the oldest voice that plays neither the lowest nor the highest note,
        else the oldest. Audio thread. */
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber) const override;
};
} // namespace torvel
