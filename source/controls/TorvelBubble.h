#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** A one-line text in a rounded box, or in a speech bubble whose arrow points up or down (showArrow,
    arrowPlacement). It starts invisible and fully transparent; the owner fades it in with
    animator, and a click fades it out again and sends a change message. Colours: the background
    and outline are the bubble's own juce::BubbleComponent colours, the text takes
    juce::TooltipWindow::textColourId from its parents as well. Message thread. */
class TorvelBubble : public juce::Component, public juce::ChangeBroadcaster
{
public:
    TorvelBubble();

    static constexpr float defaultFontHeight = 14.0f;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** The text's font: by default Open Sans at the system's sans size, height 14. */
    juce::Font font;
    juce::String text;
    /** Draws the speech bubble with its arrow instead of a plain rounded box. */
    bool showArrow = false;
    /** 1: the arrow above the body; 2: below it. */
    int arrowPlacement = 2;
    float bodyWidth = 100.0f;
    float bodyHeight = 20.0f;
    float arrowLength = 10.0f;
    /** Horizontal position of the arrow's tip. */
    float arrowX = 12.5f;
    /** The body and the arrow's tip, worked out once at construction from the settings above. */
    juce::Rectangle<float> bodyArea;
    juce::Point<float> arrowTip;
    juce::ComponentAnimator animator;
};
} // namespace torvel
