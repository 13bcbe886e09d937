// Notes between the on-screen keyboard and the audio thread, in both directions.
#include "core/OnScreenKeyboardQueue.h"
#include "TestSupport.h"
#include "core/CantifloraProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>

namespace
{
/** The slices most cases merge into: 256 samples at 48 kHz. */
constexpr double rateHz = 48000.0;
constexpr int sliceSamples = 256;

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

    // A second of audio with both keys down.
    juce::MidiBuffer midi;
    queue.exchange (midi, static_cast<int> (rateHz), rateHz);
    const std::vector<std::array<int, 4>> expected { { 0, 0x90, 60, 127 }, { 0, 0x92, 64, 64 } };
    EXPECT_EQ (eventsOf (midi), expected);

    keys.noteOff (1, 60, 0.0f);
    juce::MidiBuffer release;
    queue.exchange (release, sliceSamples, rateHz);
    const std::vector<std::array<int, 4>> expectedRelease { { 0, 0x80, 60, 0 } };
    EXPECT_EQ (eventsOf (release), expectedRelease);

    juce::MidiBuffer next;
    queue.exchange (next, sliceSamples, rateHz);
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
    queue.exchange (host, sliceSamples, rateHz);
    EXPECT_FALSE (keys.isNoteOn (2, 48));

    queue.showHostNotes();
    EXPECT_TRUE (keys.isNoteOn (2, 48));
    EXPECT_FALSE (keys.isNoteOn (1, 52));

    juce::MidiBuffer next;
    queue.exchange (next, sliceSamples, rateHz);
    EXPECT_TRUE (next.isEmpty()) << "notes shown for the host must not come back as the user's";
}

TEST (OnScreenKeyboardQueue, TheHostsAllNotesOffAndAllSoundOffOnAnyChannelPutOutEveryKey)
{
    struct Case
    {
        int controller;
        int channel;
    };
    for (const auto& c : { Case { 123, 1 }, Case { 120, 1 }, Case { 123, 2 }, Case { 120, 16 } })
    {
        SCOPED_TRACE (juce::String (c.controller) + " on channel " + juce::String (c.channel));
        juce::MidiKeyboardState keys;
        OnScreenKeyboardQueue queue (keys);
        // The user holds a key, and the host a chord on channel 1 and a note on channel 3.
        keys.noteOn (1, 50, 1.0f);
        juce::MidiBuffer host;
        for (const int note : { 60, 64, 67 })
            host.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (90)), 0);
        host.addEvent (juce::MidiMessage::noteOn (3, 72, static_cast<juce::uint8> (90)), 0);
        queue.exchange (host, sliceSamples, rateHz);
        queue.showHostNotes();
        ASSERT_TRUE (keys.isNoteOn (1, 64));
        ASSERT_TRUE (keys.isNoteOn (1, 50));

        // The organ lets go of every key, whichever channel the controller names.
        juce::MidiBuffer ending;
        ending.addEvent (juce::MidiMessage::controllerEvent (c.channel, c.controller, 0), 5);
        queue.exchange (ending, sliceSamples, rateHz);
        queue.showHostNotes();
        for (const auto& [channel, note] : { std::pair { 1, 50 }, std::pair { 1, 60 }, std::pair { 1, 64 }, std::pair { 1, 67 }, std::pair { 3, 72 } })
            EXPECT_FALSE (keys.isNoteOn (channel, note)) << channel << " " << note;

        // Nothing of the user's is left to end: the key's release does not reach the organ.
        keys.noteOff (1, 50, 0.0f);
        juce::MidiBuffer after;
        queue.exchange (after, sliceSamples, rateHz);
        EXPECT_TRUE (after.isEmpty());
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
        queue.exchange (host, sliceSamples, rateHz);
    }

    queue.showHostNotes();
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (keys.isNoteOn (1, note)) << note;

    // Then the host's notes show again as usual.
    juce::MidiBuffer next;
    next.addEvent (juce::MidiMessage::noteOn (1, 62, static_cast<juce::uint8> (90)), 0);
    queue.exchange (next, sliceSamples, rateHz);
    queue.showHostNotes();
    EXPECT_TRUE (keys.isNoteOn (1, 62));
}

