#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <initializer_list>

namespace controlstest
{
/** The menu in one line: items as name:id (a ticked one marked *), submenus as name[...], a
    separator as "-". */
inline juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            parts.add ("-");
        else if (item.subMenu != nullptr)
            parts.add (item.text + "[" + describe (*item.subMenu) + "]");
        else
            parts.add (item.text + ":" + juce::String (item.itemID) + (item.isTicked ? "*" : ""));
    }
    return parts.joinIntoString (",");
}

/** Creates (empty) files at the relative paths below root, with their folders. */
inline void makeFiles (const juce::File& root, std::initializer_list<const char*> paths)
{
    for (const char* path : paths)
    {
        const auto file = root.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<CANTIFLORA_SETTINGS/>");
    }
}

/** A symbolic link at root/linkPath pointing to target (as written, relative or absolute). */
inline void makeLink (const juce::File& root, const char* linkPath, const juce::String& target)
{
    const auto link = root.getChildFile (linkPath);
    link.getParentDirectory().createDirectory();
    std::error_code ignored;
    std::filesystem::create_symlink (target.toStdString(), link.getFullPathName().toStdString(), ignored);
}
} // namespace controlstest
