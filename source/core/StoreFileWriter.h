#pragma once

#include "GuardedXmlReader.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace torvel
{
/** The one way the files the organ keeps for itself (the two settings stores, the MIDI-learn map,
    the preset favourites) are read and written, so that a file it could not read is never
    destroyed by what it writes next, and a write that could not be made says why.

    Reading (read) opens nothing but a regular file (a link is followed) and creates nothing.

    Each write holds an exclusive lock on the hidden sibling ".torvel-<name>.lock" (StoreWriteLock),
    which every writer of that file takes, in this process and in others. Under it the file is read
    again the way its reader reads it (RegularFileReader and GuardedXmlReader with the store's
    limits):
    - nothing there, or an empty file: the store writes;
    - a document the reader takes: the store writes, given that document to merge with;
    - anything the reader refuses (not UTF-8, not plain XML, too large, nested too deep, not a
      regular file: a FIFO, a device or a link to one, a link to nothing, a file that cannot be
      opened), and a link to a document in a file that cannot be written (access refused, or no
      write permission in its mode, which even root's writes respect here): it is renamed, without
      being opened, to the first free "<name>.unreadable-<n>" beside it (n from 1; the rename never
      replaces anything, so an earlier kept file stays as it is), and then the store writes a new
      file (a link's document is still given to merge with);
    - a folder, or a refused file that cannot be renamed: it is left as it is and nothing is
      written; the store keeps its change in memory.
    The new file is written into a hidden sibling, flushed and renamed into place: a reader sees
    the old file or the new one, and a link there is replaced, never written through.
    A second writer that comes after the rename finds the new file and merges with it, so one
    refused file is kept once.

    Message thread, or any thread that may wait a moment for another process's write (never the
    audio thread). */
class StoreFileWriter
{
public:
    StoreFileWriter() = delete;

    /** Why what lay at a store's place was not read, or not kept in its place. */
    enum class Refusal
    {
        none,
        notUtf8,
        notPlainXml,
        tooLarge,
        tooDeep,
        notRegularFile,
        folder,
        notOpened,
        linkToReadOnlyFile
    };

    /** Why a write was not made, apart from a refusal. */
    enum class Failure
    {
        none,
        /** The lock file could not be made or opened (something else in its place). */
        lockNotMade,
        /** Another writer held the lock for longer than a write takes. */
        lockHeld,
        /** The disk (or the user's quota) has no room for the file. */
        noRoom,
        /** The folder (or its file system) cannot be written. */
        folderNotWritable,
        /** Any other error of the file system. */
        notWritten
    };

    /** What a store's reader finds at its place. */
    struct Reading
    {
        /** Why the reader refuses what is there; none for a document and for nothing. */
        Refusal refusal = Refusal::none;
        /** The document, when the reader takes what is there; null for nothing and for a refusal. */
        std::unique_ptr<juce::XmlElement> document;
        /** What lies at the place, as the file system tells one file from another there (device,
            inode, modification time, size; the link itself for a link); empty for nothing. */
        juce::String identity;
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
        /** The refused file's Reading::identity, taken before it was moved. */
        juce::String refusedIdentity;
        /** Why nothing was written, when no refusal says it. */
        Failure failure = Failure::none;

        bool wasRefused() const noexcept { return refusal != Refusal::none; }
        bool hasFailed() const noexcept { return failure != Failure::none; }
    };

    /** Reads what lies at file's place as a store's reader does; creates and changes nothing. */
    static Reading read (const juce::File& file, GuardedXmlReader::Limits limits);

    /** Writes file as described above: textFor is given the document the file holds (null for
        none) and returns the text the file is to hold; it is not called when the file is left in
        its place or the lock cannot be taken. */
    static Outcome write (const juce::File& file, GuardedXmlReader::Limits limits, const std::function<juce::String (const juce::XmlElement* onDisk)>& textFor);

    /** For the user, in a sentence or two short enough for the two lines a row of the bell's list
        has below its title: the file's name, why it was not read, and what became of it (and of
        the change, where it could not be saved). Empty when nothing was refused. */
    static juce::String describe (const Outcome& outcome, const juce::File& file);

    /** As describe, for a refusal a reader met before any write: the file is not used. Empty
        when nothing was refused. */
    static juce::String describe (const Reading& reading, const juce::File& file);

    /** For the user, why a write failed and that the change waits for the next save; empty when
        it did not fail. */
    static juce::String describeFailure (const Outcome& outcome, const juce::File& file);

    /** The suffix of a kept file's name, before its number. */
    static constexpr const char* keptSuffix = ".unreadable-";
};
} // namespace torvel
