#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** The two audio file formats the product embeds, written byte for byte reproducibly. */
namespace audioassets
{
/** RIFF WAVE bytes: a 16-byte "fmt " chunk of IEEE float (format 3), 32-bit samples, then "data". */
juce::MemoryBlock encodeFloatWav (const std::vector<std::vector<float>>& channels, int sampleRate);

/** Ogg Vorbis bytes of a mono signal, from JUCE's encoder at quality index 4 (a nominal
    86 kbit/s at 44.1 kHz). The stream serial number is fixed so that the bytes repeat exactly. */
juce::MemoryBlock encodeOggVorbis (const std::vector<float>& samples, int sampleRate);

/** Gives every page of an Ogg stream this serial number and recomputes the page checksums; false
    when the data is not a well-formed sequence of Ogg pages. */
bool renumberOggStream (juce::MemoryBlock& file, std::uint32_t serialNumber);
} // namespace audioassets
