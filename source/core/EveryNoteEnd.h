#pragma once

namespace torvel
{
/** A processor that can end every note it sounds, whatever notes it was given and whatever holds
    them down (the pedals, its own on-screen keyboard), and whatever sounds on after them (a
    reverb's tail). A format whose host asks for a reset that silences every voice (CLAP's reset)
    looks for this interface on the processor and calls it besides ending the notes it handed over
    itself. */
class EveryNoteEnd
{
public:
    virtual ~EveryNoteEnd() = default;

    /** Every note ends, and every pedal lets go, before any event of the next block, and nothing
        of what sounded before is heard after. Any thread, the audio thread included: an atomic
        store, nothing else. */
    virtual void endEveryNote() noexcept = 0;
};
} // namespace torvel
