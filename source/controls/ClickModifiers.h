#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The mouse buttons and modifier keys a control acts on: always the ones the event carried, never
    the state of the buttons when the control gets round to the event. A tap (a touchpad's, or any
    click that reaches a busy window after its button is up) is a press and a release at once: only
    the press event still knows which button it was. Message thread. */
class ClickModifiers
{
public:
    ClickModifiers() = delete;

    /** event's buttons and modifier keys, its buttons swapped with leftHanded (swappedForLeftHand). */
    static juce::ModifierKeys of (const juce::MouseEvent& event, bool leftHanded);

    /** modifiers with the left and right mouse buttons swapped for a left-handed user: the left
        button becomes the right one and the right one the left; the middle button and the
        modifier keys stay as they are (a middle click stays a middle click, which no control takes
        for a context click). */
    static juce::ModifierKeys swappedForLeftHand (juce::ModifierKeys modifiers);

    /** A click that asks for a control's context menu rather than its action: Ctrl or the right
        button (after any left-handed swap). */
    static bool isContextClick (juce::ModifierKeys modifiers);
};
} // namespace torvel
