#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <bitset>

/** Carries notes between the on-screen keyboard's key state and the audio thread without a lock.

    The user's notes (played on the on-screen keyboard, message thread) arrive here as listener
    calls and wait in one single-producer queue until the next block merges them into its MIDI. The
    host's notes travel the other way in a second queue, so that the keyboard can show them when the
    window drains it. JUCE's own merge takes the key state's lock on the audio thread; this does not. */
class OnScreenKeyboardQueue : private juce::MidiKeyboardState::Listener
{
public:
    explicit OnScreenKeyboardQueue (juce::MidiKeyboardState& keyState);
    ~OnScreenKeyboardQueue() override;

    /** Adds the user's waiting notes at the start of the slice and records the host's notes (and
        its all-notes-off and all-sound-off controllers) of the slice for the display. Audio
        thread; allocates nothing while midi has room. */
    void exchange (juce::MidiBuffer& midi) noexcept;

    /** Shows the host's recorded notes on the key state. When notes were dropped because nobody
        took them in time (no window open, or more notes than the ring holds between two looks),
        every key the host lit is released afterwards, so that no key stays lit for a note that
        ended unseen; a key the user holds stays held, and its release still reaches the sound.
        Message thread. */
    void showHostNotes();

    static constexpr int capacity = 512;

private:
    static constexpr int numChannels = 16;
    static constexpr int numNotes = 128;

    /** One key of one channel (1 to 16) as a bit's index. */
    static size_t keyIndex (int channel, int note) noexcept;
    /** Releases the keys the host lit; the user's keys stay down. */
    void releaseHostKeys();

    struct NoteEvent
    {
        juce::uint8 status = 0;
        juce::uint8 note = 0;
        juce::uint8 velocity = 0;
    };

    /** A single-producer, single-consumer ring of note events; a full ring drops the newest. */
    class Ring
    {
    public:
        bool push (NoteEvent event) noexcept;
        bool pop (NoteEvent& event) noexcept;

    private:
        juce::AbstractFifo fifo { capacity };
        std::array<NoteEvent, capacity> events {};
    };

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    juce::MidiKeyboardState& keyboardState;
    Ring fromUser;
    Ring fromHost;
    /** Raised by the audio thread when the host's ring was full. */
    std::atomic<bool> hostNotesDropped { false };
    bool showingHostNotes = false;
    /** The keys down because the host played them, and those down because the user holds them
        (message thread). */
    std::bitset<numChannels * numNotes> litByHost;
    std::bitset<numChannels * numNotes> heldByUser;
};