TEST (OnScreenKeyboardQueue, NotesDroppedBetweenTwoLooksReleaseOnlyTheHostsKeys)
{
    juce::MidiKeyboardState keys;
    OnScreenKeyboardQueue queue (keys);
    // The user holds middle C with the mouse for a second; its note-on reaches the sound.
    keys.noteOn (1, 60, 1.0f);
    juce::MidiBuffer first;
    queue.exchange (first, static_cast<int> (rateHz), rateHz);
    ASSERT_EQ (first.getNumEvents(), 1);

    // Between two looks of the window the host lights a key and then plays more notes than the
    // ring holds, so that the key's note-off is lost.
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 72, static_cast<juce::uint8> (90)), 0);
    for (int i = 0; i < OnScreenKeyboardQueue::capacity; ++i)
        host.addEvent (i % 2 == 0 ? juce::MidiMessage::noteOn (1, 40, static_cast<juce::uint8> (90)) : juce::MidiMessage::noteOff (1, 40), 1);
    host.addEvent (juce::MidiMessage::noteOff (1, 72), 2);
    queue.exchange (host, sliceSamples, rateHz);
    queue.showHostNotes();

    EXPECT_FALSE (keys.isNoteOn (1, 72)) << "the host's key whose note-off was lost";
    EXPECT_TRUE (keys.isNoteOn (1, 60)) << "the key the user holds";

    // The user lets go: the note ends.
    keys.noteOff (1, 60, 0.0f);
    juce::MidiBuffer last;
    queue.exchange (last, sliceSamples, rateHz);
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
    queue.exchange (midi, sliceSamples, rateHz);
    EXPECT_GT (midi.getNumEvents(), 0);
    EXPECT_LT (midi.getNumEvents(), OnScreenKeyboardQueue::capacity);
}

/** A user's note as the organ gets it: the sample it falls on, counted from the first slice's
    start, the slice it comes in, its status and key. */
struct TimedNote
{
    std::int64_t sample;
    int slice;
    int status;
    int note;

    bool operator== (const TimedNote& other) const { return sample == other.sample && slice == other.slice && status == other.status && note == other.note; }
};

std::ostream& operator<< (std::ostream& out, const TimedNote& n)
{
    return out << "{ " << n.sample << ", slice " << n.slice << ", 0x" << std::hex << n.status << std::dec << ", " << n.note << " }";
}

/** Merges slices of equal length one after the other, as the render does, and keeps the notes
    they carry. */
class SliceRun
{
public:
    SliceRun (OnScreenKeyboardQueue& queueToRun, double sampleRate, int numSamples)
        : queue (queueToRun)
        , rate (sampleRate)
        , length (numSamples)
    {
    }

    /** Merges the next slice, holding the host's events of host; the notes it carries. */
    std::vector<TimedNote> next (const juce::MidiBuffer& host = {})
    {
        juce::MidiBuffer midi (host);
        queue.exchange (midi, length, rate);
        std::vector<TimedNote> taken;
        for (const auto metadata : midi)
        {
            const int kind = metadata.data[0] & 0xf0;
            if (kind == 0x80 || kind == 0x90)
                taken.push_back ({ start + metadata.samplePosition, slice, metadata.data[0], metadata.data[1] });
        }
        notes.insert (notes.end(), taken.begin(), taken.end());
        start += length;
        ++slice;
        return taken;
    }

    /** Merges numSlices slices. */
    void run (int numSlices)
    {
        for (int i = 0; i < numSlices; ++i)
            next();
    }

    int releasesOf (int note) const
    {
        return static_cast<int> (std::count_if (notes.begin(), notes.end(), [note] (const TimedNote& n) { return n.status == 0x80 && n.note == note; }));
    }

    std::vector<TimedNote> notes;

private:
    OnScreenKeyboardQueue& queue;
    double rate;
    int length;
    std::int64_t start = 0;
    int slice = 0;
};

TEST (OnScreenKeyboardQueue, AUsersReleaseComesAfterTheShortestNoteAndNeverInTheSliceOfItsPress)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        int sliceLength;
        /** Slices merged between the press and the release; 0 for a tap, both waiting for the
            same slice. */
        int slicesHeld;
        /** Where the release falls, in samples from the press. */
        std::int64_t releaseAt;
    };
    const Case cases[] = {
        // Taps: the release waits for the shortest note of 40 ms...
        { "tap, 16-sample slices at 44.1 kHz", 44100.0, 16, 0, 1764 },
        { "tap, 256-sample slices at 48 kHz", 48000.0, 256, 0, 1920 },
        { "tap, 256-sample slices at 96 kHz", 96000.0, 256, 0, 3840 },
        { "tap, single samples at 22.05 kHz", 22050.0, 1, 0, 882 },
        { "tap, 999-sample slices at 192 kHz", 192000.0, 999, 0, 7680 },
        // ... and for the next slice when the press's slice is longer.
        { "tap, 4096-sample slices at 48 kHz", 48000.0, 4096, 0, 4096 },
        { "tap, 4096-sample slices at 8 kHz", 8000.0, 4096, 0, 4096 },
        // A key let go before the shortest note is over sounds to its end.
        { "short press, 256-sample slices at 48 kHz", 48000.0, 256, 3, 1920 },
        // A key held longer is let go at the start of the next slice, no later.
        { "held key, 256-sample slices at 48 kHz", 48000.0, 256, 20, 5120 },
        { "held key, 4096-sample slices at 44.1 kHz", 44100.0, 4096, 1, 4096 },
        { "held key, 16-sample slices at 44.1 kHz", 44100.0, 16, 200, 3200 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MidiKeyboardState keys;
        OnScreenKeyboardQueue queue (keys);
        SliceRun run (queue, c.sampleRate, c.sliceLength);
        keys.noteOn (1, 60, 1.0f);
        for (int slice = 0; slice < 100000 && run.releasesOf (60) == 0; ++slice)
        {
            if (slice == c.slicesHeld)
                keys.noteOff (1, 60, 0.0f);
            run.next();
        }
        const auto releaseSlice = static_cast<int> (c.releaseAt / c.sliceLength);
        const std::vector<TimedNote> expected { { 0, 0, 0x90, 60 }, { c.releaseAt, releaseSlice, 0x80, 60 } };
        EXPECT_EQ (run.notes, expected);
        EXPECT_GT (releaseSlice, 0);
    }
}

