#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace controlstest
{
/** One line per item: "id:text" with "[off]" for a disabled item and "[icon]" for an item with an
    icon, "--" for a separator and "name>{...}" for a submenu. No item may be ticked. */
inline juce::String describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add ("--");
        else if (item.subMenu != nullptr)
            lines.add (item.text + ">{" + describeMenu (*item.subMenu) + "}");
        else
        {
            EXPECT_FALSE (item.isTicked) << item.text;
            lines.add (juce::String (item.itemID) + ":" + item.text + (item.isEnabled ? "" : "[off]") + (item.image != nullptr ? "[icon]" : ""));
        }
    }
    return lines.joinIntoString (" ");
}
} // namespace controlstest
