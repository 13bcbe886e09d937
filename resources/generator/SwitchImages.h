#pragma once

#include <juce_graphics/juce_graphics.h>

/** Switches, buttons, lamps and small parts of the panel, each as an off and an on image at twice
    the size they are shown. */
namespace skin
{
/** Ivory rocker tab of the voice and footage switches, 128 x 300: off rests on its upper half,
    on on its lower half. */
juce::Image renderRocker (bool isOn);

/** Red rocker of the "SPEAKERS" switch, 98 x 140. */
juce::Image renderRedRocker (bool isOn);

/** Small slide switch of the tuning page, 78 x 44. */
juce::Image renderSlideSwitch (bool isOn);

/** Round push button of the tuning page, 68 x 66. */
juce::Image renderPushButton (bool isOn);

/** Square tempo-sync button of the echo pedal, 40 x 40. */
juce::Image renderSyncButton (bool isOn);

/** Pedal on/off toggle with its LED, 70 x 51. */
juce::Image renderStompToggle (bool isOn);

/** Jewel lamp beside the pedal tray, 54 x 128. */
juce::Image renderFxLamp (bool isOn);

/** Page tab at the left cheek, 67 x 112. */
juce::Image renderPageTab (bool isOn);

/** Panel screw, 24 x 24; variant 0..3 turns the cross. */
juce::Image renderScrew (int variant);

/** Padlock badge, 64 x 64, closed or open. */
juce::Image renderPadlock (bool isClosed);
} // namespace skin
