// Notes between the on-screen keyboard and the audio thread, in both directions.
#include "core/OnScreenKeyboardQueue.h"
#include "core/CantifloraProcessor.h"

#include <gtest/gtest.h>

namespace
{
std::vector<std::array<int, 4>> eventsOf (const juce::MidiBuffer& midi)
{
    std::vector<std::array<int, 4>> events;
    for (const auto metadata : midi)
        events.push_back ({ metadata.samplePosition, metadata.data[0], metadata.data[1], metadata.data[2] });
    return events;
}

TEST (OnScreenKeyboardQueue, MergesTheUsersNotesAtTheStartOfTheNextSlice)
{
    juce::MidiKeyboardState keys;
    OnScreenKeyboardQueue queue (keys);
    keys.noteOn (1, 60, 1.0f);
    keys.noteOn (3, 64, 0.5f);
    keys.noteOff (1, 60, 0.0f);

    juce::MidiBuffer midi;
    queue.exchange (midi);
    const std::vector<std::array<int, 4>> expected { { 0, 0x90, 60, 127 }, { 0, 0x92, 64, 64 }, { 0, 0x80, 60, 0 } };
    EXPECT_EQ (eventsOf (midi), expected);

    juce::MidiBuffer next;
    queue.exchange (next);
    EXPECT_TRUE (next.isEmpty());
}

TEST (OnScreenKeyboardQueue, ShowsTheHostsNotesWithoutPlayingThemAgain)
{
    juce::MidiKeyboardState keys;
    OnScreenKeyboardQueue queue (keys);

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (2, 48, static_cast<juce::uint8> (100)), 17);
    host.addEvent (juce::MidiMessage::noteOn (1, 52, static_cast<juce::uint8> (100)), 20);
    host.addEvent (juce::MidiMessage::noteOff (1, 52), 30);
    queue.exchange (host);
    EXPECT_FALSE (keys.isNoteOn (2, 48));

    queue.showHostNotes();
    EXPECT_TRUE (keys.isNoteOn (2, 48));
    EXPECT_FALSE (keys.isNoteOn (1, 52));

    juce::MidiBuffer next;
    queue.exchange (next);
    EXPECT_TRUE (next.isEmpty()) << "notes shown for the host must not come back as the user's";
}

TEST (OnScreenKeyboardQueue, TheHostsAllNotesOffAndAllSoundOffReleaseTheShownKeys)
{
    struct Case
    {
        int controller;
        int channel;
    };
    for (const auto& c : { Case { 123, 1 }, Case { 120, 1 }, Case { 123, 2 } })
    {
        SCOPED_TRACE (juce::String (c.controller) + " on channel " + juce::String (c.channel));
        juce::MidiKeyboardState keys;
        OnScreenKeyboardQueue queue (keys);
        juce::MidiBuffer host;
        for (const int note : { 60, 64, 67 })
            host.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (90)), 0);
        queue.exchange (host);
        queue.showHostNotes();
        ASSERT_TRUE (keys.isNoteOn (1, 64));

        juce::MidiBuffer ending;
        ending.addEvent (juce::MidiMessage::controllerEvent (c.channel, c.controller, 0), 5);
        queue.exchange (ending);
        queue.showHostNotes();
        // Only the channel the controller names lets go of its keys.
        EXPECT_EQ (keys.isNoteOn (1, 64), c.channel != 1);
    }
}

TEST (OnScreenKeyboardQueue, NotesDroppedWhileNobodyShowedThemLeaveNoKeyLit)
{
    juce::MidiKeyboardState keys;
    OnScreenKeyboardQueue queue (keys);
    // A host playing for long with no window open: the ring fills and the note-offs at the end
    // are lost.
    juce::MidiBuffer host;
    for (int i = 0; i < OnScreenKeyboardQueue::capacity + 8; ++i)
    {
        host.clear();
        host.addEvent (juce::MidiMessage::noteOn (1, 40 + i % 40, static_cast<juce::uint8> (90)), 0);
        if (i % 40 != 39)
            host.addEvent (juce::MidiMessage::noteOff (1, 40 + i % 40), 10);
        queue.exchange (host);
    }

    queue.showHostNotes();
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (keys.isNoteOn (1, note)) << note;

    // Then the host's notes show again as usual.
    juce::MidiBuffer next;
    next.addEvent (juce::MidiMessage::noteOn (1, 62, static_cast<juce::uint8> (90)), 0);
    queue.exchange (next);
    queue.showHostNotes();
    EXPECT_TRUE (keys.isNoteOn (1, 62));
}

TEST (OnScreenKeyboardQueue, NotesDroppedBetweenTwoLooksReleaseOnlyTheHostsKeys)
{
    juce::MidiKeyboardState keys;
    OnScreenKeyboardQueue queue (keys);
    // The user holds middle C with the mouse; its note-on reaches the sound.
    keys.noteOn (1, 60, 1.0f);
    juce::MidiBuffer first;
    queue.exchange (first);
    ASSERT_EQ (first.getNumEvents(), 1);

    // Between two looks of the window the host lights a key and then plays more notes than the
    // ring holds, so that the key's note-off is lost.
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 72, static_cast<juce::uint8> (90)), 0);
    for (int i = 0; i < OnScreenKeyboardQueue::capacity; ++i)
        host.addEvent (i % 2 == 0 ? juce::MidiMessage::noteOn (1, 40, static_cast<juce::uint8> (90)) : juce::MidiMessage::noteOff (1, 40), 1);
    host.addEvent (juce::MidiMessage::noteOff (1, 72), 2);
    queue.exchange (host);
    queue.showHostNotes();

    EXPECT_FALSE (keys.isNoteOn (1, 72)) << "the host's key whose note-off was lost";
    EXPECT_TRUE (keys.isNoteOn (1, 60)) << "the key the user holds";

    // The user lets go: the note ends.
    keys.noteOff (1, 60, 0.0f);
    juce::MidiBuffer last;
    queue.exchange (last);
    const std::vector<std::array<int, 4>> expected { { 0, 0x80, 60, 0 } };
    EXPECT_EQ (eventsOf (last), expected);
}

TEST (OnScreenKeyboardQueue, AFullQueueDropsNotesInsteadOfBlocking)
{
    juce::MidiKeyboardState keys;
    OnScreenKeyboardQueue queue (keys);
    for (int i = 0; i < 4 * OnScreenKeyboardQueue::capacity; ++i)
        keys.noteOn (1, i % 128, 1.0f);

    juce::MidiBuffer midi;
    queue.exchange (midi);
    EXPECT_GT (midi.getNumEvents(), 0);
    EXPECT_LT (midi.getNumEvents(), OnScreenKeyboardQueue::capacity);
}

TEST (OnScreenKeyboardQueue, TheProcessorPlaysNotesOfTheOnScreenKeyboard)
{
    juce::ScopedJuceInitialiser_GUI juce;
    CantifloraProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor.keyboardState.noteOn (1, 69, 1.0f);
    float peak = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        processor.processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 0, 256));
    }
    EXPECT_GT (peak, 0.001f);
}
} // namespace
