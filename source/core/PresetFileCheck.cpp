#include "PresetFileCheck.h"

#include <array>

namespace torvel
{
juce::String presetVerificationText (const juce::File& file)
{
    constexpr int maxBytes = 4096;
    std::array<juce::uint8, maxBytes> bytes {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    const int numRead = in.read (bytes.data(), maxBytes);

    juce::MemoryOutputStream text;
    for (int i = 0; i < numRead; ++i)
        text << juce::String::toHexString (static_cast<int> (bytes[static_cast<size_t> (i)]));

    return text.toString();
}

bool presetFileCarriesMarker (const juce::File& file, const juce::String& marker)
{
    return file.existsAsFile() && file.getSize() > 0 && presetVerificationText (file).contains (marker);
}
} // namespace torvel