TEST (OnScreenKeyboardQueue, AKeyTappedAgainWhileItsReleaseWaitsIsReleasedFirstAndSoundsAnew)
{
    struct Case
    {
        const char* name;
        /** Taps made before the first and before the second slice. */
        int tapsBeforeFirst;
        int tapsBeforeSecond;
        std::vector<TimedNote> expected;
    };
    const Case cases[] = {
        { "a second tap a slice later",
          1,
          1,
          { { 0, 0, 0x90, 60 }, { 256, 1, 0x80, 60 }, { 256, 1, 0x90, 60 }, { 256 + 1920, 8, 0x80, 60 } } },
        { "two taps before one slice",
          2,
          0,
          { { 0, 0, 0x90, 60 }, { 0, 0, 0x80, 60 }, { 0, 0, 0x90, 60 }, { 1920, 7, 0x80, 60 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MidiKeyboardState keys;
        OnScreenKeyboardQueue queue (keys);
        SliceRun run (queue, rateHz, sliceSamples);
        const auto tap = [&keys] (int count) {
            for (int i = 0; i < count; ++i)
            {
                keys.noteOn (1, 60, 1.0f);
                keys.noteOff (1, 60, 0.0f);
            }
        };
        tap (c.tapsBeforeFirst);
        run.next();
        tap (c.tapsBeforeSecond);
        run.run (40);
        EXPECT_EQ (run.notes, c.expected);
    }
}

TEST (OnScreenKeyboardQueue, WhatEndsTheTappedKeysNoteDropsItsHeldBackRelease)
{
    struct Case
    {
        const char* name;
        juce::MidiMessage host;
        int releases;
    };
    const Case cases[] = {
        { "all-notes-off on the tap's channel", juce::MidiMessage::controllerEvent (1, 123, 0), 0 },
        { "all-sound-off on the tap's channel", juce::MidiMessage::controllerEvent (1, 120, 0), 0 },
        { "all-notes-off on another channel", juce::MidiMessage::controllerEvent (2, 123, 0), 0 },
        { "all-sound-off on another channel", juce::MidiMessage::controllerEvent (16, 120, 0), 0 },
        { "the host's note-on of the note", juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (90)), 0 },
        { "the host's note-on of the note on another channel", juce::MidiMessage::noteOn (9, 60, static_cast<juce::uint8> (90)), 0 },
        { "the host's note-off of the note on another channel", juce::MidiMessage::noteOff (2, 60), 0 },
        { "the host's note-on of another note", juce::MidiMessage::noteOn (1, 61, static_cast<juce::uint8> (90)), 1 },
        { "another controller", juce::MidiMessage::controllerEvent (1, 64, 127), 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MidiKeyboardState keys;
        OnScreenKeyboardQueue queue (keys);
        SliceRun run (queue, rateHz, sliceSamples);
        keys.noteOn (1, 60, 1.0f);
        keys.noteOff (1, 60, 0.0f);
        run.next();

        // The host's event ends the note or takes its key over; a release arriving later would
        // end what the host plays.
        juce::MidiBuffer host;
        host.addEvent (c.host, 5);
        run.next (host);
        run.run (40);
        EXPECT_EQ (run.releasesOf (60), c.releases);
    }
}

TEST (OnScreenKeyboardQueue, AKeyThatTheHostsNoteTookOverIsNotEndedByTheUsersRelease)
{
    // The user presses a key, the host plays the same note before the user lets go of it.
    juce::MidiKeyboardState keys;
    OnScreenKeyboardQueue queue (keys);
    SliceRun run (queue, rateHz, sliceSamples);
    keys.noteOn (1, 60, 1.0f);
    run.next();
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (2, 60, static_cast<juce::uint8> (90)), 0);
    run.next (host);
    keys.noteOff (1, 60, 0.0f);
    run.run (40);
    EXPECT_EQ (run.releasesOf (60), 0);
    queue.showHostNotes();
    EXPECT_TRUE (keys.isNoteOn (2, 60)) << "the host's note";

    // The host's note-off ends the note; then the user's key plays as before.
    juce::MidiBuffer hostOff;
    hostOff.addEvent (juce::MidiMessage::noteOff (2, 60), 0);
    run.next (hostOff);
    queue.showHostNotes();
    EXPECT_FALSE (keys.isNoteOn (2, 60));
    run.notes.clear();
    keys.noteOn (1, 60, 1.0f);
    run.run (40);
    keys.noteOff (1, 60, 0.0f);
    run.run (2);
    EXPECT_EQ (run.notes.size(), 2u);
    EXPECT_EQ (run.releasesOf (60), 1);
}

TEST (OnScreenKeyboardQueue, TheKeysFollowWhatEndsTheUsersNotesAndAKeyPressedAgainSinceStaysLit)
{
    struct Case
    {
        const char* name;
        /** Ends the user's key 60 of channel 1 in the organ. */
        std::function<void (OnScreenKeyboardQueue&, SliceRun&)> end;
        /** Whether it ends key 62 too, so that the first release of 62 finds nothing to end. */
        bool endsEveryKey;
    };
    const auto hostEvent = [] (juce::MidiMessage message) {
        return [message] (OnScreenKeyboardQueue&, SliceRun& run) {
            juce::MidiBuffer host;
            host.addEvent (message, 0);
            run.next (host);
        };
    };
    const Case cases[] = {
        { "the voice silenced", [] (OnScreenKeyboardQueue& queue, SliceRun&) { queue.voiceSilenced(); }, true },
        { "the organ prepared", [] (OnScreenKeyboardQueue& queue, SliceRun&) { queue.keysReleased(); }, true },
        { "all-notes-off on another channel", hostEvent (juce::MidiMessage::controllerEvent (5, 123, 0)), true },
        { "the host's note-off of the note on another channel", hostEvent (juce::MidiMessage::noteOff (2, 60)), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MidiKeyboardState keys;
        OnScreenKeyboardQueue queue (keys);
        SliceRun run (queue, rateHz, sliceSamples);
        keys.noteOn (1, 60, 1.0f);
        keys.noteOn (1, 62, 1.0f);
        run.run (40);

        // Key 60 ends in the organ; before the window looks, the user lets go of key 62 and
        // presses it again.
        c.end (queue, run);
        keys.noteOff (1, 62, 0.0f);
        keys.noteOn (1, 62, 1.0f);
        queue.showHostNotes();
        EXPECT_FALSE (keys.isNoteOn (1, 60)) << "a key the organ let go of";
        EXPECT_TRUE (keys.isNoteOn (1, 62)) << "a key pressed again after the end";

        // The second press sounds, and its release ends it.
        run.notes.clear();
        run.run (40);
        keys.noteOff (1, 62, 0.0f);
        run.run (2);
        EXPECT_EQ (run.releasesOf (62), c.endsEveryKey ? 1 : 2);
        EXPECT_EQ (run.releasesOf (60), 0);
        EXPECT_FALSE (keys.isNoteOn (1, 62));
    }
}

TEST (OnScreenKeyboardQueue, AfterTheVoiceWasSilencedNoHeldBackReleaseComesAndWaitingTapsDoNotSound)
{
    juce::MidiKeyboardState keys;
    OnScreenKeyboardQueue queue (keys);
    SliceRun run (queue, rateHz, sliceSamples);

    // A tap whose release waits when the organ lets go of every key.
    keys.noteOn (1, 60, 1.0f);
    keys.noteOff (1, 60, 0.0f);
    run.next();
    queue.voiceSilenced();
    run.run (40);
    EXPECT_EQ (run.releasesOf (60), 0);

    // A tap made while the organ did not play, and a key still held: the tap's press and release
    // reach the organ together, the held key's press alone.
    run.notes.clear();
    queue.voiceSilenced();
    keys.noteOn (1, 62, 1.0f);
    keys.noteOff (1, 62, 0.0f);
    keys.noteOn (1, 64, 1.0f);
    const auto caughtUp = run.next();
    const std::vector<TimedNote> expected { { 41 * 256, 41, 0x90, 62 }, { 41 * 256, 41, 0x80, 62 }, { 41 * 256, 41, 0x90, 64 } };
    EXPECT_EQ (caughtUp, expected);

    // Then taps sound again.
    keys.noteOn (1, 62, 1.0f);
    keys.noteOff (1, 62, 0.0f);
    EXPECT_EQ (run.next().size(), 1u);
    run.run (40);
    EXPECT_EQ (run.releasesOf (62), 2);
}

TEST (OnScreenKeyboardQueue, AFullRingLosesNoReleaseAndEveryTapFromItEndsAfterItsSlice)
{
    juce::MidiKeyboardState keys;
    OnScreenKeyboardQueue queue (keys);
    SliceRun run (queue, rateHz, sliceSamples);
    // A key held while far more taps than the ring holds, over twenty other keys, wait for the
    // first slice; then the held key is let go too.
    keys.noteOn (1, 30, 1.0f);
    for (int i = 0; i < 2 * OnScreenKeyboardQueue::capacity; ++i)
    {
        keys.noteOn (1, 40 + i % 20, 1.0f);
        keys.noteOff (1, 40 + i % 20, 0.0f);
    }
    keys.noteOff (1, 30, 0.0f);
    run.run (40);

    std::vector<int> notes { 30 };
    for (int note = 40; note < 60; ++note)
        notes.push_back (note);
    for (const int note : notes)
    {
        SCOPED_TRACE (note);
        std::vector<TimedNote> ofKey;
        std::copy_if (run.notes.begin(), run.notes.end(), std::back_inserter (ofKey), [note] (const TimedNote& n) { return n.note == note; });
        ASSERT_GE (ofKey.size(), 2u);
        // Presses and releases alternate, starting with a press and ending with a release.
        for (size_t i = 0; i < ofKey.size(); ++i)
            EXPECT_EQ (ofKey[i].status, i % 2 == 0 ? 0x90 : 0x80) << i;
        EXPECT_EQ (ofKey.size() % 2, 0u);
        // The last release comes after the slice of the last press.
        EXPECT_GT (ofKey.back().slice, ofKey[ofKey.size() - 2].slice);
    }
}

TEST (OnScreenKeyboardQueue, HoldingReleasesBackAllocatesNothing)
{
    juce::MidiKeyboardState keys;
    OnScreenKeyboardQueue queue (keys);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    for (int note = 40; note < 72; ++note)
    {
        keys.noteOn (1, note, 1.0f);
        keys.noteOff (1, note, 0.0f);
    }
    keys.noteOn (2, 60, 1.0f);

    int releases = 0;
    testsupport::ScopedAllocationCounter allocations;
    for (int slice = 0; slice < 40; ++slice)
    {
        midi.clear();
        if (slice == 10)
            midi.addEvent (juce::MidiMessage::controllerEvent (2, 123, 0), 0);
        queue.exchange (midi, sliceSamples, rateHz);
        for (const auto metadata : midi)
            releases += (metadata.data[0] & 0xf0) == 0x80 ? 1 : 0;
    }
    EXPECT_EQ (allocations.count(), 0);
    EXPECT_EQ (releases, 32);
}

TEST (OnScreenKeyboardQueue, TheProcessorsAllNotesOffRequestDropsAHeldBackRelease)
{
    testsupport::ProcessorFixture fixture;
    CantifloraProcessor& processor = *fixture.processor;
    processor.prepareToPlay (rateHz, sliceSamples);
    juce::AudioBuffer<float> buffer (2, sliceSamples);
    juce::MidiBuffer none;
    const auto keysDown = [&processor] { return processor.toneGenerator.getCore().getKeysDown(); };

    processor.keyboardState.noteOn (1, 69, 1.0f);
    processor.keyboardState.noteOff (1, 69, 0.0f);
    processor.processBlock (buffer, none);
    ASSERT_EQ (keysDown(), 1);

    // The key-range option changes: every note ends, and the host plays the tapped key.
    processor.allNotesOffRequested = true;
    processor.processBlock (buffer, none);
    EXPECT_EQ (keysDown(), 0);
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
    processor.processBlock (buffer, host);
    for (int block = 0; block < 40; ++block)
        processor.processBlock (buffer, none);
    EXPECT_EQ (keysDown(), 1) << "the tap's release ended the host's note";
}

TEST (OnScreenKeyboardQueue, ATapWhileTheOrganIsSwitchedOffDoesNotSoundWhenItReturns)
{
    testsupport::ProcessorFixture fixture;
    CantifloraProcessor& processor = *fixture.processor;
    testsupport::parameterNamed (processor, "Key Click").setValue (0.0f);
    processor.prepareToPlay (rateHz, sliceSamples);
    juce::AudioBuffer<float> buffer (2, sliceSamples);
    juce::MidiBuffer none;
    auto& onSwitch = testsupport::parameterNamed (processor, "Bypass");

    onSwitch.setValue (0.0f);
    processor.processBlock (buffer, none);
    processor.keyboardState.noteOn (1, 69, 1.0f);
    processor.keyboardState.noteOff (1, 69, 0.0f);
    for (int block = 0; block < 4; ++block)
        processor.processBlock (buffer, none);

    onSwitch.setValue (1.0f);
    float peak = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        processor.processBlock (buffer, none);
        peak = std::max (peak, buffer.getMagnitude (0, 0, sliceSamples));
        EXPECT_EQ (processor.toneGenerator.getCore().getKeysDown(), 0) << block;
    }
    EXPECT_LT (peak, 1.0e-4f);
}

TEST (OnScreenKeyboardQueue, TheProcessorPlaysNotesOfTheOnScreenKeyboard)
{
    testsupport::ProcessorFixture fixture;
    CantifloraProcessor& processor = *fixture.processor;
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
/** A processor playing a plain organ voice without clicks or drift, rendered block by block. */
struct PlainOrgan
{
    /** Prepares the processor for the rate and block size. */
    void prepare (double sampleRate, int samplesPerBlock)
    {
        testsupport::parameterNamed (processor, "Key Click").setValue (0.0f);
        testsupport::parameterNamed (processor, "Oscillators Drift Amount").setValue (0.0f);
        buffer.setSize (2, samplesPerBlock);
        processor.prepareToPlay (sampleRate, samplesPerBlock);
    }

    /** Renders one block with the host's events at its start; its peak. */
    float renderBlock (std::initializer_list<juce::MidiMessage> host = {})
    {
        juce::MidiBuffer midi;
        for (const auto& message : host)
            midi.addEvent (message, 0);
        processor.processBlock (buffer, midi);
        return std::max (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
    }

    /** Renders blocks until the organ has no key down and has fallen silent, within a generous
        bound; true when it did. */
    bool renderUntilSilent()
    {
        for (int block = 0; block < 100000; ++block)
            if (renderBlock() < silence && keysDown() == 0)
                return true;
        return false;
    }

    int keysDown() const { return processor.toneGenerator.getCore().getKeysDown(); }

    static constexpr float silence = 1.0e-4f;
    testsupport::ProcessorFixture fixture;
    CantifloraProcessor& processor = *fixture.processor;
    juce::AudioBuffer<float> buffer { 2, sliceSamples };
};

/** The plain organ at 48 kHz in blocks of 256 samples. */
class KeyboardOnTheProcessor : public testing::Test, protected PlainOrgan
{
protected:
    void SetUp() override
    {
        prepare (rateHz, sliceSamples);
        // The first block takes what waited for the prepare step.
        renderBlock();
    }
};

/** A case's name as a test's: its words run together. */
std::string testName (const char* name)
{
    std::string result;
    bool isWordStart = true;
    for (const char* c = name; *c != 0; ++c)
    {
        const auto character = static_cast<unsigned char> (*c);
        if (character == '\'')
            continue;
        if (std::isalnum (character) == 0)
        {
            isWordStart = true;
            continue;
        }
        result += isWordStart ? static_cast<char> (std::toupper (character)) : *c;
        isWordStart = false;
    }
    return result;
}

/** What comes between a tap of A4 and the host's note-on of A4, within the tap's 40 ms. */
struct BeforeTheHostsNote
{
    const char* name;
    /** The host's note-on: its channel, and the block it comes in (0: the tap's). */
    int channel;
    int block;
    /** Something in the block before the note-on, or nothing. */
    std::function<void (CantifloraProcessor&, juce::MidiBuffer&)> between;
};

std::ostream& operator<< (std::ostream& out, const BeforeTheHostsNote& c)
{
    return out << c.name;
}

class HostNoteAfterATap : public KeyboardOnTheProcessor, public testing::WithParamInterface<BeforeTheHostsNote>
{
};

TEST_P (HostNoteAfterATap, SoundsOnWhileTheHostHoldsIt)
{
    const auto& c = GetParam();
    processor.keyboardState.noteOn (1, 69, 1.0f);
    processor.keyboardState.noteOff (1, 69, 0.0f);
    for (int block = 0; block <= c.block; ++block)
    {
        juce::MidiBuffer midi;
        if (c.between && block == c.block - 1)
            c.between (processor, midi);
        // The host plays A4 and holds it for 200 ms, well past the tap's 40 ms; in the tap's own
        // block it comes after the tap's press.
        if (block == c.block)
            midi.addEvent (juce::MidiMessage::noteOn (c.channel, 69, static_cast<juce::uint8> (100)), block == 0 ? sliceSamples / 2 : 0);
        processor.processBlock (buffer, midi);
        if (block == 0)
        {
            ASSERT_EQ (keysDown(), 1) << "the tap does not sound";
        }
    }
    float quietest = 1.0f;
    for (int block = 0; block < 40; ++block)
    {
        const float peak = renderBlock();
        if (block >= 8)
            quietest = std::min (quietest, peak);
        ASSERT_EQ (keysDown(), 1) << "the host's note ended " << block << " blocks after its note-on";
    }
    EXPECT_GT (quietest, 0.01f) << "the host's held note fell silent";

    renderBlock ({ juce::MidiMessage::noteOff (c.channel, 69) });
    EXPECT_TRUE (renderUntilSilent()) << "the host's note sounds on after its note-off";
}

INSTANTIATE_TEST_SUITE_P (
    OnScreenKeyboard,
    HostNoteAfterATap,
    testing::Values (BeforeTheHostsNote { "note-on on the tap's channel", 1, 2, {} },
                     BeforeTheHostsNote { "note-on on another channel", 2, 1, {} },
                     BeforeTheHostsNote { "note-on on channel 16 in the tap's block", 16, 0, {} },
                     BeforeTheHostsNote { "note-off of the tap's note on another channel", 1, 4, [] (CantifloraProcessor&, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::noteOff (3, 69), 0); } },
                     BeforeTheHostsNote { "all-notes-off on another channel", 1, 3, [] (CantifloraProcessor&, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::controllerEvent (2, 123, 0), 0); } },
                     BeforeTheHostsNote { "all-sound-off on another channel", 1, 3, [] (CantifloraProcessor&, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::controllerEvent (7, 120, 0), 0); } },
                     BeforeTheHostsNote { "the host prepares the processor again", 1, 3, [] (CantifloraProcessor& processor, juce::MidiBuffer&) { processor.prepareToPlay (rateHz, sliceSamples); } }),
    [] (const testing::TestParamInfo<BeforeTheHostsNote>& testCase) { return testName (testCase.param.name); });

TEST_F (KeyboardOnTheProcessor, KeysHeldThroughANewOversamplingSoundOnAndEndOnTheirReleases)
{
    // The user holds C4 and the host holds E4 on channel 2 when "Oversampling" changes, which the
    // audio callback takes up by preparing the processor again: both sound on, and show.
    processor.keyboardState.noteOn (1, 60, 1.0f);
    renderBlock ({ juce::MidiMessage::noteOn (2, 64, static_cast<juce::uint8> (100)) });
    for (int block = 0; block < 10; ++block)
        renderBlock();
    ASSERT_EQ (keysDown(), 2);

    testsupport::parameterNamed (processor, "Oversampling").setValueNotifyingHost (0.5f);
    float peak = 0.0f;
    for (int block = 0; block < 40; ++block)
        peak = renderBlock();
    ASSERT_EQ (processor.oversamplingFactor, 4);
    EXPECT_EQ (keysDown(), 2);
    EXPECT_GT (peak, 0.01f);
    processor.keyboardQueue.showHostNotes();
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 60));
    EXPECT_TRUE (processor.keyboardState.isNoteOn (2, 64));

    // Their releases end them.
    processor.keyboardState.noteOff (1, 60, 0.0f);
    renderBlock ({ juce::MidiMessage::noteOff (2, 64) });
    EXPECT_TRUE (renderUntilSilent());
    processor.keyboardQueue.showHostNotes();
    EXPECT_FALSE (processor.keyboardState.isNoteOn (1, 60));
    EXPECT_FALSE (processor.keyboardState.isNoteOn (2, 64));
}

