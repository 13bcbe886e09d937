#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The L connector of Link in the light grey of the tuning window. Buffered. Message thread. */
class Link2 : public juce::Component
{
public:
    Link2();

    void paint (juce::Graphics& g) override;

    static const juce::Colour colour;
};
