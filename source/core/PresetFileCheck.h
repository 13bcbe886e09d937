#pragma once

#include <juce_core/juce_core.h>

namespace torvel
{
/** The verification text of a preset's bytes: each of the first (up to) 4096 bytes written in
    lower-case hexadecimal without leading zeros, one after another (the bytes 0x3C, 0x0A give
    "3ca"). */
juce::String presetVerificationText (const juce::MemoryBlock& bytes);

/** True when the bytes are not empty and their verification text contains marker. */
bool presetBytesCarryMarker (const juce::MemoryBlock& bytes, const juce::String& marker);
} // namespace torvel
