/*
 * Draws a dark line at y = 0 and a light one at y = 1 across the full width, into a buffered image
 * that is marked for redrawing when the size changes.
 */
#include "HorizontalSeparator.h"

const juce::Colour HorizontalSeparator::darkColour = juce::Colour (0xff666666).darker (0.4f);
const juce::Colour HorizontalSeparator::lightColour = juce::Colour (0xffbdbdbd).brighter (0.1f).withAlpha (0.75f);

HorizontalSeparator::HorizontalSeparator()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void HorizontalSeparator::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    g.setColour (darkColour);
    g.drawLine (0.0f, 0.0f, width, 0.0f);
    g.setColour (lightColour);
    g.drawLine (0.0f, 1.0f, width, 1.0f);
}

void HorizontalSeparator::resized()
{
    repaint();
}
