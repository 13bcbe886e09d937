#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The about window over the whole plug-in window; hidden until shown. Message thread. */
class AboutWindow final : public juce::Component
{
public:
    AboutWindow() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
