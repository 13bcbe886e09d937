#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** A rounded panel of the top bar that frames the preset box and the buttons beside it: a filled
    rounded rectangle with a one-pixel outline and a shadow line just below its bottom edge. Clicks
    fall through to what lies beneath. Message thread. */
class TorvelTopBox : public juce::Component
{
public:
    TorvelTopBox();

    void paint (juce::Graphics& g) override;

    /** Draws the panel into a component of width by height: the fill (one pixel inside, one pixel
        shorter at the bottom), the shadow outline one pixel taller than the fill, then the outline
        over the fill's edge. */
    static void paintPanel (juce::Graphics& g, int width, int height, float corner, juce::Colour fill, juce::Colour outline, juce::Colour shadow);

    int cornerSize = 3;
    juce::Colour fillColour { 0xff1f2020 };
    juce::Colour outlineColour { 0xff000000 };
    juce::Colour shadowColour = juce::Colour (0xff232526).darker (0.1f);
};
} // namespace torvel
