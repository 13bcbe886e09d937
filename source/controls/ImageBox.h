#pragma once

#include "SelectorItems.h"
#include "SelectorLock.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** A selector for a list of named values that shows the current item's image. A click opens the
    list of names as a popup menu beside the point of the press (PressMenuOptions), so that the
    click's own release never picks an item, however long it is held; the mouse wheel moves
    through it. The selection is held as the value of a hidden slider, the first item at 1.0 and
    the last at 0.0, whose listeners hear of every selection (asynchronously); every selection is
    also announced with a change message. The box has no parameter of its own: the owner links the
    slider or the change message to what it controls.

    The box can carry the parameter lock and the random lock (both off at first): a right click or
    Ctrl-click (the left button with leftHandedMouse) then opens the "Parameter Lock" menu, whose
    commands reach the owner as action messages (ControlMessage) and show or hide the lock badge.
    A menu result, a dismissed menu too, makes the wheel rest for 20 ms. Message thread. */
class ImageBox : public juce::Component, public juce::Timer, public juce::ChangeBroadcaster, public juce::ActionBroadcaster
{
public:
    ImageBox();
    ~ImageBox() override;

    void mouseDown (const juce::MouseEvent& event) override;
    /** The hidden slider takes the wheel; a value that lands on another item selects it. */
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void resized() override;
    void timerCallback() override;

    /** Applies a result of the value menu to box (nothing once box has been deleted): selects the
        value index result - 1 (at most the last), shows its image unless keepImage, rebuilds the
        menu, sets the slider with asynchronous notification and sends a change message. 0
        (dismissed) only starts the 20 ms rest. Without values nothing is selected. */
    static void valueMenuCallback (int result, ImageBox* box);

    /** Fills valueMenu from the items and the current position. */
    void rebuildValueMenu();

    /** Rebuilds the context menu from the lock state. */
    void updateControlMenu();
    /** Acts on a context-menu result, BoxMenuId::randomLock to BoxMenuId::unlockAll, and sends its
        message; other results do nothing. */
    void popupMenuCallback (int result);
    /** Style 4 decodes the padlock again; the badge then shows it. */
    void setLockIconStyle (int style);

    /** A new selection leaves displayImage as it is. */
    bool keepImage = false;
    /** One image per display position. */
    juce::Array<juce::Image> itemImages;
    /** The current item's image over the whole box. */
    juce::ImageComponent displayImage;
    /** The selection as a value from 0 to 1 (steps of 0.01); never shown. */
    juce::Slider valueSlider;
    /** The items and the current position. */
    SelectorItems items;
    /** The list of items that a click opens. */
    juce::PopupMenu valueMenu;
    /** The parameter lock and the random lock (both off), the badge and the context menu. */
    SelectorLock lock { false };
    /** Swaps the left and right mouse buttons for this box. */
    bool leftHandedMouse = false;

private:
    /** Applies the value index result - 1, as a menu result or a wheel step does. */
    void select (int result);
    static void contextMenuCallback (int result, ImageBox* box);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageBox)
};
} // namespace torvel
