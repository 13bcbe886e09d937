#include "OnScreenKeyboardQueue.h"

#include <algorithm>
#include <cmath>

namespace
{
// Not a status of MIDI: the mark in the host's ring of an organ that let go of every key.
constexpr juce::uint8 keysReleasedMark = 0x00;
constexpr juce::uint8 noteOffStatus = 0x80;
constexpr juce::uint8 noteOnStatus = 0x90;
constexpr juce::uint8 controllerStatus = 0xb0;
constexpr juce::uint8 allSoundOff = 120;
constexpr juce::uint8 allNotesOff = 123;
constexpr float maxVelocity = 127.0f;
// The rate to count the shortest note at before the host has named one.
constexpr double rateBeforePrepareHz = 44100.0;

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

void OnScreenKeyboardQueue::exchange (juce::MidiBuffer& midi, int numSamples, double sampleRate) noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : rateBeforePrepareHz;
    const auto shortestNoteSamples = std::max<std::int64_t> (1, std::llround (shortestNoteSeconds * rate));

    // The user's notes go in after the host's at the slice's start and before its later ones.
    recordHostNotes (midi, true);
    mergeUserNotes (midi, shortestNoteSamples);
    recordHostNotes (midi, false);
    addDueReleases (midi, numSamples, shortestNoteSamples);

    isCatchingUp = false;
    sliceStart += std::max (0, numSamples);
}

void OnScreenKeyboardQueue::keysReleased() noexcept
{
    forgetAllKeys();
    if (! fromHost.push ({ keysReleasedMark, 0, 0, userNotesTaken }))
        recordAllKeysEndedUnseen();
}

void OnScreenKeyboardQueue::voiceSilenced() noexcept
{
    keysReleased();
    isCatchingUp = true;
}

void OnScreenKeyboardQueue::recordAllKeysEndedUnseen() noexcept
{
    hostNotesDropped.store (true, std::memory_order_release);
    allKeysEndedUnseen.store (userNotesTaken + 1, std::memory_order_release);
}

void OnScreenKeyboardQueue::recordHostNotes (const juce::MidiBuffer& midi, bool atStart) noexcept
{
    for (const auto metadata : midi)
    {
        if (atStart && metadata.samplePosition > 0)
            break;
        if (metadata.numBytes < 3 || (! atStart && metadata.samplePosition == 0))
            continue;
        const auto kind = static_cast<juce::uint8> (metadata.data[0] & 0xf0);
        const bool isNote = kind == noteOnStatus || kind == noteOffStatus;
        const bool endsNotes = kind == controllerStatus && (metadata.data[1] == allNotesOff || metadata.data[1] == allSoundOff);
        if (! isNote && ! endsNotes)
            continue;
        // The organ has one key for a note on every channel. The host's note takes the key over,
        // and the controller lets go of every key: a release of the user's held back, or still to
        // come, would end the host's note.
        if (endsNotes)
            forgetAllKeys();
        else
            forgetNote (metadata.data[1]);
        if (fromHost.push ({ metadata.data[0], metadata.data[1], metadata.data[2], userNotesTaken }))
            continue;
        if (endsNotes)
            recordAllKeysEndedUnseen();
        else
            hostNotesDropped.store (true, std::memory_order_release);
    }
}

void OnScreenKeyboardQueue::mergeUserNotes (juce::MidiBuffer& midi, std::int64_t shortestNoteSamples) noexcept
{
    NoteEvent event;
    while (fromUser.pop (event))
    {
        ++userNotesTaken;
        const auto index = keyIndex ((event.status & 0x0f) + 1, event.note);
        auto& key = userKeys[index];
        const bool isPress = (event.status & 0xf0) == noteOnStatus && event.velocity > 0;
        if (isPress)
        {
            // A key pressed again while its release waits: the release goes first, so that the
            // key sounds anew.
            if (key.isReleaseHeldBack)
                addRelease (midi, index, key.releaseVelocity, 0);
            const juce::uint8 bytes[] = { event.status, event.note, event.velocity };
            midi.addEvent (bytes, 3, 0);
            key.pressedAt = sliceStart;
            continue;
        }

        // Nothing to end for a key whose note something else ended since its press.
        if (key.isReleaseHeldBack || key.pressedAt == notPressed)
            continue;
        // A key pressed in an earlier slice and sounding for the shortest note already is let go at
        // once.
        const bool hasSounded = key.pressedAt + shortestNoteSamples <= sliceStart;
        if (isCatchingUp || hasSounded)
        {
            addRelease (midi, index, event.velocity, 0);
            continue;
        }
        key.isReleaseHeldBack = true;
        key.releaseVelocity = event.velocity;
        ++numReleasesHeldBack;
    }
}

void OnScreenKeyboardQueue::addDueReleases (juce::MidiBuffer& midi, int numSamples, std::int64_t shortestNoteSamples) noexcept
{
    if (numReleasesHeldBack == 0)
        return;

    const std::int64_t sliceEnd = sliceStart + std::max (0, numSamples);
    const std::int64_t lastPosition = std::max (0, numSamples - 1);
    for (size_t index = 0; index < userKeys.size(); ++index)
    {
        const auto& key = userKeys[index];
        // Never in the slice of the press: the organ would take both before rendering it.
        if (! key.isReleaseHeldBack || key.pressedAt >= sliceStart)
            continue;
        const std::int64_t due = key.pressedAt + shortestNoteSamples;
        if (due >= sliceEnd)
            continue;
        addRelease (midi, index, key.releaseVelocity, static_cast<int> (std::clamp<std::int64_t> (due - sliceStart, 0, lastPosition)));
    }
}

