#pragma once

#include "ControlCommandState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The parameter-lock and MIDI-learn context menu of a control, built afresh before every showing
    from the control's ControlCommandState:

    | learn | lock | menu                                                                   |
    |-------|------|------------------------------------------------------------------------|
    | off   | off  | empty (never shown)                                                    |
    | off   | on   | "Lock" or "Unlock", separator, "Lock All", "Unlock All"                |
    | on    | off  | "MIDI Learn" submenu, separator                                        |
    | on    | on   | "Parameter Lock" submenu, separator, "MIDI Learn" submenu, separator   |

    "Lock" carries the open padlock and "Unlock" the closed one (the icon shows the state, the text
    the action), drawn in the control's label text colour; no item is ever ticked. The "MIDI Learn"
    submenu offers "Learn..." (none), the disabled "Learning..." and "Stop Learning" (learning), or
    "Remove CC(n)" (learned). Message thread. */
class ControlMenu
{
public:
    /** The menu for state, its icons drawn in iconColour (the control's
        juce::Label::textColourId). */
    static juce::PopupMenu build (const ControlCommandState& state, juce::Colour iconColour);

    /** The padlock icons from the embedded SVGs, their black replaced by colour. */
    static std::unique_ptr<juce::Drawable> createLockedIcon (juce::Colour colour);
    static std::unique_ptr<juce::Drawable> createUnlockedIcon (juce::Colour colour);

    /** Where a control's menu opens: at the point of the press that opens it, beside it
        (PressMenuOptions), against the control or, with onGrandparent, its parent's parent, with
        items 24 pixels high. */
    static juce::PopupMenu::Options optionsFor (const juce::MouseEvent& press, juce::Component& control, bool onGrandparent);

    /** Shows menu asynchronously for control at press; when it closes with an item, callback gets
        the item id and the control, or nothing at all once the control has been deleted. */
    template <class ControlType>
    static void show (juce::PopupMenu& menu, const juce::MouseEvent& press, ControlType& control, bool onGrandparent, void (*callback) (int, ControlType*))
    {
        menu.showMenuAsync (optionsFor (press, control, onGrandparent), juce::ModalCallbackFunction::forComponent (callback, &control));
    }

    /** Adds "Lock" or "Unlock" (with its icon in iconColour), a separator, "Lock All" and
        "Unlock All" to menu. */
    static void addLockItems (juce::PopupMenu& menu, const ControlCommandState& state, juce::Colour iconColour);
    /** The items of the "MIDI Learn" submenu for the state's learn state. */
    static juce::PopupMenu createLearnMenu (const ControlCommandState& state);
};
} // namespace torvel
