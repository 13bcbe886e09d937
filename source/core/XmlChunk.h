#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace torvel
{
/** The host chunk of an XML state: the bytes "VC2!", the text length as a 32-bit little-endian
    number, the XML document on one line, then one zero byte (JUCE's layout for XML state). */
void writeXmlChunk (const juce::XmlElement& element, juce::MemoryBlock& destination);

/** Reads a host chunk. The data is outside input: anything shorter than 9 bytes, without the magic,
    with a length of 0 or less, or whose text is not valid UTF-8 or not well-formed XML gives null.
    A stated length beyond the data is cut to the bytes present. Never reads outside the data. */
std::unique_ptr<juce::XmlElement> readXmlChunk (const void* data, int sizeInBytes);

/** Parses XML text from outside input (chunk, clipboard, preset file); null when it is not
    well-formed or nests deeper than any state or preset document does. */
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);
} // namespace torvel
