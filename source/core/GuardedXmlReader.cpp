#include "GuardedXmlReader.h"

#include "RegularFileReader.h"
#include "XmlStructureCheck.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace torvel
{
namespace
{
constexpr std::size_t byteOrderMarkBytes = 3;

bool startsWithByteOrderMark (const char* text, std::size_t numBytes)
{
    return numBytes >= byteOrderMarkBytes && juce::CharPointer_UTF8::isByteOrderMark (text);
}

/** A nesting depth that no document within any kind's byte limit reaches. */
constexpr int unlimitedDepth = std::numeric_limits<int>::max();

/** Where the declaration is looked for: far more than any declaration needs. */
constexpr std::size_t maxDeclarationBytes = 1024;

bool isDeclarationSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAsciiLetter (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isEncodingNameChar (char c) noexcept
{
    return isAsciiLetter (c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

/** The place of the encoding name in an XML declaration at the start of text: its offset and
    length. Nothing when text does not begin with a declaration, the declaration names no
    encoding, or what it names is no encoding name. The pseudo-attributes are read as XML writes
    them: a name, "=" with optional space around it, a value in single or double quotes. */
std::optional<std::pair<std::size_t, std::size_t>> findEncodingName (const char* text, std::size_t numBytes)
{
    const std::string_view head (text, std::min (numBytes, maxDeclarationBytes));
    constexpr std::string_view opening ("<?xml");
    if (head.substr (0, opening.size()) != opening || head.size() <= opening.size() || ! isDeclarationSpace (head[opening.size()]))
        return std::nullopt;
    const auto end = head.find ("?>");
    if (end == std::string_view::npos)
        return std::nullopt;

    const auto declaration = head.substr (0, end);
    std::size_t p = opening.size();
    const auto skipSpace = [&] {
        const auto start = p;
        while (p < declaration.size() && isDeclarationSpace (declaration[p]))
            ++p;
        return p != start;
    };

    while (skipSpace() && p < declaration.size())
    {
        const auto nameStart = p;
        while (p < declaration.size() && isAsciiLetter (declaration[p]))
            ++p;
        const auto name = declaration.substr (nameStart, p - nameStart);
        skipSpace();
        if (name.empty() || p >= declaration.size() || declaration[p] != '=')
            return std::nullopt;
        ++p;
        skipSpace();
        if (p >= declaration.size() || (declaration[p] != '"' && declaration[p] != '\''))
            return std::nullopt;
        const auto quote = declaration[p++];
        const auto valueEnd = declaration.find (quote, p);
        if (valueEnd == std::string_view::npos)
            return std::nullopt;

        if (name == "encoding")
        {
            const auto value = declaration.substr (p, valueEnd - p);
            const bool isName = ! value.empty() && isAsciiLetter (value.front()) && std::all_of (value.begin(), value.end(), isEncodingNameChar);
            if (! isName)
                return std::nullopt;
            return std::make_pair (p, value.size());
        }
        p = valueEnd + 1;
    }
    return std::nullopt;
}

void appendLatin1AsUtf8 (std::string& utf8, const char* bytes, std::size_t numBytes)
{
    for (std::size_t i = 0; i < numBytes; ++i)
    {
        const auto byte = static_cast<unsigned char> (bytes[i]);
        if (byte < 0x80)
        {
            utf8 += static_cast<char> (byte);
        }
        else
        {
            utf8 += static_cast<char> (0xC0 | (byte >> 6));
            utf8 += static_cast<char> (0x80 | (byte & 0x3F));
        }
    }
}

/** The text that the checks and the parser see of a document's bytes: past a byte-order mark
    and, for a kind that reads declared Latin-1, a document that declares ISO 8859-1 turned into
    UTF-8, every byte (a zero byte too, which the check then refuses) the character of its value;
    its declaration then names UTF-8, as the text now is. */
class DocumentText
{
public:
    DocumentText (const char* bytes, std::size_t numBytes, const GuardedXmlReader::Limits& limits)
        : text (bytes, numBytes)
    {
        if (startsWithByteOrderMark (bytes, numBytes))
        {
            text.remove_prefix (byteOrderMarkBytes);
            return;
        }
        if (! limits.readsDeclaredLatin1)
            return;

        const auto encodingName = findEncodingName (bytes, numBytes);
        if (! encodingName.has_value())
            return;
        const auto [nameStart, nameLength] = *encodingName;
        if (! GuardedXmlReader::isLatin1Name (juce::String (bytes + nameStart, nameLength)))
            return;

        converted.reserve (numBytes * 2);
        appendLatin1AsUtf8 (converted, bytes, nameStart);
        converted += "UTF-8";
        appendLatin1AsUtf8 (converted, bytes + nameStart + nameLength, numBytes - nameStart - nameLength);
        text = converted;
    }

    DocumentText (const DocumentText&) = delete;
    DocumentText& operator= (const DocumentText&) = delete;

    const char* data() const noexcept { return text.data(); }
    std::size_t size() const noexcept { return text.size(); }

private:
    std::string converted;
    std::string_view text;
};
} // namespace

std::unique_ptr<juce::XmlElement> GuardedXmlReader::parse (const void* utf8, std::size_t numBytes, Limits limits)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > limits.maxBytes)
        return {};

    const DocumentText text (static_cast<const char*> (utf8), numBytes, limits);

    // The check refuses zero bytes (as control characters) and anything but strict UTF-8.
    if (! isPlainXmlDocument (text.data(), text.size(), limits.maxDepth))
        return {};

    // The limits keep the length well inside an int (twice the limit for a document turned from
    // Latin-1 into UTF-8). The parser reads from text, never from a file, so a document cannot
    // make it open one.
    return juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
}

std::optional<std::string> GuardedXmlReader::readableText (const void* bytes, std::size_t numBytes, Limits limits)
{
    if (bytes == nullptr || numBytes == 0 || numBytes > limits.maxBytes)
        return std::nullopt;

    const DocumentText text (static_cast<const char*> (bytes), numBytes, limits);
    if (! isPlainXmlDocument (text.data(), text.size(), limits.maxDepth))
        return std::nullopt;
    return std::string (text.data(), text.size());
}

std::unique_ptr<juce::XmlElement> GuardedXmlReader::parse (const juce::String& text, Limits limits)
{
    // The bytes the text holds, counted as bytes: text that JUCE took in unchecked (the X11
    // clipboard's, say) may hold malformed UTF-8, which its own count (getNumBytesAsUTF8) decodes
    // short, so that the check below would see only a part of it.
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = std::strlen (bytes);
    if (numBytes > limits.maxBytes)
        return {};

    return parse (bytes, numBytes, limits);
}

std::unique_ptr<juce::XmlElement> GuardedXmlReader::readFile (const juce::File& file, Limits limits)
{
    const auto bytes = readRegularFile (file, limits.maxBytes);
    if (! bytes.has_value())
        return {};

    return parse (bytes->getData(), bytes->getSize(), limits);
}

GuardedXmlReader::Refusal GuardedXmlReader::check (const void* utf8, std::size_t numBytes, Limits limits)
{
    if (numBytes > limits.maxBytes)
        return Refusal::tooLarge;
    if (utf8 == nullptr || numBytes == 0)
        return Refusal::notPlainXml;

    const DocumentText text (static_cast<const char*> (utf8), numBytes, limits);
    if (isPlainXmlDocument (text.data(), text.size(), limits.maxDepth))
        return Refusal::none;
    // The check reads without recursion, so a second pass without the depth limit is safe.
    return isPlainXmlDocument (text.data(), text.size(), unlimitedDepth) ? Refusal::tooDeep : Refusal::notPlainXml;
}

GuardedXmlReader::Refusal GuardedXmlReader::checkFile (const juce::File& file, Limits limits)
{
    if (const auto bytes = readRegularFile (file, limits.maxBytes))
        return check (bytes->getData(), bytes->getSize(), limits);

    // Only a regular file has a size (a FIFO or a device has none), so nothing here is read.
    const bool isTooLarge = file.existsAsFile() && file.getSize() > static_cast<juce::int64> (limits.maxBytes);
    return isTooLarge ? Refusal::tooLarge : Refusal::notPlainXml;
}
juce::String GuardedXmlReader::declaredEncoding (const void* bytes, std::size_t numBytes)
{
    if (bytes == nullptr)
        return {};
    const auto* text = static_cast<const char*> (bytes);
    if (startsWithByteOrderMark (text, numBytes))
    {
        text += byteOrderMarkBytes;
        numBytes -= byteOrderMarkBytes;
    }
    const auto encodingName = findEncodingName (text, numBytes);
    return encodingName.has_value() ? juce::String (text + encodingName->first, encodingName->second) : juce::String();
}

bool GuardedXmlReader::isLatin1Name (const juce::String& name)
{
    // IANA's ISO_8859-1:1987 holds a colon, which no encoding name in a declaration can.
    static constexpr std::array<const char*, 9> names { { "ISO-8859-1", "ISO_8859-1", "ISO8859-1", "iso-ir-100", "latin1", "l1", "IBM819", "CP819", "csISOLatin1" } };
    return std::any_of (names.begin(), names.end(), [&name] (const char* latin1Name) { return name.equalsIgnoreCase (latin1Name); });
}
} // namespace torvel
