#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace torvel
{
/** How the name bytes of a zip archive's entry read as text. An entry flagged as named in UTF-8
    (general purpose bit 11) must be strict UTF-8, or it has no name: the archive is damaged or
    forged. An unflagged name is read as UTF-8 when it is strict UTF-8 (many current tools write
    UTF-8 without the flag), else in the character set of the system that made the entry: code
    page 437, the zip format's own, for MS-DOS, OS/2 and Windows; Windows-1252 for the rest (a Unix
    tool stores the bytes its disk held, which older Western European systems wrote in Latin-1 or,
    for names that came from Windows, in Windows-1252: the two differ only in 0x80 to 0x9F, control
    characters in Latin-1, so no name gets a control character). The five bytes Windows-1252 leaves
    undefined read as U+FFFD. A name holding a NUL has no name. Every check happens on the bytes (OutsideText) before any
    of them becomes text. Any thread; pure. */
class ZipEntryName
{
public:
    ZipEntryName() = delete;

    /** General purpose flag: the name (and comment) are UTF-8. */
    static constexpr juce::uint16 utf8Flag = 1 << 11;

    /** The name of bytes, from the entry's general purpose flags and its "version made by"
        field (whose upper byte names the system); nothing when the name cannot be read. */
    static std::optional<juce::String> read (const std::string& bytes, juce::uint16 flags, juce::uint16 madeBy);
};
} // namespace torvel