/** A way to load a state into the processor: the host's restore, a preset file, pasted text. */
struct StateLoad
{
    const char* name;
    std::function<void (CantifloraProcessor&, const juce::File& folder)> load;
};

std::ostream& operator<< (std::ostream& out, const StateLoad& c)
{
    return out << c.name;
}

class KeysAfterAStateLoad : public KeyboardOnTheProcessor, public testing::WithParamInterface<StateLoad>
{
protected:
    /** The keys lit on the key state, every channel. */
    int keysLit() const
    {
        int lit = 0;
        for (int channel = 1; channel <= 16; ++channel)
            for (int note = 0; note < 128; ++note)
                lit += processor.keyboardState.isNoteOn (channel, note) ? 1 : 0;
        return lit;
    }
};

TEST_P (KeysAfterAStateLoad, ShowWhatSounds)
{
    // The user holds C4 on the on-screen keyboard and the host holds E4 on channel 2.
    processor.keyboardState.noteOn (1, 60, 1.0f);
    renderBlock ({ juce::MidiMessage::noteOn (2, 64, static_cast<juce::uint8> (100)) });
    for (int block = 0; block < 10; ++block)
        renderBlock();
    processor.keyboardQueue.showHostNotes();
    ASSERT_EQ (keysLit(), 2);
    ASSERT_EQ (keysDown(), 2);

    GetParam().load (processor, fixture.data.root());
    float peak = 0.0f;
    for (int block = 0; block < 40; ++block)
        peak = renderBlock();
    processor.keyboardQueue.showHostNotes();
    // What the keys show is what the organ plays: the keys the load let go of are out.
    EXPECT_EQ (keysLit(), keysDown());
    EXPECT_EQ (peak < silence, keysDown() == 0);

    // The user lets go of C4 and plays it again: it sounds and shows, and its release ends it.
    processor.keyboardState.noteOff (1, 60, 0.0f);
    renderBlock ({ juce::MidiMessage::noteOff (2, 64) });
    EXPECT_TRUE (renderUntilSilent());
    processor.keyboardQueue.showHostNotes();
    EXPECT_EQ (keysLit(), 0);
    processor.keyboardState.noteOn (1, 60, 1.0f);
    for (int block = 0; block < 10; ++block)
        peak = renderBlock();
    EXPECT_GT (peak, 0.01f);
    processor.keyboardQueue.showHostNotes();
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 60));
    processor.keyboardState.noteOff (1, 60, 0.0f);
    EXPECT_TRUE (renderUntilSilent());
}

