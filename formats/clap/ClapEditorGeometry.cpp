#include "ClapEditorGeometry.h"

#include <cmath>
#include <limits>

namespace clapadapter::ClapEditorGeometry
{
namespace
{
// A continued fraction of a double settles long before this many terms.
constexpr int maxFractionTerms = 64;
constexpr double ratioTolerance = 1.0e-9;
// Keeps physical sizes well inside what X11 (16-bit window sizes) and the host can take.
constexpr double maxPhysicalLength = 32767.0;
} // namespace

std::pair<std::uint32_t, std::uint32_t> aspectRatio (double ratio) noexcept
{
    if (! (std::isfinite (ratio) && ratio > 0.0))
        return { 0, 0 };

    // Convergents h/k of the continued fraction of ratio.
    std::uint64_t hPrevious = 0, h = 1;
    std::uint64_t kPrevious = 1, k = 0;
    double x = ratio;

    for (int term = 0; term < maxFractionTerms; ++term)
    {
        const double whole = std::floor (x);
        if (whole > static_cast<double> (maxRatioTerm))
            break;

        const auto a = static_cast<std::uint64_t> (whole);
        const std::uint64_t hNext = a * h + hPrevious;
        const std::uint64_t kNext = a * k + kPrevious;
        if (hNext > maxRatioTerm || kNext > maxRatioTerm)
            break;

        hPrevious = std::exchange (h, hNext);
        kPrevious = std::exchange (k, kNext);

        const double fraction = x - whole;
        if (std::abs (ratio - static_cast<double> (h) / static_cast<double> (k)) <= ratioTolerance * ratio || fraction <= 0.0)
            break;
        x = 1.0 / fraction;
    }

    if (k == 0 || h == 0)
        return { 0, 0 };

    return { static_cast<std::uint32_t> (h), static_cast<std::uint32_t> (k) };
}

std::uint32_t toPhysical (int logical, double scale) noexcept
{
    const double physical = std::round (static_cast<double> (logical) * scale);
    return static_cast<std::uint32_t> (juce::jlimit (1.0, maxPhysicalLength, physical));
}

int toLogical (std::uint32_t physical, double scale) noexcept
{
    const double logical = scale > 0.0 ? std::round (static_cast<double> (physical) / scale) : static_cast<double> (physical);
    return static_cast<int> (juce::jlimit (1.0, maxPhysicalLength, logical));
}

juce::Rectangle<int> constrain (juce::ComponentBoundsConstrainer* constrainer, juce::Rectangle<int> current, int width, int height)
{
    juce::Rectangle<int> bounds (current.getX(), current.getY(), juce::jmax (1, width), juce::jmax (1, height));
    if (constrainer == nullptr)
        return bounds.withPosition (0, 0);

    const double ratio = constrainer->getFixedAspectRatio();
    if (ratio > 0.0)
    {
        // The largest size of the editor's shape that fits the host's offer; the limits below
        // then keep the shape, widening past the offer only to reach the minimum size.
        const int fittingWidth = juce::jmin (bounds.getWidth(), juce::roundToInt (bounds.getHeight() * ratio));
        bounds.setSize (juce::jmax (1, fittingWidth), juce::jmax (1, juce::roundToInt (fittingWidth / ratio)));
        constrainer->checkBounds (bounds, current, {}, false, false, false, true);
    }
    else
    {
        constrainer->checkBounds (bounds, current, {}, false, false, true, true);
    }

    return bounds.withPosition (0, 0);
}
} // namespace clapadapter::ClapEditorGeometry
