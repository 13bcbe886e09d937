#include "GuardedXmlReader.h"

#include "RegularFileReader.h"
#include "XmlStructureCheck.h"

#include <cstring>
#include <limits>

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
} // namespace

std::unique_ptr<juce::XmlElement> GuardedXmlReader::parse (const void* utf8, std::size_t numBytes, Limits limits)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > limits.maxBytes)
        return {};

    const auto* text = static_cast<const char*> (utf8);
    if (startsWithByteOrderMark (text, numBytes))
    {
        text += byteOrderMarkBytes;
        numBytes -= byteOrderMarkBytes;
    }

    // The check refuses zero bytes (as control characters) and anything but strict UTF-8.
    if (! isPlainXmlDocument (text, numBytes, limits.maxDepth))
        return {};

    // The limits keep the length well inside an int. The parser reads from text, never from a
    // file, so a document cannot make it open one.
    return juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (numBytes)));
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

    const auto* text = static_cast<const char*> (utf8);
    if (startsWithByteOrderMark (text, numBytes))
    {
        text += byteOrderMarkBytes;
        numBytes -= byteOrderMarkBytes;
    }

    if (isPlainXmlDocument (text, numBytes, limits.maxDepth))
        return Refusal::none;
    // The check reads without recursion, so a second pass without the depth limit is safe.
    return isPlainXmlDocument (text, numBytes, unlimitedDepth) ? Refusal::tooDeep : Refusal::notPlainXml;
}

GuardedXmlReader::Refusal GuardedXmlReader::checkFile (const juce::File& file, Limits limits)
{
    if (const auto bytes = readRegularFile (file, limits.maxBytes))
        return check (bytes->getData(), bytes->getSize(), limits);

    // Only a regular file has a size (a FIFO or a device has none), so nothing here is read.
    const bool isTooLarge = file.existsAsFile() && file.getSize() > static_cast<juce::int64> (limits.maxBytes);
    return isTooLarge ? Refusal::tooLarge : Refusal::notPlainXml;
}
} // namespace torvel
