#include "TorvelTopBox.h"

namespace torvel
{
TorvelTopBox::TorvelTopBox()
{
    setInterceptsMouseClicks (false, false);
}

void TorvelTopBox::paint (juce::Graphics& g)
{
    paintPanel (g, getWidth(), getHeight(), static_cast<float> (cornerSize), fillColour, outlineColour, shadowColour);
}

void TorvelTopBox::paintPanel (juce::Graphics& g, int width, int height, float corner, juce::Colour fill, juce::Colour outline, juce::Colour shadow)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    // The shadow is one pixel taller than the fill: only its bottom edge shows below the outline.
    const juce::Rectangle<float> body (1.0f, 1.0f, w - 2.0f, h - 3.0f);
    const juce::Rectangle<float> withShadow (1.0f, 1.0f, w - 2.0f, h - 2.0f);

    g.setColour (fill);
    g.fillRoundedRectangle (body, corner);
    g.setColour (shadow);
    g.drawRoundedRectangle (withShadow, corner, 1.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (body, corner, 1.0f);
}
} // namespace torvel
