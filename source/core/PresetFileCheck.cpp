#include "PresetFileCheck.h"

namespace torvel
{
juce::String presetVerificationText (const juce::MemoryBlock& bytes)
{
    constexpr std::size_t maxBytes = 4096;
    const auto numBytes = juce::jmin (maxBytes, bytes.getSize());

    juce::MemoryOutputStream text;
    for (std::size_t i = 0; i < numBytes; ++i)
        text << juce::String::toHexString (static_cast<int> (static_cast<juce::uint8> (bytes[i])));

    return text.toString();
}

bool presetBytesCarryMarker (const juce::MemoryBlock& bytes, const juce::String& marker)
{
    return bytes.getSize() > 0 && presetVerificationText (bytes).contains (marker);
}
} // namespace torvel
