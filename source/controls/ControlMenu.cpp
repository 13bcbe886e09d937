/*
 * Builds a control's context menu from a snapshot of its lock and learn state, and works out where
 * it opens. The state is only read here: item ids come from its menuIds, so a picked id can go
 * back to the choose method of the same state. Since labels and enabled items are fixed while
 * building, a menu kept across a state change would offer outdated commands.
 */
#include "ControlMenu.h"

#include "../core/EmbeddedResources.h"
#include "PressMenuOptions.h"

namespace torvel
{
namespace
{
constexpr int menuItemHeight = 24;

std::unique_ptr<juce::Drawable> createIcon (const char* data, int size, juce::Colour colour)
{
    // Data that cannot be parsed gives null, which is passed on, so callers must expect a missing
    // icon.
    auto icon = juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);
    return icon;
}
} // namespace

juce::PopupMenu ControlMenu::build (const ControlCommandState& state, juce::Colour iconColour)
{
    juce::PopupMenu menu;

    // With no learn commands to sit beside, the lock items go straight into the top level instead
    // of a submenu.
    if (! state.learnEnabled)
    {
        if (state.lockEnabled)
            addLockItems (menu, state, iconColour);
        return menu;
    }

    if (state.lockEnabled)
    {
        // Filled before it is attached, because addSubMenu takes its own copy and later additions
        // would not show.
        juce::PopupMenu lockMenu;
        addLockItems (lockMenu, state, iconColour);
        menu.addSubMenu ("Parameter Lock", lockMenu, true);
        menu.addSeparator();
    }

    menu.addSubMenu ("MIDI Learn", createLearnMenu (state), true);
    menu.addSeparator();
    return menu;
}

std::unique_ptr<juce::Drawable> ControlMenu::createLockedIcon (juce::Colour colour)
{
    return createIcon (EmbeddedResources::locksolid_svg, EmbeddedResources::locksolid_svgSize, colour);
}

std::unique_ptr<juce::Drawable> ControlMenu::createUnlockedIcon (juce::Colour colour)
{
    return createIcon (EmbeddedResources::unlocksolid_svg, EmbeddedResources::unlocksolid_svgSize, colour);
}

juce::PopupMenu::Options ControlMenu::optionsFor (const juce::MouseEvent& press, juce::Component& control, bool onGrandparent)
{
    auto* target = &control;
    // Both ancestors are checked, so a control nested less than two levels deep falls back to
    // itself as the target.
    if (onGrandparent && control.getParentComponent() != nullptr && control.getParentComponent()->getParentComponent() != nullptr)
        target = control.getParentComponent()->getParentComponent();

    return PressMenuOptions::at (press, *target).withStandardItemHeight (menuItemHeight);
}

void ControlMenu::addLockItems (juce::PopupMenu& menu, const ControlCommandState& state, juce::Colour iconColour)
{
    const auto& ids = state.menuIds();
    // Just one of the pair is offered, so a pick always flips the current state.
    if (state.locked)
        menu.addItem (ids.unlock, "Unlock", true, false, createLockedIcon (iconColour));
    else
        menu.addItem (ids.lock, "Lock", true, false, createUnlockedIcon (iconColour));

    menu.addSeparator();
    menu.addItem (ids.lockAll, "Lock All", true, false);
    menu.addItem (ids.unlockAll, "Unlock All", true, false);
}

juce::PopupMenu ControlMenu::createLearnMenu (const ControlCommandState& state)
{
    const auto& ids = state.menuIds();
    juce::PopupMenu menu;

    switch (state.learnState)
    {
        case LearnState::none:
            menu.addItem (ids.learn, "Learn...", true, false);
            break;
        case LearnState::learning:
            // Disabled, so its id cannot be picked again while waiting; stopping is the one choice
            // left.
            menu.addItem (ids.learn, "Learning...", false, false);
            menu.addItem (ids.stopLearning, "Stop Learning", true, false);
            break;
        case LearnState::learned:
            // The label takes the stored number: learnedCC 74 reads "Remove CC(74)".
            menu.addItem (ids.removeCC, "Remove CC(" + juce::String (state.learnedCC) + ")", true, false);
            break;
        default:
            break; // no code produces another state; it gets an empty submenu
    }

    return menu;
}
} // namespace torvel
