#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The close control of the preset browser and the save panel: a cross drawn in the icon colour
    (the pressed icon colour while held down) over a rounded hover fill shown while the pointer is
    over it or it is held down. The owner sets the colours and wires the click. Message thread. */
class PresetBrowserCloseButton final : public juce::Button
{
public:
    explicit PresetBrowserCloseButton (const juce::String& buttonName);

    juce::Colour hoverColour { 0xffd8ded8 };
    juce::Colour iconColour { 0xff74746f };
    juce::Colour pressedIconColour { 0xff202020 };

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserCloseButton)
};
} // namespace torvel
