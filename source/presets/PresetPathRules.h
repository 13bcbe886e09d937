#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace torvel
{
/** The rules that keep the preset library's names and files where they belong. Names typed by the
    user or taken from an archive are outside input: each must be exactly one literal path
    component. Files are never written in place: a hidden sibling is filled first and renamed over
    the target. Any thread; nothing here keeps state. */
class PresetPathRules
{
public:
    PresetPathRules() = delete;

    /** The prefix of the library's hidden working files and folders (safe-write siblings, banks
        being imported or replaced); the scanner never lists or enters such names. */
    static constexpr const char* workingPrefix = ".torvel-";

    /** The most bytes (in UTF-8) a name in the library may take: the file system's 255 less the
        working prefix, the longest working suffix (".importing") and room for a number, so that
        every hidden sibling of a file or folder (a safe write, an import, a backup) still has a
        name the file system takes. */
    static constexpr int maxNameBytes = 255 - 8 - 10 - 8;

    /** name cut to at most maxBytes bytes of UTF-8 on a character boundary, its extension (from
        the last ".", when that is at most 12 characters, as ".qmp") kept whole and the spaces and
        dots left at the cut taken away; name itself when it fits. */
    static juce::String shortenedName (const juce::String& name, int maxBytes);

    /** True when name can stand as one folder or file name below the preset root: not empty, not
        "." or "..", no "/" or NUL character, not starting with "~" or the working prefix. */
    static bool isSinglePathComponent (const juce::String& name);

    /** The same test on a name as raw UTF-8 bytes (an archive entry's, say), before it becomes a
        juce::String, which would silently end it at a NUL: bytes holding a NUL, or that are not
        valid UTF-8, are refused. */
    static bool isSinglePathComponent (const void* utf8, std::size_t numBytes);

    /** True when the name starts with the working prefix (case-sensitive). */
    static bool isWorkingName (const juce::String& name);

    /** True when child's path is parent's path plus "/" plus one usable component (no resolving of
        links: the paths as written). */
    static bool isDirectChildOf (const juce::File& child, const juce::File& parent);

    /** True when file's path lies strictly below folder's, both as written and with every link in
        file's parent folder resolved against the resolved folder: a link inside the library cannot
        carry a write out of it. */
    static bool liesInside (const juce::File& file, const juce::File& folder);

    /** The sibling ".torvel-" + file name + suffix of file, or, when something (a dangling link
        included) has that name, the first free numbered variant; creates nothing. */
    static juce::File temporarySiblingFile (const juce::File& file, const juce::String& suffix);

    /** True when something is at file's path, a dangling symbolic link included. */
    static bool somethingExistsAt (const juce::File& file);
};
} // namespace torvel
