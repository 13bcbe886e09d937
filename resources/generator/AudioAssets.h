#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cstdint>
#include <vector>

/** The sounds compiled into the product: the reverb and speaker-cabinet impulse responses and the
    six case-knock samples. Every signal is computed from fixed seeds. */
namespace audioassets
{
/** Rate of both impulse responses, Hz. */
inline constexpr int responseSampleRate = 48000;

/** Frames of the reverb response: 13 s. */
inline constexpr int reverbFrames = 624000;

/** Frames of the speaker-cabinet response per channel (about 92 ms). */
inline constexpr int speakerFrames = 4409;

/** Rate of the knock samples, Hz. */
inline constexpr int knockSampleRate = 44100;

/** Length of each knock sample, samples (0.18 to 0.21 s). */
inline constexpr std::array<int, 6> knockLengths { { 8896, 9362, 8384, 8640, 7776, 8047 } };

/** The reverb tail: a spring-tank model (three dispersive loops) over a diffuse field, mono. */
std::vector<float> renderReverbResponse();

/** The speaker cabinet: two slightly different channels of a closed 12" cabinet, band-limited
    to roughly 80 Hz .. 6 kHz with a box resonance and cone break-up peaks. */
std::array<std::vector<float>, 2> renderSpeakerResponse();

/** Knock number 0..5 on the wooden case, before encoding; knockLengths[index] samples. */
std::vector<float> renderKnock (int index);

/** RIFF WAVE bytes: a 16-byte "fmt " chunk of IEEE float (format 3), 32-bit samples, then "data". */
juce::MemoryBlock encodeFloatWav (const std::vector<std::vector<float>>& channels, int sampleRate);

/** Ogg Vorbis bytes of a mono signal, from JUCE's encoder at quality index 4 (a nominal
    86 kbit/s at 44.1 kHz). The stream serial number is fixed so that the bytes repeat exactly. */
juce::MemoryBlock encodeOggVorbis (const std::vector<float>& samples, int sampleRate);

/** Gives every page of an Ogg stream this serial number and recomputes the page checksums; false
    when the data is not a well-formed sequence of Ogg pages. */
bool renumberOggStream (juce::MemoryBlock& file, std::uint32_t serialNumber);
} // namespace audioassets
