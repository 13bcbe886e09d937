#pragma once

#include "StoreFileWriter.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace torvel
{
/** What the process's settings stores and MIDI-learn map met in their files (StoreFileWriter),
    for the plug-in window's bell, which shows the notices and counts those it has not shown yet:
    - a file a store's reader refuses, told when it is read; what a later write does with that
      same file (kept aside, left in place) changes that notice's text and is not told again;
    - a write that failed, told once per cause (no room, a folder that cannot be written, a lock
      file that cannot be made...) until a write of that file succeeds; a later failure is then
      told again.
    Notices are told apart by their file and what happened to it, never by their text: a second
    refused file at the same place is a notice of its own. Process-wide (each deliverable holds
    its own); any thread but the audio thread. */
class KeptFileNotices
{
public:
    KeptFileNotices() = delete;

    struct Notice
    {
        juce::String title;
        juce::String text;
    };

    /** Adds the notice for key, or gives the one already there for key the new text (it keeps
        its place and, when the bell showed it, counts as shown). */
    static void post (const juce::String& key, const Notice& notice);

    /** Posts what a store's reader found (nothing when it refused nothing): storeName names the
        file for the title ("settings file": "Unreadable settings file"). */
    static void postReading (const StoreFileWriter::Reading& reading, const juce::File& file, const juce::String& storeName);

    /** Posts what a write did: a refused file (StoreFileWriter::describe), and a failure ("Settings
        file not saved", StoreFileWriter::describeFailure) once per cause until a write of file
        succeeds. */
    static void postOutcome (const StoreFileWriter::Outcome& outcome, const juce::File& file, const juce::String& storeName);

    /** Every notice posted, oldest first. */
    static std::vector<Notice> getAll();

    /** How many notices have been posted since the last markAllSeen. */
    static int countUnseen();

    /** The bell has shown every notice posted so far. */
    static void markAllSeen();
};
} // namespace torvel
