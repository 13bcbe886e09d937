#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A dark connector in the shape of an L: from a dot near the bottom left corner along the bottom
    edge to the right, then up the right edge. Buffered. Message thread. */
class Link : public juce::Component
{
public:
    Link();

    void paint (juce::Graphics& g) override;

    /** Draws the L connector and its dot in colour into a component of width by height. */
    static void paintCorner (juce::Graphics& g, int width, int height, juce::Colour colour);

    static const juce::Colour colour;
    /** The connectors' line thickness and the side of their dot. */
    static constexpr float lineThickness = 1.25f;
    static constexpr float dotSize = 4.0f;
};