TEST_P (KeysAfterAStateLoad, ShowWhatSoundsWhenTheLoadComesBeforeAPressOrAReleaseReachesTheOrgan)
{
    // The host holds E4 on channel 2; the user presses C4, and the organ's own state loads before
    // a block has taken the press: it lets go of no key, so E4 sounds on, and C4, pressed
    // meanwhile, sounds too; both show.
    renderBlock ({ juce::MidiMessage::noteOn (2, 64, static_cast<juce::uint8> (100)) });
    processor.keyboardState.noteOn (1, 60, 1.0f);
    GetParam().load (processor, fixture.data.root());
    float peak = 0.0f;
    for (int block = 0; block < 40; ++block)
        peak = renderBlock();
    processor.keyboardQueue.showHostNotes();
    EXPECT_EQ (keysDown(), 2);
    EXPECT_EQ (keysLit(), 2);
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 60));
    EXPECT_TRUE (processor.keyboardState.isNoteOn (2, 64));
    EXPECT_GT (peak, 0.01f);

    // The user lets go of C4, and the state loads again before a block has taken the release: C4
    // is out, and E4 sounds and shows on while the host holds it.
    processor.keyboardState.noteOff (1, 60, 0.0f);
    GetParam().load (processor, fixture.data.root());
    for (int block = 0; block < 40; ++block)
        peak = renderBlock();
    processor.keyboardQueue.showHostNotes();
    EXPECT_EQ (keysDown(), 1);
    EXPECT_EQ (keysLit(), 1);
    EXPECT_FALSE (processor.keyboardState.isNoteOn (1, 60));
    EXPECT_GT (peak, 0.01f);

    // The host lets go of E4: its key is out, and nothing is left sounding, however faintly.
    renderBlock ({ juce::MidiMessage::noteOff (2, 64) });
    for (int block = 0; block < 40; ++block)
        renderBlock();
    processor.keyboardQueue.showHostNotes();
    EXPECT_EQ (keysLit(), 0);
    EXPECT_EQ (keysDown(), 0);
    EXPECT_LT (renderBlock(), silence / 100.0f);
}

