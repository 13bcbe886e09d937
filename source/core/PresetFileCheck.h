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

/** Whether the bytes begin as UTF-16 text: a UTF-16 byte-order mark in either byte order, or
    "<?" or "<" and a letter written in two bytes each (a declaration naming UTF-16 without a
    mark). Such a preset is refused for its encoding, not taken for some other file. */
bool isUtf16Text (const juce::MemoryBlock& bytes);

/** What the user is told of a preset file that readRegularFile does not read with the preset
    limit: that it does not exist, is larger than the limit, or cannot be read (a folder, a FIFO,
    a device, no permission). */
juce::String describeUnreadablePreset (const juce::File& file);

/** What the user is told of a preset's bytes that GuardedXmlReader refuses as a preset file: too
    large, nested too deep, written in UTF-16 (isUtf16Text), not UTF-8 text (and not declared
    ISO 8859-1), in an encoding that cannot be read, or not valid XML. */
juce::String describeRefusedPreset (const juce::MemoryBlock& bytes);
} // namespace torvel
