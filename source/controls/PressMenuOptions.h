#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** Where a popup menu that a press opens at its point goes: beside the point. Every such menu (a
    box's list, a control's lock and learn menu) takes its options from here.

    juce::PopupMenu judges the buttons and the pointer live, on a timer: once the pointer has been
    over its window while a button was down, a release more than a quarter of a second after the
    window opened picks the item under the pointer. A menu opened with the pointer on its first
    item would thus take the release of the press that opened it as a choice whenever that release
    is handled late: a click held a little longer, or any click or tap whose release a busy machine
    handles after the timer saw the button down. So the menu goes beside the point instead: its
    first row level with the press, its near edge gapPixels away on whichever side of the point has
    room (juce::PopupMenu's own choice for a target without height), so the pointer stays outside it
    until it moves onto it. Dragging onto an item and releasing there picks it, as a later click
    does. The gap is at least gapPixels of the screen's pixels and of the target's, so it holds in a
    scaled window. Message thread. */
class PressMenuOptions
{
public:
    PressMenuOptions() = delete;

    /** Options for a menu opened by press, against target (which decides the menu's look and
        feel, its parent and its scale), at the press's point on the screen. */
    static juce::PopupMenu::Options at (const juce::MouseEvent& press, juce::Component& target);

    /** The screen area such options target: a strip without height through the point, reaching
        gapPixels (times the target's scale, when that is above 1) to either side of it. */
    static juce::Rectangle<int> targetAreaAt (juce::Point<float> screenPoint, const juce::Component& target);

    /** The smallest distance between the point and the menu's near edge: more than the rounding of
        a scaled window's coordinates and a hand's tremor while it holds a button, less than a
        pointer moved on purpose. */
    static constexpr float gapPixels = 3.0f;
};
} // namespace torvel
