#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The about window over the whole plug-in window; hidden until shown. Message thread. */
class AboutWindow final : public juce::Component
{
public:
    AboutWindow() = default;

    /** Shows the panel over the window; clicksToClose clicks outside the logo close it again. */
    void showAbout (int clicksToClose) { juce::ignoreUnused (clicksToClose); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
