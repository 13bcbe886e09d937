#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <bitset>

namespace torvel
{
/** The one sound of the key-click synthesiser: it applies to a range of notes (the organ's covers
    notes 0 to 126) on every channel. */
class CantifloraSound final : public juce::SynthesiserSound
{
public:
    /** Covers numNotes notes from firstNote, within 0 .. 127. */
    explicit CantifloraSound (int firstNote = 0, int numNotes = 127);
    ~CantifloraSound() override = default;

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int) override { return true; }

private:
    std::bitset<128> notes;
};
} // namespace torvel
