#pragma once

// Comparing what a window showed at two moments, as X11ScreenReader reads it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hosttest
{
/** A control's menu ("Parameter Lock", "MIDI Learn", ...) covers some 140 by 50 pixels of the
    editor or more; a switch that changes its picture, or a knob that shows its value, far fewer. */
constexpr std::size_t controlMenuPixels = 5000;

/** How many pixels of two pictures of the same area differ; every pixel of the larger when their
    sizes differ. */
inline std::size_t differingPixels (const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    if (a.size() != b.size())
        return std::max (a.size(), b.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i] ? 1u : 0u;
    return count;
}

/** True when the pixels are not all of one colour: a window not yet painted reads as one. */
inline bool isPainted (const std::vector<std::uint32_t>& pixels)
{
    return ! pixels.empty() && std::any_of (pixels.begin(), pixels.end(), [&] (std::uint32_t p) { return p != pixels.front(); });
}
} // namespace hosttest
