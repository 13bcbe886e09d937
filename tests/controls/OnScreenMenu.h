#pragma once

#include "MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The popup menu window on the display, for tests whose thread is the message thread. */
namespace onscreenmenu
{
/** The menu window that is open, or nullptr. */
inline juce::Component* open()
{
    return juce::Component::getCurrentlyModalComponent();
}

/** Waits until a menu window has opened; false if none did. */
inline bool waitUntilOpen()
{
    return messagepump::until ([] { return open() != nullptr; });
}

/** The item components of the open menu window, in order (none when no menu is open). */
inline juce::Array<juce::Component*> items()
{
    juce::Array<juce::Component*> found;
    if (auto* menu = open())
        for (auto* child : menu->getChildren())
            if (child->isVisible() && child->getHeight() > 0)
                found.add (child);
    return found;
}

/** Whether item, a child of a menu window, is the menu's highlighted item: the menu gives it the
    accessibility focus when it highlights it. */
inline bool isHighlighted (juce::Component& item)
{
    auto* handler = item.getAccessibilityHandler();
    return handler != nullptr && handler->hasFocus (false);
}

/** Waits until the window has handled the release of the last press (JUCE's mouse holds no button
    any more) and the open menu has since judged the buttons and the pointer again: JUCE's menu
    takes a release as a choice from its 20 Hz timer too. A timer at that rate started now has
    fired twice only after the menu's own timer, which comes due no later, has fired once. False if
    the release was not handled. */
inline bool waitUntilReleaseJudged()
{
    if (! messagepump::until ([] { return ! juce::Desktop::getInstance().getMainMouseSource().isDragging(); }))
        return false;

    struct Turns : juce::Timer
    {
        void timerCallback() override { ++count; }
        int count = 0;
    } turns;
    constexpr int menuTimerHz = 20;
    turns.startTimerHz (menuTimerHz);
    return messagepump::until ([&turns] { return turns.count >= 2; });
}

/** Closes every menu and waits until its window has gone. */
inline void dismissAll()
{
    juce::PopupMenu::dismissAllActiveMenus();
    messagepump::until ([] { return open() == nullptr; });
    messagepump::drain();
}

/** Picks from the open menu with keys: downs presses of the down key (then the right key into a
    submenu, if asked), then Return; waits until the menu has closed and its answer has been
    delivered. False if the menu did not close. */
inline bool pickWithKeys (int downs, bool intoSubmenu = false)
{
    for (int i = 0; i < downs; ++i)
        open()->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    if (intoSubmenu)
    {
        auto* top = open();
        top->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
        messagepump::until ([top] { return open() != top; });
    }
    open()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    const bool closed = messagepump::until ([] { return open() == nullptr; });
    messagepump::drain();
    return closed;
}
} // namespace onscreenmenu