INSTANTIATE_TEST_SUITE_P (
    OnScreenKeyboard,
    KeysAfterAStateLoad,
    testing::Values (
        StateLoad { "the host's restore",
                    [] (CantifloraProcessor& processor, const juce::File&) {
                        juce::MemoryBlock state;
                        processor.getStateInformation (state);
                        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                    } },
        StateLoad { "a preset file",
                    [] (CantifloraProcessor& processor, const juce::File& folder) {
                        const auto preset = folder.getChildFile ("held.qmp");
                        ASSERT_TRUE (processor.savePresetFile (preset.getFullPathName()).wasOk());
                        ASSERT_TRUE (processor.loadPresetFile (preset.getFullPathName()));
                    } },
        StateLoad { "pasted text", [] (CantifloraProcessor& processor, const juce::File&) { ASSERT_TRUE (processor.applyStateText (processor.createStateText())); } }),
    [] (const testing::TestParamInfo<StateLoad>& testCase) { return testName (testCase.param.name); });

/** A processor at a rate and block size, playing a plain organ voice without clicks or drift. */
struct TapCase
{
    double sampleRate;
    int blockSize;
};

class KeyboardTapOnTheProcessor : public testing::TestWithParam<TapCase>, protected PlainOrgan
{
protected:
    void SetUp() override { prepare (GetParam().sampleRate, GetParam().blockSize); }
};

