#pragma once

#include <array>
#include <vector>

/** The six case-knock sounds: a knuckle on the wooden case. */
namespace audioassets
{
/** Rate of the knock samples, Hz. */
inline constexpr int knockSampleRate = 44100;

/** Length of each knock sample, samples (0.18 to 0.21 s). */
inline constexpr std::array<int, 6> knockLengths { { 8896, 9362, 8384, 8640, 7776, 8047 } };

/** Knock number 0..5 before encoding: knockLengths[index] samples ending in silence. */
std::vector<float> renderKnock (int index);
} // namespace audioassets
