#include "XmlChunk.h"

#include <cstring>

namespace torvel
{
namespace
{
// "VC2!" read as a little-endian 32-bit number.
constexpr juce::uint32 chunkMagic = 0x21324356;
constexpr int chunkHeaderBytes = 8;

// State documents nest one level deep and preset files two; JUCE's parser recurses once per
// level, so text nested far deeper could exhaust the calling thread's stack. Such text is refused.
constexpr int maxXmlDepth = 64;

/** Deepest element nesting of XML text, counting opening and closing tags outside comments,
    CDATA sections, processing instructions and quoted attribute values. Stops counting once
    limit is passed. */
int nestingDepth (const juce::String& text, int limit)
{
    auto p = text.getCharPointer();
    int depth = 0;
    int deepest = 0;

    const auto skipPast = [&p] (const char* terminator) {
        const auto found = juce::CharacterFunctions::find (p, juce::CharPointer_ASCII (terminator));
        p = found.isEmpty() ? found : found + static_cast<int> (std::strlen (terminator));
    };

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        const auto next = *(p + 1);
        if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)
        {
            skipPast ("-->");
        }
        else if (p.compareUpTo (juce::CharPointer_ASCII ("<![CDATA["), 9) == 0)
        {
            skipPast ("]]>");
        }
        else if (next == '?')
        {
            skipPast ("?>");
        }
        else if (next == '!' || next == '/')
        {
            if (next == '/')
                --depth;
            skipPast (">");
        }
        else
        {
            // An opening tag: find its end, stepping over quoted attribute values.
            ++p;
            juce::juce_wchar previous = 0;
            while (! p.isEmpty() && *p != '>')
            {
                const auto c = *p;
                if (c == '"' || c == '\'')
                {
                    ++p;
                    while (! p.isEmpty() && *p != c)
                        ++p;
                }

                previous = c;
                if (! p.isEmpty())
                    ++p;
            }

            if (previous != '/')
                deepest = juce::jmax (deepest, ++depth);

            if (! p.isEmpty())
                ++p;
        }

        if (deepest > limit)
            break;
    }

    return deepest;
}
} // namespace

void writeXmlChunk (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    {
        juce::MemoryOutputStream out (destination, false);
        out.writeInt (static_cast<int> (chunkMagic));
        out.writeInt (0); // the length, filled in below
        element.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }

    const auto textBytes = static_cast<juce::uint32> (destination.getSize() - chunkHeaderBytes - 1);
    const auto stored = juce::ByteOrder::swapIfBigEndian (textBytes);
    std::memcpy (static_cast<char*> (destination.getData()) + 4, &stored, sizeof (stored));
}

std::unique_ptr<juce::XmlElement> readXmlChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= chunkHeaderBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != chunkMagic)
        return {};

    const auto statedLength = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (statedLength <= 0)
        return {};

    const auto length = static_cast<size_t> (juce::jmin (statedLength, sizeInBytes - chunkHeaderBytes));
    const auto* text = bytes + chunkHeaderBytes;

    // The text ends at its first zero byte, as a C string would.
    const auto* end = static_cast<const char*> (std::memchr (text, 0, length));
    const auto textBytes = end != nullptr ? static_cast<size_t> (end - text) : length;
    if (textBytes == 0 || ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (textBytes)))
        return {};

    return parseXmlText (juce::String::fromUTF8 (text, static_cast<int> (textBytes)));
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    if (nestingDepth (text, maxXmlDepth) > maxXmlDepth)
        return {};

    return juce::parseXML (text);
}
} // namespace torvel
