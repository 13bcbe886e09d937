#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A groove across the panel: a dark line along the top edge with a light one below it, each one
    pixel thick; 2 pixels high in the plug-in window. Buffered, and transparent to the mouse.
    Message thread. */
class HorizontalSeparator : public juce::Component
{
public:
    HorizontalSeparator();

    void paint (juce::Graphics& g) override;
    void resized() override;

    static const juce::Colour darkColour;
    static const juce::Colour lightColour;
};
