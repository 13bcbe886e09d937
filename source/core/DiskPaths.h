#pragma once

#include <juce_core/juce_core.h>

namespace torvel
{
/** Paths as the disk and the system give them back, checked as UTF-8 (OutsideText) before they
    become text: a symbolic link's target and a path with every link resolved. JUCE's own
    File::getLinkedTarget and File::getSpecialLocation keep or copy such bytes unchecked, and a
    path that starts with "~" has JUCE read $HOME unchecked; this product asks here instead.
    Any thread; nothing here keeps state. */
class DiskPaths
{
public:
    DiskPaths() = delete;

    /** True when path names a place on its own: it starts with "/". JUCE's File::isAbsolutePath
        also takes a path starting with "~", which the File would expand from $HOME. */
    static bool isAbsolute (const juce::String& path);

    /** file's path with every link resolved (realpath), or empty when it cannot be resolved or
        the resolved path is not UTF-8. */
    static juce::String resolved (const juce::File& file);

    /** What a symbolic link points at, one step (a relative target is taken from the link's
        folder); file itself when it is no link, or when the target is not UTF-8 (a path through
        the link still reaches it). */
    static juce::File linkTarget (const juce::File& file);

    /** Deletes file, and first everything below it when it is a folder (a link is deleted, never
        followed), by the system's calls on the names' own bytes: names that are not UTF-8 go too,
        and none becomes text (JUCE's File::deleteRecursively lists each folder with its unchecked
        listing). Goes on past what cannot be deleted; true when nothing is left. */
    static bool removeTree (const juce::File& file);
};
} // namespace torvel
