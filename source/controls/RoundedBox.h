#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** A rounded panel drawn as TorvelTopBox draws, with an animator of its own to move or fade it.
    Clicks fall through to what lies beneath. Message thread. */
class RoundedBox : public juce::Component
{
public:
    RoundedBox();

    void paint (juce::Graphics& g) override;

    int cornerSize = 3;
    juce::Colour fillColour { 0xff1f2020 };
    juce::Colour outlineColour { 0xff000000 };
    juce::Colour shadowColour = juce::Colour (0xff232526).darker (0.1f);
    juce::ComponentAnimator animator;
};
} // namespace torvel
