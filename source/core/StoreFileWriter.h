#pragma once

#include "GuardedXmlReader.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace torvel
{
/** The one way the files the organ keeps for itself (the two settings stores, the MIDI-learn map,
    the preset favourites) are written, so that a file it could not read is never destroyed by
    what it writes next.

    Each write holds an exclusive lock on the hidden sibling ".torvel-<name>.lock", which every
    writer of that file takes, in this process and in others. Under it the file is read again the
    way its reader reads it (RegularFileReader and GuardedXmlReader with the store's limits):
    - nothing there, or an empty file (a store's first load leaves one): the store writes;
    - a document the reader takes: the store writes, given that document to merge with;
    - anything the reader refuses (not UTF-8, not plain XML, too large, nested too deep, not a
      regular file: a FIFO, a device or a link to one, a link to nothing, a file that cannot be
      opened): it is renamed, without being opened, to the first free "<name>.unreadable-<n>"
      beside it (n from 1; the rename never replaces anything, so an earlier kept file stays as
      it is), and then the store writes a new file;
    - a folder, or a refused file that cannot be renamed: it is left as it is and nothing is
      written; the store keeps its change in memory.
    A second writer that comes after the rename finds the new file and merges with it, so one
    refused file is kept once.

    Message thread, or any thread that may wait a moment for another process's write (never the
    audio thread). */
class StoreFileWriter
{
public:
    StoreFileWriter() = delete;

    /** Why what lay at a store's place was not read. */
    enum class Refusal
    {
        none,
        notUtf8,
        notPlainXml,
        tooLarge,
        tooDeep,
        notRegularFile,
        folder,
        notOpened
    };

    /** What a write did. */
    struct Outcome
    {
        /** The store's file was written. */
        bool isWritten = false;
        /** Why the file found there was not read; none when nothing was refused. */
        Refusal refusal = Refusal::none;
        /** Where a refused file was moved to; a File() when it was left in its place. */
        juce::File keptAs;

        bool wasRefused() const noexcept { return refusal != Refusal::none; }
    };

    /** Writes file as described above: writeFile is given the document the file holds (null for
        none) and returns whether it wrote the file; it is not called when the file is left in its
        place or the lock cannot be taken within a few seconds. */
    static Outcome write (const juce::File& file, GuardedXmlReader::Limits limits, const std::function<bool (const juce::XmlElement* onDisk)>& writeFile);

    /** For the user, in a sentence or two short enough for the two lines a row of the bell's list
        has below its title: the file's name, why it was not read, and what became of it (and of
        the change, where it could not be saved). Empty when nothing was refused. */
    static juce::String describe (const Outcome& outcome, const juce::File& file);

    /** The suffix of a kept file's name, before its number. */
    static constexpr const char* keptSuffix = ".unreadable-";
};
} // namespace torvel
