#include "XmlChunk.h"

#include "GuardedXmlReader.h"

#include <cstring>

namespace torvel
{
namespace
{
// "VC2!" read as a little-endian 32-bit number.
constexpr juce::uint32 chunkMagic = 0x21324356;
constexpr int chunkHeaderBytes = 8;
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

    // A stated length beyond the bytes received means the chunk was cut short: what is left of
    // its text must not be applied as if it were the whole state.
    const auto statedLength = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (statedLength <= 0 || statedLength > sizeInBytes - chunkHeaderBytes)
        return {};

    return GuardedXmlReader::parse (bytes + chunkHeaderBytes, static_cast<std::size_t> (statedLength), GuardedXmlReader::hostChunk);
}
} // namespace torvel
