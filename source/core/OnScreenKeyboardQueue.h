#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>

/** Carries notes between the on-screen keyboard's key state and the audio thread without a lock.

    The user's notes (played on the on-screen keyboard, message thread) arrive here as listener
    calls and wait in one single-producer queue until the next block merges them into its MIDI. The
    host's notes travel the other way in a second queue, so that the keyboard can show them when the
    window drains it. JUCE's own merge takes the key state's lock on the audio thread; this does not.

    The organ takes a slice's messages before it renders the slice, so a key pressed and let go
    between two slices (a touchpad's tap, a quick click) would never sound. The user's release
    therefore reaches the organ no sooner than shortestNoteSeconds of rendered samples after its
    press, and never in the slice of the press; a key held longer is let go in the next slice. The
    host's notes pass as they come.

    The organ plays by note number on every channel, so more than the user's release ends the
    user's key. The host's note-on or note-off of that note on any channel (the host's note then
    owns the key), an all-notes-off or all-sound-off on any channel and a silenced voice (the
    host's prepare step, the organ switched off) end it; the user's release of a key so ended,
    held back or still to come, is dropped, so that it cannot end a note the host plays. The key
    state follows what sounds: what ends every key puts out every key shown, and the host's
    note-off puts out the user's keys of its note. A key the user pressed again after such an end, whose
    press reaches the organ after it, stays lit. */
class OnScreenKeyboardQueue : private juce::MidiKeyboardState::Listener
{
public:
    explicit OnScreenKeyboardQueue (juce::MidiKeyboardState& keyState);
    ~OnScreenKeyboardQueue() override;

    /** Merges the user's notes into the MIDI of a slice of numSamples samples at sampleRate Hz:
        the waiting notes at its start, a release held back where it falls due inside the slice
        (at its start when it is overdue). Records the host's notes (and the all-notes-off and
        all-sound-off controllers in midi, the processor's own among them) of the slice for the
        display; the user's keys that they end are forgotten, held-back releases and all. Audio
        thread; allocates nothing while midi has room. */
    void exchange (juce::MidiBuffer& midi, int numSamples, double sampleRate) noexcept;

    /** Forgets the keys the user's notes hold down in the organ and the releases held back, as the
        organ has just let go of every key (the host's prepare step), and has the window put out
        every key shown. Audio thread, or while it does not render. */
    void keysReleased() noexcept;

    /** As keysReleased, for a voice that was silenced and did not play on (the organ switched
        off): the user's notes that wait until the next slice then reach it as they came, releases
        not held back, so that a key pressed and let go while the organ was not playing does not
        sound when it plays again. Audio thread, or while it does not render. */
    void voiceSilenced() noexcept;

    /** Shows the host's recorded notes on the key state, and puts out the keys that the host's
        notes, its controllers or a silenced voice ended. When notes were dropped because nobody
        took them in time (no window open, or more notes than the ring holds between two looks),
        every key the host lit is released afterwards, so that no key stays lit for a note that
        ended unseen; a key the user holds stays held, and its release still reaches the sound,
        unless something that ended every key was among the dropped. Message thread. */
    void showHostNotes();

    static constexpr int capacity = 512;

    /** The shortest note the user's keys play, in seconds: long enough for the organ's keying to
        open fully and be heard as a note (a quick staccato on a real keyboard lasts a few tens of
        milliseconds), short enough for repeated taps of a key, a dozen a second, to stay apart. */
    static constexpr double shortestNoteSeconds = 0.04;

private:
    static constexpr int numChannels = 16;
    static constexpr int numNotes = 128;

    /** One key of one channel (1 to 16) as a bit's index. */
    static size_t keyIndex (int channel, int note) noexcept;
    /** Releases the keys the host lit; the user's keys stay down. */
    void releaseHostKeys();
    /** Puts out the keys of note (every note when note is negative) on every channel: each key
        down when everyKey, and each key the user holds whose last press was among the first
        notesTaken of the user's notes; a key the user pressed after those stays down. */
    void putOutKeys (int note, bool everyKey, std::uint64_t notesTaken);

