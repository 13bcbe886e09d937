/*
 * Strokes the L as one open path and adds its dot; the drawing is static so that other components
 * can reuse it in another colour.
 */
#include "Link.h"

const juce::Colour Link::colour (0xff262526);

Link::Link()
{
    setBufferedToImage (true);
}

void Link::paint (juce::Graphics& g)
{
    paintCorner (g, getWidth(), getHeight(), colour);
}

void Link::paintCorner (juce::Graphics& g, int width, int height, juce::Colour lineColour)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    juce::Path path;
    // The insets keep the stroke, 1.25 pixels thick, clear of the edges.
    path.startNewSubPath (4.0f, h - 3.0f);
    path.lineTo (w - 2.0f, h - 3.0f);
    path.lineTo (w - 2.0f, 2.0f);

    g.setColour (lineColour);
    g.strokePath (path, juce::PathStrokeType (lineThickness));
    // The dot is centred on the start of the line.
    g.fillEllipse (2.0f, h - 5.0f, dotSize, dotSize);
}