TEST_P (KeyboardTapOnTheProcessor, ATapSoundsAsAShortNoteAsLoudAsAPressOf150Ms)
{
    const int tapBlockSize = GetParam().blockSize;
    const int pressSamples = static_cast<int> (0.15 * GetParam().sampleRate);

    // A press of 150 ms.
    processor.keyboardState.noteOn (1, 69, 1.0f);
    float pressPeak = 0.0f;
    for (int rendered = 0; rendered < pressSamples; rendered += tapBlockSize)
        pressPeak = std::max (pressPeak, renderBlock());
    processor.keyboardState.noteOff (1, 69, 0.0f);
    ASSERT_TRUE (renderUntilSilent()) << "the pressed key sounds on after its release";
    ASSERT_GT (pressPeak, 0.01f);

    // A tap: press and release before the next block.
    processor.keyboardState.noteOn (1, 69, 1.0f);
    processor.keyboardState.noteOff (1, 69, 0.0f);
    float tapPeak = renderBlock();
    EXPECT_EQ (keysDown(), 1) << "the tap's release reached the organ in the block of its press";
    int heldSamples = keysDown() > 0 ? tapBlockSize : 0;
    for (int block = 0; block < 100000 && keysDown() > 0; ++block)
    {
        tapPeak = std::max (tapPeak, renderBlock());
        heldSamples += keysDown() > 0 ? tapBlockSize : 0;
    }
    EXPECT_GE (tapPeak, 0.5f * pressPeak);
    EXPECT_TRUE (renderUntilSilent()) << "the tapped key sounds on";
    // The organ takes a block's messages before it renders the block: the key is down from the
    // press's block to the block the release falls in.
    const int thirtyMsSamples = juce::roundToInt (0.03 * GetParam().sampleRate);
    EXPECT_GE (heldSamples, std::max (thirtyMsSamples - tapBlockSize, tapBlockSize));
}

INSTANTIATE_TEST_SUITE_P (BlockSizesAndRates,
                          KeyboardTapOnTheProcessor,
                          testing::Values (TapCase { 44100.0, 16 }, TapCase { 48000.0, 256 }, TapCase { 48000.0, 4096 }, TapCase { 96000.0, 256 }, TapCase { 22050.0, 4096 }, TapCase { 192000.0, 1000 }),
                          [] (const testing::TestParamInfo<TapCase>& tapCase) { return std::to_string (static_cast<int> (tapCase.param.sampleRate)) + "Hz" + std::to_string (tapCase.param.blockSize); });
} // namespace
