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
