#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The veil over the whole plug-in window while the skin is re-rendered: a translucent grey with a
    large caption whose dots count up on each timer tick (".", "..", "...", none) inside a dashed
    frame. It takes the mouse without acting on it, so the controls beneath cannot be used. The
    window shows it, runs its timer and hides it again; the dots carry on from where they were at
    the next showing. Message thread. */
class LoadingOverlay : public juce::Component, public juce::Timer
{
public:
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The dots after the caption now. */
    const juce::String& getDots() const noexcept { return dots; }

    /** The caption in front of the dots. */
    static const juce::String& caption();

    static const juce::Colour veilColour;
    static const juce::Colour inkColour;

private:
    juce::String dots;
};
} // namespace torvel
