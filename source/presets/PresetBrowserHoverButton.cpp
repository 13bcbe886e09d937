/*
 * Paints the rounded hover fill first and then hands over to the subclass's paintIcon, so the icon
 * lies on top of the fill and finds its colour already set.
 */
#include "PresetBrowserHoverButton.h"

namespace torvel
{
namespace
{
constexpr float pressedAlpha = 0.95f;
} // namespace

PresetBrowserHoverButton::PresetBrowserHoverButton (const juce::String& buttonName, float corner, float alpha)
    : juce::Button (buttonName)
    , fillCorner (corner)
    , fillAlpha (alpha)
{
}

void PresetBrowserHoverButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
    {
        // withAlpha replaces the colour's own alpha, so even a translucent hoverColour fills at
        // fillAlpha or pressedAlpha.
        g.setColour (hoverColour.withAlpha (shouldDrawButtonAsDown ? pressedAlpha : fillAlpha));
        g.fillRoundedRectangle (area, fillCorner);
    }

    g.setColour (shouldDrawButtonAsDown ? pressedIconColour : iconColour);
    paintIcon (g, area);
}
} // namespace torvel
