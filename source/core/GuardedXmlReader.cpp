#include "GuardedXmlReader.h"

#include "RegularFileReader.h"
#include "XmlStructureCheck.h"

namespace torvel
{
namespace
{
constexpr std::size_t byteOrderMarkBytes = 3;

bool startsWithByteOrderMark (const char* text, std::size_t numBytes)
{
    return numBytes >= byteOrderMarkBytes && juce::CharPointer_UTF8::isByteOrderMark (text);
}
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
    const auto numBytes = text.getNumBytesAsUTF8();
    if (numBytes > limits.maxBytes)
        return {};

    return parse (text.toRawUTF8(), numBytes, limits);
}

std::unique_ptr<juce::XmlElement> GuardedXmlReader::readFile (const juce::File& file, Limits limits)
{
    const auto bytes = readRegularFile (file, limits.maxBytes);
    if (! bytes.has_value())
        return {};

    return parse (bytes->getData(), bytes->getSize(), limits);
}
} // namespace torvel
