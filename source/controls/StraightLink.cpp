/*
 * Draws the line first and the dot after it, in one colour and at fixed offsets, so that only the
 * line's right end follows the component's width.
 */
#include "StraightLink.h"

#include "Link.h"

const juce::Colour StraightLink::colour = juce::Colour (0xff727a81).brighter (0.16f);

StraightLink::StraightLink()
{
    setBufferedToImage (true);
}

void StraightLink::paint (juce::Graphics& g)
{
    juce::Path path;
    path.startNewSubPath (static_cast<float> (getWidth()) - 2.0f, 4.0f);
    path.lineTo (4.0f, 4.0f);

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (Link::lineThickness));
    g.fillEllipse (2.0f, 2.0f, Link::dotSize, Link::dotSize);
}
