#pragma once

#include "StoreFileWriter.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace torvel
{
/** What the process's settings stores and MIDI-learn map did with files they could not read
    (StoreFileWriter): one notice per file kept aside or left in place, for the plug-in window's
    bell, which shows them and counts those it has not shown yet. A notice the same as one already
    posted is not posted again, so a store that cannot write tells it once. Process-wide (each
    deliverable holds its own); any thread but the audio thread. */
class KeptFileNotices
{
public:
    KeptFileNotices() = delete;

    struct Notice
    {
        juce::String title;
        juce::String text;
    };

    /** Adds a notice unless the same one is there already. */
    static void post (const Notice& notice);

    /** Posts what a write did with a file it could not read (nothing when nothing was refused):
        storeName names the file for the title ("settings file": "Unreadable settings file"), and
        StoreFileWriter::describe gives the text. */
    static void postOutcome (const StoreFileWriter::Outcome& outcome, const juce::File& file, const juce::String& storeName);

    /** Every notice posted, oldest first. */
    static std::vector<Notice> getAll();

    /** How many notices have been posted since the last markAllSeen. */
    static int countUnseen();

    /** The bell has shown every notice posted so far. */
    static void markAllSeen();
};
} // namespace torvel
