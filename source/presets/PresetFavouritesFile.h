#pragma once

#include "../core/StoreFileWriter.h"

#include <juce_core/juce_core.h>

namespace torvel
{
/** The favourites file that every browser of every instance and both deliverables share: root
    "QuillmoorePresetFavorites", one child "Preset" per favourite with the key in its "path"
    attribute, in the framework's default XML text form (declaration, CR LF line ends).

    Changes are made as a read-modify-write through StoreFileWriter, under its exclusive lock on
    the hidden sibling lock file: the file is read again right before the change, the caller's
    additions and removals are applied to what is on disk, and the result is written through a
    hidden sibling and a rename (StoreFileWriter), so that two browsers never lose each other's changes and a reader
    never sees half a file. A file there that read refuses is kept aside first (or, when it cannot
    be, left in place and nothing written), never replaced. Message thread (it may wait briefly for
    another process's change). */
class PresetFavouritesFile
{
public:
    PresetFavouritesFile() = delete;

    /** The keys of the file in order: every child named "Preset" (any letter case) with a
        non-empty "path", each key once; empty when the file is missing, unreadable or refused
        by the guarded reader. */
    static juce::StringArray read (const juce::File& file);

    /** As read; refusalNotice tells the user why a refused file is not used (empty when the
        file is used or missing). */
    static juce::StringArray read (const juce::File& file, juce::String& refusalNotice);

    /** The document for keys, as written. */
    static juce::String format (const juce::StringArray& keys);

    /** Re-reads the file, removes the removed keys from it, appends the added ones that it does
        not hold, writes the result and returns it in keys; a refused file counts as holding no
        keys and is kept as outcome tells. Failed (keys untouched) when the lock cannot be taken
        or the file cannot be written. */
    static juce::Result update (const juce::File& file, const juce::StringArray& added, const juce::StringArray& removed, juce::StringArray& keys, StoreFileWriter::Outcome& outcome);
};
} // namespace torvel
