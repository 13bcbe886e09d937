#pragma once

#include <array>
#include <vector>

/** The impulse responses of the reverb and of the speaker cabinet. */
namespace audioassets
{
/** Rate of both impulse responses, Hz. */
inline constexpr int responseSampleRate = 48000;

/** Frames of the reverb response: 13 s. */
inline constexpr int reverbFrames = 624000;

/** Frames of the speaker-cabinet response per channel (about 92 ms). */
inline constexpr int speakerFrames = 4409;

/** The reverb tail: a spring-tank model (three dispersive loops) over a diffuse field, mono. */
std::vector<float> renderReverbResponse();

/** The speaker cabinet: two slightly different channels of a closed 12" cabinet, band-limited
    to roughly 80 Hz .. 6 kHz with a box resonance and cone break-up peaks. */
std::array<std::vector<float>, 2> renderSpeakerResponse();
} // namespace audioassets
