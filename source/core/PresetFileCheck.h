#pragma once

#include <juce_core/juce_core.h>

namespace torvel
{
/** The verification text of a file: each of its first (up to) 4096 bytes written in lower-case
    hexadecimal without leading zeros, one after another (the bytes 0x3C, 0x0A give "3ca"). Empty for
    a file that cannot be read. */
juce::String presetVerificationText (const juce::File& file);

/** True when the file exists, is not empty and its verification text contains marker. */
bool presetFileCarriesMarker (const juce::File& file, const juce::String& marker);
} // namespace torvel
