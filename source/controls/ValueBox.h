#pragma once

#include "SelectorItems.h"
#include "SelectorLock.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** A selector for a list of named values that shows the current item's text. A click opens the
    list as a popup menu (one column, at least as wide as the box) beside the point of the press
    (PressMenuOptions), so that the click's own release never picks an item, however long it is
    held; the mouse wheel moves through it. The selection is held as the value of a hidden slider,
    the first item at 1.0 and the last at 0.0, which the owner may listen to; every selection is
    also announced with a change message. The box has no parameter of its own: the owner links the
    slider or the change message to what it controls.

    The box carries the parameter lock (offered from the start) and the random lock: a right click
    or Ctrl-click (the left button with leftHandedMouse) opens the "Parameter Lock" menu, whose
    commands reach the owner as action messages (ControlMessage) and show or hide the lock badge.
    A menu result, a dismissed menu too, makes the wheel rest for 20 ms. Message thread. */
class ValueBox : public juce::Component, public juce::Timer, public juce::ChangeBroadcaster, public juce::ActionBroadcaster
{
public:
    ValueBox();
    ~ValueBox() override;

    void mouseDown (const juce::MouseEvent& event) override;
    /** The hidden slider takes the wheel; a value that lands on another item selects it. */
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void resized() override;
    void timerCallback() override;

    /** Applies a result of the value menu to box (nothing once box has been deleted): selects the
        value index result - 1 (at most the last), shows its name, sets the slider without
        notification, rebuilds the menu and sends a change message. 0 (dismissed) only starts the
        20 ms rest. Without values the label shows "x". */
    static void valueMenuCallback (int result, ValueBox* box);

    /** Fills valueMenu from the items, the separators and the current position. */
    void rebuildValueMenu();

    /** Rebuilds the context menu from the lock state. */
    void updateControlMenu();
    /** Acts on a context-menu result, BoxMenuId::lock to BoxMenuId::unlockAll, and sends its
        message; other results do nothing. */
    void popupMenuCallback (int result);
    /** Style 4 decodes the padlock again; the badge then shows it. */
    void setLockIconStyle (int style);

    /** The component both menus open against; the first click that opens one stores the box itself
        when there is none (or it has been deleted). Not owned. */
    juce::Component::SafePointer<juce::Component> menuTarget;
    /** The selection as a value from 0 to 1 (steps of 0.001); never shown. */
    juce::Slider valueSlider;
    /** The items and the current position. */
    SelectorItems items;
    /** Ascending display positions that get a separator before them in the menu. */
    juce::Array<int> separatorPositions;
    /** The current item's text over the whole box, centred, 16 pixels high. */
    juce::Label valueLabel;
    /** The list of items that a click opens. */
    juce::PopupMenu valueMenu;
    /** The parameter lock (offered), the random lock, the badge and the context menu. */
    SelectorLock lock { true };
    /** Swaps the left and right mouse buttons for this box. */
    bool leftHandedMouse = false;

private:
    /** Applies the value index result - 1, as a menu result or a wheel step does. */
    void select (int result);
    /** menuTarget, set to the box when there is none. */
    juce::Component& targetForMenus();
    static void contextMenuCallback (int result, ValueBox* box);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueBox)
};
} // namespace torvel
