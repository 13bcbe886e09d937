#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace torvel
{
/** The one way an XML document from outside the process becomes an element: host chunks, CLAP
    state, preset files, clipboard text, the settings stores, the MIDI-learn map and the maker's
    notification document all pass here.

    A document is refused whole (null) or read whole: it must be UTF-8 (a leading byte-order mark
    is skipped) no longer than its kind's byte limit, and of the plain form that isPlainXmlDocument
    describes (no DOCTYPE or entity declarations, no references but the predefined and numeric
    ones, nesting within its kind's depth, the root element closed). Only then does JUCE's parser
    see it, always from text, so it never opens a file a document names. A kind may also take a
    document whose XML declaration names ISO 8859-1 (Limits::readsDeclaredLatin1): its bytes are
    turned into UTF-8 first, and the result passes every check above. Any thread. */
class GuardedXmlReader
{
public:
    /** The limits of one kind of document. */
    struct Limits
    {
        /** The most bytes, as they come (before any change of encoding). */
        std::size_t maxBytes;
        int maxDepth;
        /** Whether a document whose XML declaration names ISO 8859-1 (isLatin1Name) is read as
            Latin-1, each byte the character of its own value; without a byte-order mark only
            (one says UTF-8). Every other document must be UTF-8 whatever it declares. False
            where a kind's limits leave it out. */
        bool readsDeclaredLatin1;
    };

    // The organ writes a state of about 3 KB, one level deep; a preset adds one metadata child.
    // 1 MiB leaves room for long preset paths, lock lists and metadata texts many times over, and
    // 16 levels for any metadata the preset library may nest, while both stay far below what
    // costs noticeable time or stack.
    static constexpr Limits hostChunk { 1 << 20, 16 };
    // Presets are the one kind that musicians exchange and that other programs write (an older
    // editor, a script, a text editor set to Latin-1), so a preset that declares ISO 8859-1 is read
    // so. Every other kind is written by the organ itself, always in UTF-8, or by the maker's
    // server, and one that is not UTF-8 is damaged, not encoded otherwise: it stays refused.
    static constexpr Limits presetFile { 1 << 20, 16, true };
    static constexpr Limits clipboardText { 1 << 20, 16 };
    // A settings store holds a few dozen options in attributes of its root (under 4 KB); the
    // shared store gathers the options of every product of the maker. 4 MiB is a thousand times
    // that and still reads in a few milliseconds at every instantiation.
    static constexpr Limits settingsStore { 4 << 20, 16 };
    // The map holds at most one attribute per controller number (128) besides entries written by
    // other versions; 1 MiB is hundreds of times a full map.
    static constexpr Limits midiLearnMap { 1 << 20, 16 };
    // The maker's notification document is one element with two short attributes (well under
    // 1 KB); 64 KiB leaves room for anything a server may add around them, and is also the cap on
    // a server reply, so a reply can never be larger than the document it may become.
    static constexpr Limits notificationDocument { 64 << 10, 8 };

    /** Parses UTF-8 bytes; null when refused. */
    static std::unique_ptr<juce::XmlElement> parse (const void* utf8, std::size_t numBytes, Limits limits);

    /** The UTF-8 text that parse reads of these bytes: past a byte-order mark and, for a document
        read as Latin-1, turned into UTF-8 with its declaration naming UTF-8. Nothing when parse
        refuses them. A writer that changes a document in place starts from this text. */
    static std::optional<std::string> readableText (const void* bytes, std::size_t numBytes, Limits limits);

    /** Parses text (the clipboard's, for one); null when refused. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Limits limits);

    /** Reads a regular file of at most limits.maxBytes (never waiting on a FIFO or device, see
        readRegularFile) and parses it; null when it cannot be read or is refused. */
    static std::unique_ptr<juce::XmlElement> readFile (const juce::File& file, Limits limits);

    /** The encoding that the XML declaration at the start of a document names (after a
        byte-order mark), as written; empty when there is no declaration or it names none. An
        encoding name is ASCII letters, digits, ".", "_" and "-", so the text is always ASCII.
        Any thread. */
    static juce::String declaredEncoding (const void* bytes, std::size_t numBytes);

    /** Whether name is one of ISO 8859-1's names, letter case ignored: those the IANA registry
        lists for it that an XML declaration can hold (ISO-8859-1, ISO_8859-1, iso-ir-100, latin1,
        l1, IBM819, CP819, csISOLatin1) and ISO8859-1 as Unix locales spell it. Not windows-1252,
        whose bytes 0x80 to 0x9F are other characters. */
    static bool isLatin1Name (const juce::String& name);

    /** Why a document is refused, for telling the user. */
    enum class Refusal
    {
        none,
        /** More bytes than the kind's limit. */
        tooLarge,
        /** A document that would be read but for elements nested deeper than the kind's limit. */
        tooDeep,
        /** Anything else: not plain XML, not UTF-8, empty, or a file that cannot be read. */
        notPlainXml
    };

    /** Why parse refuses these bytes (none when its check lets them through). Any thread. */
    static Refusal check (const void* utf8, std::size_t numBytes, Limits limits);

    /** Why readFile refuses a file: tooLarge for a regular file above the byte limit, otherwise as
        check on what it holds. Any thread. */
    static Refusal checkFile (const juce::File& file, Limits limits);
};
} // namespace torvel
