#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace windowtest
{
/** The item reached through submenu texts and then an item text (path {"Skin", "Brightness",
    "+5%"}); null when the menu has none. */
inline const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, std::initializer_list<const char*> path)
{
    const juce::PopupMenu* level = &menu;
    const juce::PopupMenu::Item* found = nullptr;
    for (const char* text : path)
    {
        if (level == nullptr)
            return nullptr;
        found = nullptr;
        for (juce::PopupMenu::MenuItemIterator it (*level); it.next();)
            if (! it.getItem().isSeparator && it.getItem().text == text)
                found = &it.getItem();
        if (found == nullptr)
            return nullptr;
        level = found->subMenu.get();
    }
    return found;
}

/** The texts of a menu's own items, "--" for a separator. */
inline juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? juce::String ("--") : it.getItem().text);
    return texts;
}

/** The texts of a menu's ticked items. */
inline juce::StringArray tickedTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isTicked)
            texts.add (it.getItem().text);
    return texts;
}
} // namespace windowtest
