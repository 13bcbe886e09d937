#include "OnScreenKeyboardQueue.h"

namespace
{
constexpr juce::uint8 noteOffStatus = 0x80;
constexpr juce::uint8 noteOnStatus = 0x90;
constexpr juce::uint8 controllerStatus = 0xb0;
constexpr juce::uint8 allSoundOff = 120;
constexpr juce::uint8 allNotesOff = 123;
constexpr float maxVelocity = 127.0f;

juce::uint8 toVelocity (float velocity)
{
    return static_cast<juce::uint8> (juce::jlimit (0, 127, juce::roundToInt (velocity * maxVelocity)));
}
} // namespace

bool OnScreenKeyboardQueue::Ring::push (NoteEvent event) noexcept
{
    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;
    events[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = event;
    return true;
}

bool OnScreenKeyboardQueue::Ring::pop (NoteEvent& event) noexcept
{
    const auto scope = fifo.read (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;
    event = events[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    return true;
}

OnScreenKeyboardQueue::OnScreenKeyboardQueue (juce::MidiKeyboardState& keyState)
    : keyboardState (keyState)
{
    keyboardState.addListener (this);
}

OnScreenKeyboardQueue::~OnScreenKeyboardQueue()
{
    keyboardState.removeListener (this);
}

void OnScreenKeyboardQueue::exchange (juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 3)
            continue;
        const auto kind = static_cast<juce::uint8> (metadata.data[0] & 0xf0);
        const bool isNote = kind == noteOnStatus || kind == noteOffStatus;
        const bool endsNotes = kind == controllerStatus && (metadata.data[1] == allNotesOff || metadata.data[1] == allSoundOff);
        if ((isNote || endsNotes) && ! fromHost.push ({ metadata.data[0], metadata.data[1], metadata.data[2] }))
            hostNotesDropped.store (true, std::memory_order_release);
    }

    NoteEvent event;
    while (fromUser.pop (event))
    {
        const juce::uint8 bytes[] = { event.status, event.note, event.velocity };
        midi.addEvent (bytes, 3, 0);
    }
}

void OnScreenKeyboardQueue::showHostNotes()
{
    const juce::ScopedValueSetter<bool> fromTheHost (showingHostNotes, true);
    const bool dropped = hostNotesDropped.exchange (false, std::memory_order_acq_rel);
    NoteEvent event;
    while (fromHost.pop (event))
    {
        const int channel = (event.status & 0x0f) + 1;
        const auto kind = static_cast<juce::uint8> (event.status & 0xf0);
        if (kind == controllerStatus)
            keyboardState.allNotesOff (channel);
        else if (kind == noteOnStatus && event.velocity > 0)
            keyboardState.noteOn (channel, event.note, static_cast<float> (event.velocity) / maxVelocity);
        else
            keyboardState.noteOff (channel, event.note, 0.0f);
    }
    if (dropped)
        releaseHostKeys();
}

size_t OnScreenKeyboardQueue::keyIndex (int channel, int note) noexcept
{
    return static_cast<size_t> (((channel - 1) & 0x0f) * numNotes + (note & 0x7f));
}

void OnScreenKeyboardQueue::releaseHostKeys()
{
    const juce::ScopedValueSetter<bool> fromTheHost (showingHostNotes, true);
    for (int channel = 1; channel <= numChannels; ++channel)
    {
        for (int note = 0; note < numNotes; ++note)
        {
            const auto key = keyIndex (channel, note);
            if (! litByHost.test (key))
                continue;
            litByHost.reset (key);
            if (! heldByUser.test (key))
                keyboardState.noteOff (channel, note, 0.0f);
        }
    }
}

void OnScreenKeyboardQueue::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    if (showingHostNotes)
    {
        litByHost.set (keyIndex (channel, note));
        return;
    }

    heldByUser.set (keyIndex (channel, note));
    fromUser.push ({ static_cast<juce::uint8> (noteOnStatus | ((channel - 1) & 0x0f)), static_cast<juce::uint8> (note), toVelocity (velocity) });
}

void OnScreenKeyboardQueue::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    if (showingHostNotes)
    {
        // The key is up, whoever had it down: a user's later release finds nothing to end.
        litByHost.reset (keyIndex (channel, note));
        heldByUser.reset (keyIndex (channel, note));
        return;
    }

    heldByUser.reset (keyIndex (channel, note));
    fromUser.push ({ static_cast<juce::uint8> (noteOffStatus | ((channel - 1) & 0x0f)), static_cast<juce::uint8> (note), toVelocity (velocity) });
}
