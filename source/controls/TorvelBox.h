#pragma once

#include "../core/TorvelParameterChoice.h"
#include "ControlCommandState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torvel
{
/** The framework's combo box for a choice parameter: item id = choice index + 1. It shows the
    parameter's choice, lets the user pick another from the combo popup, with the wheel, or by
    clicking the box when its chevron arrows are on (left half back, right half forward; with edge
    zones only the outer fifths step and the middle opens the popup). Stepped selections reach the
    listeners at most once per 100 ms, the last of a quick series 100 ms after it, and hold off
    refreshes from the parameter for a second. An image per item can cover the whole box.

    Like the knob and the button it never writes its parameter (the owner is its listener and
    does), and it carries the lock badge and the parameter-lock and MIDI-learn context menu, with
    the box ids (BoxMenuId); the commands reach the owner as action messages (ControlMessage). It
    also keeps a random lock of its own that follows the parameter lock while it is enabled.
    Message thread. */
class TorvelBox : public juce::ComboBox, public juce::ActionBroadcaster, public juce::MultiTimer
{
public:
    /** The ids of the box's timers. */
    struct TimerId
    {
        enum : int
        {
            /** After a step: shows both arrows again at their resting opacity. */
            arrowFlash = 0,
            /** While the combo popup may be open. */
            popupWatch = 1,
            /** Holds off refreshes from the parameter after the user chose an item. */
            interactionHold = 2,
            /** Runs for 100 ms after a stepped selection was applied. */
            throttleWindow = 10,
            /** Applies pendingIndex once the throttle window is over. */
            deferredSelect = 11
        };
    };

    TorvelBox();
    ~TorvelBox() override;

    /** Binds parameter (may be null: no lock features, no refreshes) and lays the box out at x, y,
        width, height; selects the parameter's choice and shows the item images when items carry
        them, so call it after adding the items. */
    void setup (TorvelParameterChoice* parameterToUse, int x, int y, int width, int height);

    /** Registers the owner as selection listener and as receiver of the action messages; either
        may be null. */
    void addListeners (juce::ComboBox::Listener* boxListener, juce::ActionListener* actionListener);

    /** Adds an item; a valid image is kept as the item's picture (give every item one or none).
        skipLast: arrow stepping never lands on the last item (the last call decides). */
    void addItem (const juce::String& text, int itemId, const juce::Image& image, bool skipLast);
    /** Removes the items and their images. */
    void clear (juce::NotificationType notification = juce::sendNotificationAsync);

    /** Selects the parameter's choice without notifying listeners. Without force nothing changes
        while the user is choosing (a step less than a second ago, the popup open or just
        closed). */
    void updateFromParameter (bool force);
    /** The selected item as the parameter's normalised value, 0 .. 1; 0 without a parameter. */
    float getNormalisedValue() const;
    int getSelectedIndex() const { return getSelectedItemIndex(); }

    /** The owner's back channel: the controller bound to the parameter, -1 for none. */
    void setLearnedCC (int controller);
    /** Stored for the owner; false also ends learning. */
    void setLearnActive (bool isActive);
    void setLockEnabled (bool shouldBeEnabled);
    /** Stores the parameter lock (and the random lock while that is enabled) and shows the badge
        when the visible box is locked with the lock feature on. */
    void setLocked (bool shouldBeLocked);
    /** False also clears the random lock. */
    void setRandomLockEnabled (bool shouldBeEnabled);
    /** Stored only while the random lock is enabled. */
    void setRandomLocked (bool shouldBeLocked);
    void setLockIconPosition (int x, int y);
    /** Style 4 decodes the padlock again; every style then shows it in the badge. */
    void setLockIconStyle (int style);
    /** Puts the badge back as construction leaves it: hidden at (2, 2). */
    void initLockBadge();

    /** Arrows on or off. edgeZonesOnly: only the outer fifths step. sizeOfArrows: side of the
        square each chevron fits into, -1 for the box height minus 8. */
    void setShowArrows (bool show, bool edgeZonesOnly, int sizeOfArrows);
    /** Horizontal inset of both arrows; lays them out again. */
    void setArrowMargin (int margin);
    /** Shows the arrows at opacity alpha (hidden at 0). */
    void setArrowsAlpha (float alpha);

    /** One item forward or back (wrapping, skipping disabled items), paced. */
    void stepToNext();
    void stepToPrevious();
    /** Selects the item at index, paced; a negative index or one past the last item is
        ignored. */
    void selectItemThrottled (int index);
    /** Shows the selected item's image, when items have images. */
    void updateItemImage();

    void setFontHeight (float height);
    float getFontHeight() const noexcept { return fontHeight; }
    /** Takes the look-and-feel in effect for the box and its context menu. */
    void refreshLookAndFeel();

    /** Rebuilds controlMenu from the command state. */
    void updateControlMenu();
    /** Acts on a menu item id (BoxMenuId) and sends its message; 0 or another id does nothing. */
    void popupMenuCallback (int result);

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void resized() override;
    void timerCallback (int timerId) override;

    /** The lock and learn state that the owner reads and writes (box ids). */
    ControlCommandState commands { ControlCommandState::boxIds };
    /** Stored by setLearnActive for the owner. */
    bool learnActive = false;
    /** Swaps the left and right mouse buttons for this box. */
    bool leftHandedMouse = false;
    /** The box offers the random lock and copies the parameter lock into it. */
    bool randomLockEnabled = false;
    /** The parameter is locked against randomising. */
    bool randomLocked = false;
    /** The 13 by 13 padlock over the box's top left corner. */
    juce::ImageComponent lockBadge;
    /** The 64 by 64 padlock that the badge draws scaled down. */
    juce::Image badgeImage;
    /** The context menu, rebuilt before each showing. */
    juce::PopupMenu controlMenu;
    /** Arrow stepping never lands on the last item. */
    bool skipLastWhenStepping = false;
    /** The item index that the next deferred stepped selection applies. */
    int pendingIndex = 1;
    /** One image per item, in item order. */
    juce::Array<juce::Image> itemImages;
    /** The selected item's image over the whole box. */
    juce::ImageComponent itemImage;
    bool showItemImages = false;
    std::unique_ptr<juce::Drawable> leftArrow;
    std::unique_ptr<juce::Drawable> rightArrow;
    /** Clicks step through the items; the arrows exist. */
    bool arrowsEnabled = false;
    /** Only the outer fifths of the box step; the middle opens the popup. */
    bool edgeZones = false;
    /** Side of each arrow's square; -1 for the box height minus 8. */
    int arrowSize = 20;
    int arrowMargin = 0;
    juce::ComponentAnimator arrowAnimator;
    /** The item id last taken from the parameter. */
    int lastParameterId = -1;
    /** The bound parameter, not owned (it outlives the box); null for none. */
    TorvelParameterChoice* parameter = nullptr;

private:
    float fontHeight = 14.0f;

    /** The index of the first selectable item from start in direction (+1 or -1), wrapping and
        honouring skipLastWhenStepping; -1 when there is none. */
    int findSelectableIndex (int start, int direction) const;
    bool isItemSelectable (int index) const;
    void applySelection (int index);
    /** Shows the stepped side's arrow brightly for a moment. */
    void flashArrow (juce::Drawable* arrow);
    std::unique_ptr<juce::Drawable> createArrow (const char* data, int size, juce::Rectangle<int> area, juce::Colour colour);
    void fadeArrows (float alpha);
    void updateBadge();
    static void menuFinished (int result, TorvelBox* box);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelBox)
};
} // namespace torvel
