#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <utility>

namespace clapadapter
{
/** Size arithmetic of the embedded editor: logical (editor) pixels against the host's physical
    pixels, the aspect ratio as a pair of integers, and the editor's own size constraints. */
namespace ClapEditorGeometry
{
/** Largest numerator or denominator of an aspect ratio handed to the host. */
inline constexpr std::uint32_t maxRatioTerm = 10000;

/** The ratio as the smallest pair of integers that matches it (continued fractions, terms up to
    maxRatioTerm); 900 / 626 gives 450 : 313. {0, 0} for a ratio that is not positive and finite. */
std::pair<std::uint32_t, std::uint32_t> aspectRatio (double ratio) noexcept;

/** A logical length in physical pixels at a scale (physical per logical), rounded, at least 1. */
std::uint32_t toPhysical (int logical, double scale) noexcept;

/** A physical length in logical pixels at a scale, rounded, at least 1. */
int toLogical (std::uint32_t physical, double scale) noexcept;

/** The size the constrainer allows for a request of width by height, the editor being stretched
    from its bottom-right corner. With a fixed aspect ratio: the largest size of that shape inside
    the request, within the limits. The request itself when there is no constrainer. */
juce::Rectangle<int> constrain (juce::ComponentBoundsConstrainer* constrainer, juce::Rectangle<int> current, int width, int height);
} // namespace ClapEditorGeometry
} // namespace clapadapter
