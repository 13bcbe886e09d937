/*
 * Keeps the lock flags, the badge and the context menu of one box in step. updateControlMenu
 * builds the menu from the flags, and choose takes the menu's result, changes flags and badge, and
 * returns the message for the box to send. The menu is a snapshot, so it must be rebuilt after
 * locked changes. Setting locked directly leaves the badge as it was, since choose is where it is
 * shown or hidden.
 */
#include "SelectorLock.h"

#include "ControlMenu.h"
#include "LockBadge.h"

namespace torvel
{
SelectorLock::SelectorLock (bool lockEnabledInitially)
    : lockEnabled (lockEnabledInitially)
    , badgeImage (LockBadge::decodePadlock())
{
}

void SelectorLock::attachBadge (juce::Component& box)
{
    lockBadge.setImage (badgeImage);
    lockBadge.setInterceptsMouseClicks (false, false);
    box.addChildComponent (lockBadge);
    lockBadge.setBounds (LockBadge::inset, LockBadge::inset, LockBadge::side, LockBadge::side);
}

void SelectorLock::updateControlMenu (juce::Colour iconColour)
{
    controlMenu.clear();
    if (! lockEnabled)
        return;

    // The lock items as the knob's and the button's menu lists them without MIDI learn, under the
    // boxes' ids.
    ControlCommandState lockItems (ControlCommandState::boxIds);
    lockItems.lockEnabled = true;
    lockItems.locked = locked;
    controlMenu.addSubMenu ("Parameter Lock", ControlMenu::build (lockItems, iconColour), true);
}

juce::String SelectorLock::choose (int result, int firstHandledId)
{
    // With firstHandledId 5, results 1 to 4 do nothing, nor does the 0 of a dismissed menu.
    if (result < firstHandledId || result > BoxMenuId::unlockAll)
        return {};

    switch (result)
    {
        case BoxMenuId::randomLock:
        case BoxMenuId::randomUnlock:
            if (randomLockEnabled)
                randomLocked = result == BoxMenuId::randomLock;
            // Returned even while the random lock is off and randomLocked was left alone.
            return ControlMessage::lockRandomUpdate;
        case BoxMenuId::randomLockAll:
            return ControlMessage::lockRandomAll;
        case BoxMenuId::randomUnlockAll:
            return ControlMessage::unlockRandomAll;
        case BoxMenuId::lock:
        case BoxMenuId::unlock:
        {
            const bool shouldBeLocked = result == BoxMenuId::lock;
            if (lockEnabled)
            {
                locked = shouldBeLocked;
                lockBadge.setVisible (shouldBeLocked);
            }
            if (randomLockEnabled)
                randomLocked = shouldBeLocked;
            return ControlMessage::lockParameterUpdate;
        }
        // The "all" results leave this box's own flags and badge untouched; only the message goes
        // out.
        case BoxMenuId::lockAll:
            return ControlMessage::lockParameterAll;
        case BoxMenuId::unlockAll:
            return ControlMessage::unlockParameterAll;
        default:
            return {};
    }
}

void SelectorLock::setLockIconStyle (int style)
{
    if (style == LockBadge::padlockStyle)
        badgeImage = LockBadge::decodePadlock();
    // Runs for every style, so an image the owner stored in badgeImage reaches the badge here too.
    lockBadge.setImage (badgeImage);
}
} // namespace torvel
