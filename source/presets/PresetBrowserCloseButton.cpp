/*
 * Draws two crossing diagonals, inset from the icon area, in whatever colour the graphics context
 * already holds, while the constructor hands the hover fill's corner and strength to the base
 * button.
 */
#include "PresetBrowserCloseButton.h"

namespace torvel
{
namespace
{
constexpr float hoverCorner = 5.0f;
constexpr float hoverAlpha = 0.75f;
constexpr float crossInset = 5.0f;
constexpr float crossThickness = 1.6f;
} // namespace

PresetBrowserCloseButton::PresetBrowserCloseButton (const juce::String& buttonName)
    : PresetBrowserHoverButton (buttonName, hoverCorner, hoverAlpha)
{
}

void PresetBrowserCloseButton::paintIcon (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto cross = area.reduced (crossInset);
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, crossThickness);
    g.drawLine ({ cross.getTopRight(), cross.getBottomLeft() }, crossThickness);
}
} // namespace torvel
