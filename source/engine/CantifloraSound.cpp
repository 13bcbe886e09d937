/*
 * Keeps one bit per MIDI note; notes outside 0 to 127 are dropped on setting and rejected before
 * the test, which could otherwise throw.
 */
#include "CantifloraSound.h"

namespace torvel
{
CantifloraSound::CantifloraSound (int firstNote, int numNotes)
{
    for (int note = firstNote; note < firstNote + numNotes; ++note)
        if (note >= 0 && note < 128)
            notes.set (static_cast<size_t> (note));
}

bool CantifloraSound::appliesToNote (int midiNoteNumber)
{
    return midiNoteNumber >= 0 && midiNoteNumber < 128 && notes.test (static_cast<size_t> (midiNoteNumber));
}
} // namespace torvel
