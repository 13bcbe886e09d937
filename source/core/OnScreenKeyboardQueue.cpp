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
        keyboardState.allNotesOff (0);
}

void OnScreenKeyboardQueue::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    if (! showingHostNotes)
        fromUser.push ({ static_cast<juce::uint8> (noteOnStatus | ((channel - 1) & 0x0f)), static_cast<juce::uint8> (note), toVelocity (velocity) });
}

void OnScreenKeyboardQueue::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    if (! showingHostNotes)
        fromUser.push ({ static_cast<juce::uint8> (noteOffStatus | ((channel - 1) & 0x0f)), static_cast<juce::uint8> (note), toVelocity (velocity) });
}
