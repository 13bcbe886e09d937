#pragma once

#include <juce_core/juce_core.h>

namespace torvel
{
/** The desktop's trash as freedesktop.org lays it out under the user's data home: Trash/files
    holds the moved file, Trash/info a "<name>.trashinfo" that records where it came from
    (Path, percent-encoded) and when (DeletionDate, local time), so a file manager can put it back.
    The folders are created when missing; a name already taken in the trash gets a number. The info
    file is created exclusively before the move, so two moves never claim the same name. Message
    thread or any other; nothing is kept between calls. */
class FreedesktopTrash
{
public:
    FreedesktopTrash() = delete;

    /** $XDG_DATA_HOME when it holds an absolute path, else ~/.local/share (read through
        OutsideEnvironment). */
    static juce::File dataHome();

    /** Moves file (a regular file or a link, which moves as a link) into the trash below home.
        Fails, leaving file where it was and no info behind, when file is missing or a folder, the
        trash cannot be made, or the move fails. */
    static juce::Result moveToTrash (const juce::File& file, const juce::File& home);

    /** The Path value of an info file: the absolute path with every byte outside the unreserved
        characters and "/" written as %XX. */
    static juce::String encodePath (const juce::String& absolutePath);
};
} // namespace torvel
