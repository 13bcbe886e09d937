/*
 * Shows one line of text in either of two shapes and dismisses it on a click. The constructor
 * leaves the component hidden and fully transparent and fixes the bubble geometry, which paint
 * reads again at each repaint together with the text, font and showArrow. A click starts the fade
 * and then notifies the change listeners.
 */
#include "TorvelBubble.h"

#include "EmbeddedTypefaces.h"

namespace torvel
{
namespace
{
constexpr float cornerSize = 4.0f;
constexpr float arrowBaseWidth = 5.0f;
constexpr float arrowOutlineThickness = 1.2f;
constexpr int fadeOutMs = 300;
} // namespace

TorvelBubble::TorvelBubble()
    : font (EmbeddedTypefaces::atSansSize (defaultFontHeight))
{
    setAlwaysOnTop (true);
    setAlpha (0.0f);
    setVisible (false);

    const auto height = static_cast<float> (getHeight());
    if (arrowPlacement == 1)
    {
        bodyArea = { 0.5f, arrowLength + 0.5f, bodyWidth, bodyHeight };
        arrowTip = { arrowX, 0.0f };
    }
    else if (arrowPlacement == 2)
    {
        bodyArea = { 0.5f, 0.5f, bodyWidth, bodyHeight };
        arrowTip = { arrowX, height - arrowLength };
    }
}

void TorvelBubble::mouseDown (const juce::MouseEvent&)
{
    // A bubble at zero alpha ignores the click, so no fade starts and no change message goes out.
    if (getAlpha() <= 0.0f)
        return;

    animator.fadeOut (this, fadeOutMs);
    sendChangeMessage();
}

void TorvelBubble::paint (juce::Graphics& g)
{
    const auto background = findColour (juce::BubbleComponent::backgroundColourId, false);
    const auto outline = findColour (juce::BubbleComponent::outlineColourId, false);
    const auto ink = findColour (juce::TooltipWindow::textColourId, true);

    if (! showArrow)
    {
        // Half a pixel in on each side keeps the 1 pixel outline inside the bounds instead of
        // being cut in half at the edge.
        const auto area = getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (background);
        g.fillRoundedRectangle (area, cornerSize);
        g.setColour (outline);
        g.drawRoundedRectangle (area, cornerSize, 1.0f);
        g.setFont (font);
        g.setColour (ink);
        g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1, 0.0f);
        return;
    }

    juce::Path bubble;
    bubble.addBubble (bodyArea, getLocalBounds().toFloat(), arrowTip, cornerSize, arrowBaseWidth);
    g.setColour (background);
    g.fillPath (bubble);
    g.setColour (outline);
    g.strokePath (bubble, juce::PathStrokeType (arrowOutlineThickness));
    g.setFont (font);
    g.setColour (ink);
    // Centred in the body alone, so the arrow's share of the height does not shift the text.
    g.drawFittedText (text, bodyArea.toNearestInt(), juce::Justification::centred, 1, 0.0f);
}
} // namespace torvel
