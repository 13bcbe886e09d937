#pragma once

#include <juce_core/juce_core.h>

/** Which MIDI events reach the organ when it listens to one channel: the events of that channel,
    or of every channel when it listens to all. Messages without a channel (system messages) pass
    only when it listens to all; a note-on or note-off whose note number does not fit 7 bits never
    passes a channel filter. Audio thread; no allocation. */
struct MidiChannelFilter
{
    /** The listened channel that lets every event through. */
    static constexpr int allChannels = -1;

    /** The event's channel 1 to 16, or 0 for a message without one. */
    static int channelOf (const juce::uint8* data, int numBytes) noexcept
    {
        if (numBytes < 1 || data[0] < 0x80 || data[0] >= 0xf0)
            return 0;
        return (data[0] & 0x0f) + 1;
    }

    /** True when the event passes for listenedChannel (-1 for all, or 1 to 16). */
    static bool passes (const juce::uint8* data, int numBytes, int listenedChannel) noexcept
    {
        if (listenedChannel == allChannels)
            return true;

        const int type = numBytes > 0 ? data[0] & 0xf0 : 0;
        constexpr int highestNote = 127;
        if ((type == 0x80 || type == 0x90) && numBytes >= 2 && data[1] > highestNote)
            return false;

        return channelOf (data, numBytes) == listenedChannel;
    }
};
