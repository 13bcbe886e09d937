/*
 * Builds one slice's MIDI from host events within the storage that prepare reserved. add picks a
 * converter by event type; the converter filters the event, then passes raw bytes to addBytes,
 * which guards the byte budget. The record of sounding keys changes only after a message has gone
 * in, and wildcard note-offs read it. clear empties the slice but keeps that record, since notes
 * last across slices. Until prepare has run, the capacity is zero and nothing fits.
 */
#include "ClapMidiInput.h"

#include <cmath>

namespace clapadapter
{
namespace
{
constexpr int numChannels = 16;
constexpr int numKeys = 128;
constexpr std::uint8_t noteOffStatus = 0x80;
constexpr std::uint8_t noteOnStatus = 0x90;
constexpr std::uint8_t sysexStart = 0xf0;
constexpr std::uint8_t sysexEnd = 0xf7;
// juce::MidiBuffer stores an event's size in 16 bits.
constexpr std::uint32_t maxSysexBytes = 0xffff;
} // namespace

void ClapMidiInput::prepare (int maxShortMessages)
{
    // Room is counted in bytes: a short message is budgeted at 4 + 2 + 3 = 9, so 100 messages
    // reserve 900. A count below 1 still reserves one message.
    capacityBytes = static_cast<std::size_t> (juce::jmax (1, maxShortMessages)) * bytesPerShortMessage;
    clear();
    midi.ensureSize (capacityBytes);
    forgetNotes();
}

void ClapMidiInput::forgetNotes() noexcept
{
    for (auto& channel : soundingNotes)
        channel.reset();
}

void ClapMidiInput::endAllNotes (int sampleOffset) noexcept
{
    // Velocity stays 0 from the initialisation. The wildcards restrict the note-offs to keys in
    // the record, so silent keys take no room.
    clapabi::clap_event_note everyNote{};
    everyNote.header = { sizeof (everyNote), 0, clapabi::CLAP_CORE_EVENT_SPACE_ID, clapabi::CLAP_EVENT_NOTE_OFF, 0 };
    everyNote.note_id = -1;
    everyNote.port_index = -1;
    everyNote.channel = -1;
    everyNote.key = -1;
    addNoteOff (everyNote, sampleOffset);
}

bool ClapMidiInput::addBytes (const std::uint8_t* data, int numBytes, int sampleOffset) noexcept
{
    // A 20-byte system-exclusive message costs 26 bytes. The test precedes addEvent, which would
    // otherwise grow the storage and allocate.
    const auto needed = sizeof (std::int32_t) + sizeof (std::uint16_t) + static_cast<std::size_t> (numBytes);
    if (usedBytes + needed > capacityBytes)
        return false;

    midi.addEvent (data, numBytes, sampleOffset);
    usedBytes += needed;
    return true;
}

bool ClapMidiInput::add (const clapabi::clap_event_header& event, int sampleOffset) noexcept
{
    // True means only that nothing was dropped for want of room; ignored events return it too.
    if (event.space_id != clapabi::CLAP_CORE_EVENT_SPACE_ID)
        return true;

    switch (event.type)
    {
        case clapabi::CLAP_EVENT_NOTE_ON:
            // The declared size must cover the whole struct before the cast, or later reads could
            // run past the event.
            if (event.size >= sizeof (clapabi::clap_event_note))
                return addNoteOn (reinterpret_cast<const clapabi::clap_event_note&> (event), sampleOffset);
            return true;

        case clapabi::CLAP_EVENT_NOTE_OFF:
        case clapabi::CLAP_EVENT_NOTE_CHOKE:
            if (event.size >= sizeof (clapabi::clap_event_note))
                return addNoteOff (reinterpret_cast<const clapabi::clap_event_note&> (event), sampleOffset);
            return true;

        case clapabi::CLAP_EVENT_MIDI:
            if (event.size >= sizeof (clapabi::clap_event_midi))
                return addShortMidi (reinterpret_cast<const clapabi::clap_event_midi&> (event), sampleOffset);
            return true;

        case clapabi::CLAP_EVENT_MIDI_SYSEX:
            if (event.size >= sizeof (clapabi::clap_event_midi_sysex))
                return addSysex (reinterpret_cast<const clapabi::clap_event_midi_sysex&> (event), sampleOffset);
            return true;

        default:
            return true;
    }
}

bool ClapMidiInput::addNoteOn (const clapabi::clap_event_note& note, int sampleOffset) noexcept
{
    // A note-on names its key and channel; wildcards are only meaningful for endings.
    if (note.port_index > 0 || note.key < 0 || note.key >= numKeys || note.channel < 0 || note.channel >= numChannels)
        return true;

    // MIDI velocity 0 would mean note-off, so the softest note-on is 1.
    const double velocity = std::isfinite (note.velocity) ? note.velocity : 0.0;
    // Rounding comes before the limit: 0.5 gives 63.5 and so 64, while 0.001 gives 0.127, rounds
    // to 0 and is raised to 1.
    const auto velocity7 = static_cast<std::uint8_t> (juce::jlimit (1, 127, static_cast<int> (std::lround (velocity * 127.0))));
    const std::uint8_t message[] = { static_cast<std::uint8_t> (noteOnStatus | note.channel), static_cast<std::uint8_t> (note.key), velocity7 };

    if (! addBytes (message, 3, sampleOffset))
        return false;

    // Recorded only once the message is in the buffer, so a wildcard does not end a note-on that
    // was dropped.
    soundingNotes[static_cast<std::size_t> (note.channel)].set (static_cast<std::size_t> (note.key));
    return true;
}

bool ClapMidiInput::addNoteOff (const clapabi::clap_event_note& note, int sampleOffset) noexcept
{
    // Only the upper bounds are tested, because a negative key or channel is a wildcard here.
    if (note.port_index > 0 || note.key >= numKeys || note.channel >= numChannels)
        return true;

    const auto velocity = std::isfinite (note.velocity) ? note.velocity : 0.0;
    const auto velocity7 = static_cast<std::uint8_t> (juce::jlimit (0, 127, static_cast<int> (std::lround (velocity * 127.0))));

    // Key 60 with channel -1 visits channels 0 to 15 at key 60 alone; a fully named note takes one
    // pass.
    const int firstChannel = note.channel < 0 ? 0 : note.channel;
    const int lastChannel = note.channel < 0 ? numChannels - 1 : note.channel;
    const int firstKey = note.key < 0 ? 0 : note.key;
    const int lastKey = note.key < 0 ? numKeys - 1 : note.key;
    const bool isWildcard = note.channel < 0 || note.key < 0;

    for (int channel = firstChannel; channel <= lastChannel; ++channel)
    {
        auto& sounding = soundingNotes[static_cast<std::size_t> (channel)];

        for (int key = firstKey; key <= lastKey; ++key)
        {
            // A named note always gets its note-off (the host may know of a note we dropped);
            // a wildcard ends only the notes that sound.
            if (isWildcard && ! sounding.test (static_cast<std::size_t> (key)))
                continue;

            const std::uint8_t message[] = { static_cast<std::uint8_t> (noteOffStatus | channel), static_cast<std::uint8_t> (key), velocity7 };
            // Stopping midway keeps the record true: notes already ended have left it, and the
            // rest stay for a later wildcard.
            if (! addBytes (message, 3, sampleOffset))
                return false;

            sounding.reset (static_cast<std::size_t> (key));
        }
    }
    return true;
}

bool ClapMidiInput::addShortMidi (const clapabi::clap_event_midi& event, int sampleOffset) noexcept
{
    const std::uint8_t status = event.data[0];
    // Running status and system-exclusive bytes cannot stand alone in one event.
    if (event.port_index > 0 || status < 0x80 || status == sysexStart || status == sysexEnd)
        return true;

    // The status byte fixes the length: 0x90 takes three bytes but 0xC0 two, so its unused third
    // byte is neither checked nor copied.
    const int length = juce::MidiMessage::getMessageLengthFromFirstByte (status);
    for (int i = 1; i < length; ++i)
        if (event.data[i] >= 0x80)
            return true;

    if (! addBytes (event.data, length, sampleOffset))
        return false;

    // Keep the record of sounding notes in step with MIDI-dialect notes too.
    const int channel = status & 0x0f;
    // Status 0x93 splits into kind 0x90 and channel 3. A note-on with velocity 0 clears the key
    // like a note-off; other kinds leave the record alone.
    const int kind = status & 0xf0;
    if (kind == noteOnStatus && event.data[2] > 0)
        soundingNotes[static_cast<std::size_t> (channel)].set (event.data[1]);
    else if (kind == noteOffStatus || kind == noteOnStatus)
        soundingNotes[static_cast<std::size_t> (channel)].reset (event.data[1]);
    return true;
}

bool ClapMidiInput::addSysex (const clapabi::clap_event_midi_sysex& event, int sampleOffset) noexcept
{
    // Two bytes are the least that can hold both a start and an end byte, and this bound also
    // keeps size - 1 from wrapping.
    if (event.port_index > 0 || event.buffer == nullptr || event.size < 2 || event.size > maxSysexBytes)
        return true;

    // Only a complete message from F0 to F7 is passed on.
    if (event.buffer[0] != sysexStart || event.buffer[event.size - 1] != sysexEnd)
        return true;

    return addBytes (event.buffer, static_cast<int> (event.size), sampleOffset);
}
} // namespace clapadapter
