#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** What an editor leaves open when it closes: its pop-up menus (the control menus, the options,
    link and preset menus, the combo boxes' lists, with their submenus) and the message boxes of
    its components (AttachedAlertWindow). Message thread. */
class OpenModals
{
public:
    OpenModals() = delete;

    /** Closes every menu inside root and every box that belongs to root or to a component inside
        it, before root goes. A box is deleted at once and its callback never runs. A menu is taken
        out of root and dismissed (its callback runs with 0, nothing chosen) and the framework
        deletes it on its next message; left inside, the framework would never delete it, since it
        leaves a menu to the parent that is deleted first. The editor calls this first thing in its
        destructor. */
    static void closeAllOf (juce::Component& root);
};
} // namespace torvel
