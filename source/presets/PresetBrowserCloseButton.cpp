#include "PresetBrowserCloseButton.h"

namespace torvel
{
namespace
{
constexpr float hoverCorner = 5.0f;
constexpr float hoverAlpha = 0.75f;
constexpr float pressedAlpha = 0.95f;
constexpr float crossInset = 5.0f;
constexpr float crossThickness = 1.6f;
} // namespace

PresetBrowserCloseButton::PresetBrowserCloseButton (const juce::String& buttonName)
    : juce::Button (buttonName)
{
}

void PresetBrowserCloseButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
    {
        g.setColour (hoverColour.withAlpha (shouldDrawButtonAsDown ? pressedAlpha : hoverAlpha));
        g.fillRoundedRectangle (area, hoverCorner);
    }

    g.setColour (shouldDrawButtonAsDown ? pressedIconColour : iconColour);
    const auto cross = area.reduced (crossInset);
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, crossThickness);
    g.drawLine ({ cross.getTopRight(), cross.getBottomLeft() }, crossThickness);
}
} // namespace torvel