void OnScreenKeyboardQueue::addRelease (juce::MidiBuffer& midi, size_t key, juce::uint8 velocity, int position) noexcept
{
    auto& userKey = userKeys[key];
    if (userKey.isReleaseHeldBack)
        --numReleasesHeldBack;
    userKey = {};
    constexpr auto notesPerChannel = static_cast<size_t> (numNotes);
    const juce::uint8 bytes[] = { static_cast<juce::uint8> (noteOffStatus | (key / notesPerChannel)), static_cast<juce::uint8> (key % notesPerChannel), velocity };
    midi.addEvent (bytes, 3, position);
}

void OnScreenKeyboardQueue::forgetNote (int note) noexcept
{
    for (int channel = 1; channel <= numChannels; ++channel)
    {
        auto& key = userKeys[keyIndex (channel, note)];
        if (key.isReleaseHeldBack)
            --numReleasesHeldBack;
        key = {};
    }
}

void OnScreenKeyboardQueue::forgetAllKeys() noexcept
{
    userKeys.fill ({});
    numReleasesHeldBack = 0;
}

void OnScreenKeyboardQueue::showHostNotes()
{
    const juce::ScopedValueSetter<bool> fromTheHost (showingHostNotes, true);
    const bool dropped = hostNotesDropped.exchange (false, std::memory_order_acq_rel);
    const auto endedUnseen = allKeysEndedUnseen.exchange (0, std::memory_order_acq_rel);
    NoteEvent event;
    while (fromHost.pop (event))
    {
        const int channel = (event.status & 0x0f) + 1;
        const auto kind = static_cast<juce::uint8> (event.status & 0xf0);
        if (kind == controllerStatus || event.status == keysReleasedMark)
        {
            putOutKeys (-1, true, event.userNotesTaken);
            continue;
        }
        if (kind == noteOnStatus && event.velocity > 0)
        {
            keyboardState.noteOn (channel, event.note, static_cast<float> (event.velocity) / maxVelocity);
            continue;
        }
        // The host's key goes out unless the user pressed it again after the note-off; the user's
        // keys of the note on other channels go out with it.
        const auto key = keyIndex (channel, event.note);
        if (heldByUser.test (key) && pressNumbers[key] >= event.userNotesTaken)
            litByHost.reset (key);
        else
            keyboardState.noteOff (channel, event.note, 0.0f);
        putOutKeys (event.note, false, event.userNotesTaken);
    }
    if (endedUnseen > 0)
        putOutKeys (-1, true, endedUnseen - 1);
    if (dropped)
        releaseHostKeys();
}

void OnScreenKeyboardQueue::putOutKeys (int note, bool everyKey, std::uint64_t notesTaken)
{
    const int first = note < 0 ? 0 : note;
    const int last = note < 0 ? numNotes - 1 : note;
    for (int channel = 1; channel <= numChannels; ++channel)
    {
        for (int n = first; n <= last; ++n)
        {
            const auto key = keyIndex (channel, n);
            const bool isHeldByUser = heldByUser.test (key);
            if (isHeldByUser && pressNumbers[key] >= notesTaken)
            {
                // Pressed again since: that press sounds.
                if (everyKey)
                    litByHost.reset (key);
                continue;
            }
            if ((isHeldByUser || everyKey) && keyboardState.isNoteOn (channel, n))
                keyboardState.noteOff (channel, n, 0.0f);
        }
    }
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
    const auto key = keyIndex (channel, note);
    if (showingHostNotes)
    {
        litByHost.set (key);
        return;
    }

    heldByUser.set (key);
    // A press goes in only while the ring keeps room for the release of every key pressed through
    // it, this one's included: a dropped release would leave its note sounding, a dropped press
    // leaves the key silent.
    const auto releasesOwed = static_cast<int> (releaseOwed.count() + (releaseOwed.test (key) ? 0 : 1));
    if (fromUser.freeSpace() - 1 < releasesOwed)
        return;
    if (! fromUser.push ({ static_cast<juce::uint8> (noteOnStatus | ((channel - 1) & 0x0f)), static_cast<juce::uint8> (note), toVelocity (velocity) }))
        return;
    releaseOwed.set (key);
    pressNumbers[key] = userNotesSent++;
}

void OnScreenKeyboardQueue::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    const auto key = keyIndex (channel, note);
    if (showingHostNotes)
    {
        // The key is up, whoever had it down: a user's later release finds nothing to end.
        litByHost.reset (key);
        heldByUser.reset (key);
        releaseOwed.reset (key);
        return;
    }

    heldByUser.reset (key);
    // A key whose press found no room sounds nothing to end; any other release has its slot.
    if (! releaseOwed.test (key))
        return;
    releaseOwed.reset (key);
    if (fromUser.push ({ static_cast<juce::uint8> (noteOffStatus | ((channel - 1) & 0x0f)), static_cast<juce::uint8> (note), toVelocity (velocity) }))
        ++userNotesSent;
}
