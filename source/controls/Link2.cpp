/*
 * Draws through Link's shared static painter, so only the colour differs here.
 */
#include "Link2.h"

#include "Link.h"

const juce::Colour Link2::colour = juce::Colour (0xff727a81).brighter (0.16f);

Link2::Link2()
{
    setBufferedToImage (true);
}

void Link2::paint (juce::Graphics& g)
{
    Link::paintCorner (g, getWidth(), getHeight(), colour);
}
