#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A short light-grey connector: a horizontal line at y 4 from the right edge to a dot on its left
    end. Buffered. Message thread. */
class StraightLink : public juce::Component
{
public:
    StraightLink();

    void paint (juce::Graphics& g) override;

    static const juce::Colour colour;
};
