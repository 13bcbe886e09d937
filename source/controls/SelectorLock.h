#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The lock side of a value or image selector (ValueBox, ImageBox): the parameter lock with its
    badge and its context menu, and the random lock that only the boxes keep. The box owns one,
    adds the badge to itself, shows controlMenu on a context click and sends the message that
    choose returns.

    The context menu holds the "Parameter Lock" submenu ("Lock" or "Unlock", separator, "Lock
    All", "Unlock All", with the ids of BoxMenuId) while lockEnabled, and nothing otherwise. No
    menu offers the random-lock ids 1 to 4; a box that handles them acts on them all the same.
    Message thread. */
class SelectorLock
{
public:
    /** lockEnabledInitially: whether the parameter lock is offered from the start. */
    explicit SelectorLock (bool lockEnabledInitially);

    /** Adds the badge to box as a hidden child at (2, 2, 13, 13), showing the padlock and letting
        clicks through. */
    void attachBadge (juce::Component& box);

    /** A context click shows the menu only while one of the locks is offered. */
    bool offersMenu() const noexcept { return lockEnabled || randomLockEnabled; }

    /** Rebuilds controlMenu from the lock state, its padlock icons drawn in iconColour (the box's
        juce::Label::textColourId). */
    void updateControlMenu (juce::Colour iconColour);

    /** Acts on a context-menu result (BoxMenuId) from firstHandledId to BoxMenuId::unlockAll and
        returns the message to send; any other result changes nothing and returns an empty
        string. Lock and unlock store locked and show or hide the badge while lockEnabled, and copy
        the lock into randomLocked while randomLockEnabled; the random lock and unlock set and clear
        randomLocked while randomLockEnabled. */
    juce::String choose (int result, int firstHandledId);

    /** Style 4 decodes the padlock again; with every style the badge then shows badgeImage. */
    void setLockIconStyle (int style);

    /** The parameter lock is offered. */
    bool lockEnabled;
    bool locked = false;
    /** The random lock is offered; it then follows the parameter lock. */
    bool randomLockEnabled = false;
    /** Locked against randomising. */
    bool randomLocked = false;
    /** The 13 by 13 padlock over the box's top left corner, shown while locked. */
    juce::ImageComponent lockBadge;
    /** The 64 by 64 padlock that the badge draws scaled down. */
    juce::Image badgeImage;
    /** The context menu, rebuilt before each showing. */
    juce::PopupMenu controlMenu;

private:
    JUCE_DECLARE_NON_COPYABLE (SelectorLock)
};
} // namespace torvel
