// The box's parameter-lock, random-lock and MIDI-learn commands.
#include "TorvelBox.h"

#include "ControlMenu.h"

namespace torvel
{
void TorvelBox::updateControlMenu()
{
    controlMenu = ControlMenu::build (commands, findColour (juce::Label::textColourId));
    // The assignment above replaces the whole menu, including its look-and-feel, so that is set
    // again.
    controlMenu.setLookAndFeel (&getLookAndFeel());
}

void TorvelBox::popupMenuCallback (int result)
{
    // The random lock is the box's own; no menu offers it, but its ids are answered.
    switch (result)
    {
        case BoxMenuId::randomLock:
        case BoxMenuId::randomUnlock:
            if (randomLockEnabled)
                randomLocked = result == BoxMenuId::randomLock;
            // Sent even when the random lock is disabled and nothing changed; otherwise
            // randomLocked already holds the new state.
            sendActionMessage (ControlMessage::lockRandomUpdate);
            return;
        case BoxMenuId::randomLockAll:
            sendActionMessage (ControlMessage::lockRandomAll);
            return;
        case BoxMenuId::randomUnlockAll:
            sendActionMessage (ControlMessage::unlockRandomAll);
            return;
        default:
            break;
    }

    // Passing setLocked() as the callback makes a lock change from the menu update the badge and
    // the random lock too.
    const auto message = commands.choose (result, [this] (bool shouldBeLocked) { setLocked (shouldBeLocked); });
    if (message.isNotEmpty())
        sendActionMessage (message);
}

void TorvelBox::setLearnedCC (int controller)
{
    commands.setLearnedCC (controller);
    // Rebuilt at once, so controlMenu reflects the new controller before the next right-click.
    updateControlMenu();
}

// Static, so that mouseDown() can pass it to ControlMenu::show() as a plain function; result 0 is
// a menu dismissed without a choice.
void TorvelBox::menuFinished (int result, TorvelBox* box)
{
    if (box != nullptr && result != 0)
        box->popupMenuCallback (result);
}
} // namespace torvel
