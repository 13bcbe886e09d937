/*
 * Builds the knob's context menu, acts on the chosen item and places the lock badge. showMenu
 * rebuilds the menu and hands it to ControlMenu with menuFinished as callback; that passes a
 * choice to popupMenuCallback, which opens the value editor or lets commands handle the id. A lock
 * choice comes back through setLocked, which stores the state and shows or hides the badge.
 */
#include "ControlMenu.h"
#include "LockBadge.h"
#include "TorvelKnob.h"

namespace torvel
{
void TorvelKnob::rebuildMenu()
{
    controlMenu.clear();

    if (editValueEnabled)
    {
        controlMenu.addItem (ControlMenuId::editValue, "Edit Value", true, false);
        // The separator is added only when another group follows.
        if (commands.learnEnabled || commands.lockEnabled)
            controlMenu.addSeparator();
    }

    if (commands.learnEnabled)
    {
        controlMenu.addSubMenu ("MIDI Learn", ControlMenu::createLearnMenu (commands), true);
        controlMenu.addSeparator();
    }

    if (commands.lockEnabled)
    {
        juce::PopupMenu lockMenu;
        ControlMenu::addLockItems (lockMenu, commands, findColour (juce::Label::textColourId));
        controlMenu.addSubMenu ("Parameter Lock", lockMenu, true);
    }
}

void TorvelKnob::showMenu (const juce::MouseEvent& press)
{
    rebuildMenu();
    ControlMenu::show (controlMenu, press, *this, menuOnGrandparent != 0, &TorvelKnob::menuFinished);
}

void TorvelKnob::popupMenuCallback (int result)
{
    if (result == ControlMenuId::editValue)
    {
        showEditBubble();
        return;
    }

    // The knob's lock items act as its setLocked does, even with the lock feature off.
    const auto message = commands.choose (result, [this] (bool shouldBeLocked) { setLocked (shouldBeLocked); });
    if (message.isNotEmpty())
        sendActionMessage (message);
}

void TorvelKnob::setLockEnabled (bool enabled)
{
    commands.lockEnabled = enabled;
    if (enabled)
        attachLockBadge();
    else
        lockBadge.setVisible (false);
    visibilityChanged();
}

void TorvelKnob::setLocked (bool shouldBeLocked)
{
    // Stored before the check, so the state is kept while the lock feature is off.
    commands.locked = shouldBeLocked;
    if (! commands.lockEnabled)
    {
        lockBadge.setVisible (false);
        return;
    }

    lockBadge.setVisible (shouldBeLocked);
    lockBadge.toFront (false);
    visibilityChanged();
}

void TorvelKnob::setLearnedCC (int controller)
{
    commands.setLearnedCC (controller);
    rebuildMenu();
}

void TorvelKnob::setLearnAllowed (bool allowed)
{
    // Only false acts here, by resetting the learn state; true changes nothing.
    if (! allowed)
        commands.learnState = LearnState::none;
}

void TorvelKnob::attachLockBadge()
{
    // The badge becomes a sibling of the knob, or its child while the knob has no parent. Running
    // this again through refreshLockBadge moves it over once there is one.
    if (auto* parent = getParentComponent())
        parent->addChildComponent (lockBadge);
    else
        addChildComponent (lockBadge);

    lockBadge.setImage (lockImage);
    lockBadge.setInterceptsMouseClicks (false, false);
    lockBadge.setAlwaysOnTop (true);
    // Has to follow the choice of parent above, which decides the coordinates used.
    setLockBadgePosition (LockBadge::inset, LockBadge::inset);
}

void TorvelKnob::setLockBadgePosition (int x, int y)
{
    // x and y count from the knob's corner. In the parent the knob's position is added: a knob at
    // (40, 30) with x and y of 2 puts the badge at (42, 32). This is worked out at the call, so it
    // has to be repeated after the knob moves.
    if (lockBadge.getParentComponent() == this || getParentComponent() == nullptr)
        lockBadge.setBounds (x, y, LockBadge::side, LockBadge::side);
    else
        lockBadge.setBounds (getX() + x, getY() + y, LockBadge::side, LockBadge::side);
}

void TorvelKnob::refreshLockBadge()
{
    if (commands.lockEnabled)
        attachLockBadge();
}

juce::Component* TorvelKnob::getMenuTarget()
{
    if (menuOnGrandparent != 0 && getParentComponent() != nullptr && getParentComponent()->getParentComponent() != nullptr)
        return getParentComponent()->getParentComponent();
    return this;
}

void TorvelKnob::setMenuAndLabelLookAndFeel (juce::LookAndFeel* newLookAndFeel)
{
    controlMenu.setLookAndFeel (newLookAndFeel);
    valueLabel.setLookAndFeel (newLookAndFeel);
}

void TorvelKnob::menuFinished (int result, TorvelKnob* knob)
{
    // Result 0 means that the menu was closed without a choice.
    if (knob != nullptr && result != 0)
        knob->popupMenuCallback (result);
}
} // namespace torvel
