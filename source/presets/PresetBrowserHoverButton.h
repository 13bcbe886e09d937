#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The preset library's small drawn buttons: a rounded hover fill while the pointer is over the
    button or it is held down, then the button's own icon in the icon colour (the pressed icon
    colour while held down). The owner sets the colours and wires the click. Message thread. */
class PresetBrowserHoverButton : public juce::Button
{
public:
    juce::Colour hoverColour { 0xffd8ded8 };
    juce::Colour iconColour { 0xff74746f };
    juce::Colour pressedIconColour { 0xff202020 };

protected:
    /** The fill's corner radius and its opacity while hovered (0.95 while held down). */
    PresetBrowserHoverButton (const juce::String& buttonName, float corner, float alpha);

    /** Draws the icon in area (the bounds less a pixel each side), with the graphics context already
        in the icon's colour. */
    virtual void paintIcon (juce::Graphics& g, juce::Rectangle<float> area) = 0;

private:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) final;

    float fillCorner;
    float fillAlpha;

    JUCE_DECLARE_NON_COPYABLE (PresetBrowserHoverButton)
};
} // namespace torvel
