/*
 * Examines a preset's raw bytes and words the message for one that is turned away. The marker test
 * searches a hexadecimal text made from the leading bytes. The refusal message runs the preset
 * reader's check again on the same bytes and, where neither size nor depth is the cause, tests the
 * encoding before it blames the XML. A file that could not be read gets its message from its
 * presence and size alone.
 */
#include "PresetFileCheck.h"

#include "GuardedXmlReader.h"
#include "OutsideText.h"

namespace torvel
{
juce::String presetVerificationText (const juce::MemoryBlock& bytes)
{
    constexpr std::size_t maxBytes = 4096;
    const auto numBytes = juce::jmin (maxBytes, bytes.getSize());

    juce::MemoryOutputStream text;
    // The cast to an unsigned byte comes first: where char is signed, 0xFF would widen to -1 and
    // print as "ffffffff" instead of "ff".
    for (std::size_t i = 0; i < numBytes; ++i)
        text << juce::String::toHexString (static_cast<int> (static_cast<juce::uint8> (bytes[i])));

    return text.toString();
}

bool presetBytesCarryMarker (const juce::MemoryBlock& bytes, const juce::String& marker)
{
    // The text has no borders between bytes, so a match may begin inside one: 0x12, 0x34 give
    // "1234", which contains "23".
    return bytes.getSize() > 0 && presetVerificationText (bytes).contains (marker);
}

namespace
{
static_assert (GuardedXmlReader::presetFile.maxBytes == 1 << 20 && GuardedXmlReader::presetFile.maxDepth == 16, "the texts name the preset reader's limits");

const char* const tooLargeText = "The preset file is larger than 1 MiB.";
const char* const utf16Text = "The preset is written in UTF-16, which cannot be read: presets are read in UTF-8 or ISO-8859-1.";

bool isUtf8Name (const juce::String& name)
{
    return name.equalsIgnoreCase ("UTF-8") || name.equalsIgnoreCase ("UTF8");
}
} // namespace

bool isUtf16Text (const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() < 4)
        return false;
    const auto* b = static_cast<const unsigned char*> (bytes.getData());
    const bool littleEndianMark = b[0] == 0xFF && b[1] == 0xFE;
    const bool bigEndianMark = b[0] == 0xFE && b[1] == 0xFF;
    // The third byte must not be zero, which keeps out a "<" written in four bytes (3C 00 00 00);
    // "<?" in this byte order is 3C 00 3F 00.
    const bool littleEndianStart = b[0] == '<' && b[1] == 0 && b[2] != 0 && b[3] == 0;
    const bool bigEndianStart = b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] != 0;
    return littleEndianMark || bigEndianMark || littleEndianStart || bigEndianStart;
}

juce::String describeUnreadablePreset (const juce::File& file)
{
    if (! file.exists())
        return "The preset file does not exist.";
    // Only a regular file has a size (a FIFO or a device has none), so nothing here is read.
    if (file.existsAsFile() && file.getSize() > static_cast<juce::int64> (GuardedXmlReader::presetFile.maxBytes))
        return tooLargeText;
    return "The preset file cannot be read.";
}

juce::String describeRefusedPreset (const juce::MemoryBlock& bytes)
{
    switch (GuardedXmlReader::check (bytes.getData(), bytes.getSize(), GuardedXmlReader::presetFile))
    {
        case GuardedXmlReader::Refusal::tooLarge:
            return tooLargeText;
        case GuardedXmlReader::Refusal::tooDeep:
            return "The preset is nested deeper than 16 levels.";
        case GuardedXmlReader::Refusal::none:
        case GuardedXmlReader::Refusal::notPlainXml:
            break;
    }
    // Asked before the UTF-8 test: unmarked UTF-16 of plain ASCII characters has only bytes below
    // 0x80, which are UTF-8 too.
    if (isUtf16Text (bytes))
        return utf16Text;

    const auto* text = static_cast<const char*> (bytes.getData());
    auto numBytes = bytes.getSize();
    const bool hasByteOrderMark = numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text);
    if (hasByteOrderMark)
    {
        text += 3;
        numBytes -= 3;
    }

    // A document read as Latin-1 is text whatever its bytes: what is wrong with it is its XML.
    const auto encoding = GuardedXmlReader::declaredEncoding (bytes.getData(), bytes.getSize());
    // A byte-order mark outweighs a Latin-1 declaration, so marked text must be UTF-8 whatever its
    // first line says.
    if ((! hasByteOrderMark && GuardedXmlReader::isLatin1Name (encoding)) || OutsideText::isStrictUtf8 (text, numBytes))
        return "The preset is not valid XML.";

    const juce::String notUtf8 = "The preset is not UTF-8 text.";
    if (hasByteOrderMark)
        return notUtf8;
    // The bytes failed as UTF-8 although nothing else was declared, so the message shows the
    // declaration that Latin-1 text needs.
    if (encoding.isEmpty() || isUtf8Name (encoding))
        return notUtf8 + " A preset written in Latin-1 must say so in its first line: <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    return "The preset is written in \"" + encoding + "\", which cannot be read: presets are read in UTF-8 or ISO-8859-1.";
}
} // namespace torvel
