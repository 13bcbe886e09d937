#include "PressMenuOptions.h"

#include <cmath>

namespace torvel
{
juce::PopupMenu::Options PressMenuOptions::at (const juce::MouseEvent& press, juce::Component& target)
{
    // The point the press was made at, not where the pointer is by the time it is handled.
    const auto screenPoint = press.eventComponent->localPointToGlobal (press.position);
    return juce::PopupMenu::Options().withTargetComponent (&target).withTargetScreenArea (targetAreaAt (screenPoint, target));
}

juce::Rectangle<int> PressMenuOptions::targetAreaAt (juce::Point<float> screenPoint, const juce::Component& target)
{
    const auto reach = gapPixels * juce::jmax (1.0f, juce::Component::getApproximateScaleFactorForComponent (&target));
    const auto left = static_cast<int> (std::floor (screenPoint.x - reach));
    const auto right = static_cast<int> (std::ceil (screenPoint.x + reach));

    // Without height the area counts as empty: juce::PopupMenu then opens beside it, from its row
    // (up from it in the lower half of the screen), rather than below or above it.
    return { left, juce::roundToInt (screenPoint.y), right - left, 0 };
}
} // namespace torvel
