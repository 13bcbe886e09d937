#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace controlstest
{
/** A 900 by 626 window on the display, as the plug-in window is: the keyboard finds the key under
    a point only in a component that is really on screen. */
struct TestWindow : juce::Component
{
    TestWindow()
    {
        setBounds (0, 0, 900, 626);
        addToDesktop (0);
        setVisible (true);
    }
};
} // namespace controlstest
