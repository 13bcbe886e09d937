#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace torvel
{
/** The one way a preset file is written, by a save or by an edit of its metadata: only a
    document that the preset reader reads back (GuardedXmlReader::presetFile, its byte and depth
    limits included) is written, and never in place. The bytes go into a fresh hidden sibling
    (".torvel-" + name + ".writing", a name the preset library never lists), created exclusively
    and never through a link, flushed to disk and then renamed over the file in one step. A
    refused document touches nothing; a failed write (a full disk, a file size limit) leaves the
    file as it was, or absent where there was none, and no sibling behind (a name too long for
    the sibling's is such a failure). The file's folder is made where there is none. Any thread;
    touches nothing but the two files and that folder. */
class PresetDocumentWriter
{
public:
    PresetDocumentWriter() = delete;

    /** What a write did. */
    enum class Outcome
    {
        written,
        /** Refused: more bytes than the preset reader takes. */
        tooLarge,
        /** Refused: nested deeper than the preset reader takes. */
        tooDeep,
        /** Refused: anything else the preset reader would not read. */
        notReadable,
        /** A step of the write failed. */
        notWritten
    };

    /** Writes text (a whole document in UTF-8) over file. */
    static Outcome replace (const juce::File& file, const std::string& text);
};
} // namespace torvel
