#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The small red badge over the top bar's notifications button: the number of unread notices in
    a rounded box, nothing at all while the number is 0. Clicks pass through to the button under
    it. Message thread. */
class TorvelTopNotificationAmount : public juce::Component
{
public:
    TorvelTopNotificationAmount();

    void paint (juce::Graphics& g) override;

    int cornerSize = 1;
    /** The number shown; the owner repaints after changing it. */
    int amount = 0;
    juce::Colour backgroundColour { 0xffe74f47 };
    juce::Colour textColour = juce::Colours::white.darker (0.05f);
};
} // namespace torvel
