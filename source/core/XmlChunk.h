#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace torvel
{
/** The host chunk of an XML state: the bytes "VC2!", the text length as a 32-bit little-endian
    number, the XML document on one line, then one zero byte (JUCE's layout for XML state). */
void writeXmlChunk (const juce::XmlElement& element, juce::MemoryBlock& destination);

/** Reads a host chunk. The data is outside input and is refused whole (null) or read whole:
    anything of 8 bytes or less, without the magic, with a stated length of 0 or less, above the
    host chunk's limit or beyond the bytes received (a chunk cut short), and any text that
    GuardedXmlReader refuses (a zero byte inside it, a root element left open, declarations, deep
    nesting) gives null. Bytes after the stated text (the closing zero) are not looked at. Never
    reads outside the data. */
std::unique_ptr<juce::XmlElement> readXmlChunk (const void* data, int sizeInBytes);
} // namespace torvel