    struct NoteEvent
    {
        juce::uint8 status = 0;
        juce::uint8 note = 0;
        juce::uint8 velocity = 0;
        /** For the host's events that end keys: how many of the user's notes the organ had taken
            before the event. */
        std::uint64_t userNotesTaken = 0;
    };

    /** A single-producer, single-consumer ring of note events; a full ring drops the newest. */
    class Ring
    {
    public:
        bool push (NoteEvent event) noexcept;
        bool pop (NoteEvent& event) noexcept;
        /** Events that fit now; the producer may find more room later, never less. */
        int freeSpace() const noexcept { return fifo.getFreeSpace(); }

    private:
        juce::AbstractFifo fifo { capacity };
        std::array<NoteEvent, capacity> events {};
    };

    /** A key the organ has up for the user. */
    static constexpr std::int64_t notPressed = -1;
    /** What the audio thread knows of one key the user plays: when its last press reached the
        organ (in samples rendered before that slice, or notPressed) and the release that waits
        until the key has sounded for the shortest note. */
    struct UserKey
    {
        std::int64_t pressedAt = notPressed;
        bool isReleaseHeldBack = false;
        juce::uint8 releaseVelocity = 0;
    };

    /** Records the host's notes of the slice for the display and forgets the user's keys that
        they end: those at the slice's start (atStart), which come before the user's notes of the
        slice, or the later ones. */
    void recordHostNotes (const juce::MidiBuffer& midi, bool atStart) noexcept;
    /** Marks that an end of every key found the host's ring full. */
    void recordAllKeysEndedUnseen() noexcept;
    /** Adds the user's waiting notes at the start of the slice, holding back the releases of keys
        that have not sounded for shortestNoteSamples. */
    void mergeUserNotes (juce::MidiBuffer& midi, std::int64_t shortestNoteSamples) noexcept;
    /** Adds the held-back releases that fall due in the slice of numSamples samples. */
    void addDueReleases (juce::MidiBuffer& midi, int numSamples, std::int64_t shortestNoteSamples) noexcept;
    /** Adds the release of key (an index of userKeys) at position and marks the key up. */
    void addRelease (juce::MidiBuffer& midi, size_t key, juce::uint8 velocity, int position) noexcept;
    /** Forgets the presses and held-back releases of note on every channel. */
    void forgetNote (int note) noexcept;
    /** Forgets the presses and held-back releases of every key. */
    void forgetAllKeys() noexcept;

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    juce::MidiKeyboardState& keyboardState;
    Ring fromUser;
    Ring fromHost;
    /** Raised by the audio thread when the host's ring was full. */
    std::atomic<bool> hostNotesDropped { false };
    /** One more than the user's notes the organ had taken when an end of every key found the
        host's ring full; 0 while none did. */
    std::atomic<std::uint64_t> allKeysEndedUnseen { 0 };
    bool showingHostNotes = false;
    /** The keys down because the host played them, and those down because the user holds them
        (message thread). */
    std::bitset<numChannels * numNotes> litByHost;
    std::bitset<numChannels * numNotes> heldByUser;
    /** The keys whose press went into the user's ring and whose release has not yet: the ring
        keeps a slot for each of those releases, so that none is dropped (message thread). */
    std::bitset<numChannels * numNotes> releaseOwed;
    /** The user's notes that went into the user's ring, and for each key the number of its last
        press among them (message thread). */
    std::uint64_t userNotesSent = 0;
    std::array<std::uint64_t, numChannels * numNotes> pressNumbers {};

    // The audio thread's side: fixed in size, so that holding releases back allocates nothing.
    std::array<UserKey, numChannels * numNotes> userKeys {};
    int numReleasesHeldBack = 0;
    /** Samples rendered before the slice being merged. */
    std::int64_t sliceStart = 0;
    /** The user's notes taken from the user's ring. */
    std::uint64_t userNotesTaken = 0;
    /** Set when the voice was silenced: the next slice takes the user's notes as they came. */
    bool isCatchingUp = false;
};
