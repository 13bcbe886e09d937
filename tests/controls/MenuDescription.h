#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace controlstest
{
/** One word per item: "id:text" with "[off]" for a disabled item, "[icon]" for an item with an
    icon and "[ticked]" for a ticked one, "--" for a separator and "name>{...}" for a submenu. */
inline juce::String describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray words;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            words.add ("--");
        else if (item.subMenu != nullptr)
            words.add (item.text + ">{" + describeMenu (*item.subMenu) + "}");
        else
            words.add (juce::String (item.itemID) + ":" + item.text + (item.isEnabled ? "" : "[off]") + (item.image != nullptr ? "[icon]" : "") + (item.isTicked ? "[ticked]" : ""));
    }
    return words.joinIntoString (" ");
}
} // namespace controlstest
