#pragma once

#include "ClapAbi.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>

namespace clapadapter
{
/** Turns the host's note and MIDI events into MIDI messages in a juce::MidiBuffer.

    Note events (CLAP dialect) become note-on and note-off messages: velocity 0 to 1 scaled to 1 to
    127 for a note-on, a choke becomes a note-off, and a note-off or choke whose key or channel is
    the wildcard -1 ends every note it matches that is still sounding. MIDI 1 events pass as they
    are; system-exclusive events pass when complete. The buffer's storage is reserved in prepare;
    an event that would not fit is dropped instead of allocating. Audio thread, except prepare. */
class ClapMidiInput
{
public:
    ClapMidiInput() = default;

    /** Reserves room for at least the given number of short messages. Main thread (activate). */
    void prepare (int maxShortMessages);

    /** Starts a new slice of audio. */
    void clear() noexcept
    {
        midi.clear();
        usedBytes = 0;
    }

    /** Forgets the notes that are sounding. */
    void forgetNotes() noexcept;

    /** Adds a note-off for every note still sounding. */
    void endAllNotes (int sampleOffset) noexcept;

    /** Adds a note or MIDI event at a sample offset of the current slice. Events of other types are
        ignored. Returns false when the event was dropped for want of room. */
    bool add (const clapabi::clap_event_header& event, int sampleOffset) noexcept;

    juce::MidiBuffer& buffer() noexcept { return midi; }

    /** Bytes one short message takes in a juce::MidiBuffer: time, size, up to three data bytes. */
    static constexpr std::size_t bytesPerShortMessage = sizeof (std::int32_t) + sizeof (std::uint16_t) + 3;

private:
    bool addBytes (const std::uint8_t* data, int numBytes, int sampleOffset) noexcept;
    bool addNoteOn (const clapabi::clap_event_note& note, int sampleOffset) noexcept;
    bool addNoteOff (const clapabi::clap_event_note& note, int sampleOffset) noexcept;
    bool addShortMidi (const clapabi::clap_event_midi& event, int sampleOffset) noexcept;
    bool addSysex (const clapabi::clap_event_midi_sysex& event, int sampleOffset) noexcept;

    juce::MidiBuffer midi;
    std::size_t capacityBytes = 0;
    std::size_t usedBytes = 0;                      // at least what the buffer holds: JUCE may store an event shorter
    std::array<std::bitset<128>, 16> soundingNotes; // [channel][key]
};
} // namespace clapadapter
