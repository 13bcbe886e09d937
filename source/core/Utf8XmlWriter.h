#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace torvel
{
/** Writes elements as XML text in UTF-8, laid out as the framework's writer lays them out with
    its default format (a declaration naming UTF-8, CR LF line ends, children indented by two
    spaces, attributes wrapped onto a new line once a line has passed 60 bytes). Where that writer
    spells every character beyond ASCII as a numeric reference (six to eight bytes for a
    two-byte "é"), this one writes its UTF-8 bytes, so a document keeps the size its text has and
    reads back within the preset reader's byte limit. ASCII is written as the framework writes it,
    so a document of ASCII text comes out byte for byte the same. Characters that XML cannot hold
    (control characters, U+FFFE, U+FFFF) are written as references, which the guarded reader then
    refuses: such text is never written as if it were readable. Any thread. */
class Utf8XmlWriter
{
public:
    Utf8XmlWriter() = delete;

    /** The whole document of root: the declaration, a blank line, the element and a line end. */
    static std::string document (const juce::XmlElement& root);

    /** The start tag of element with all its attributes on one line, closed with "/>" when
        isEmpty, else with ">". */
    static std::string startTag (const juce::XmlElement& element, bool isEmpty);
};
} // namespace torvel
