#pragma once

#include "../core/ProductInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torvel
{
/** The preset box of the top bar: a centred label with the current preset's name that steps to
    the previous or next preset.

    Standalone, a click opens a menu of the preset folder tree (PresetFolderWalk) ending with
    "Open presets folder"; choosing or stepping to a preset shows its name and sends a change
    message, on which the owner loads the file that getText names. Bound (textProvider set, by the
    preset browser), the label shows the provider's preset, stepping calls onNavigate and a refresh
    calls onRefresh; no change message is sent. An onClick handler replaces the menu entirely.
    Message thread. */
class ComboboxSubmenu : public juce::Component, public juce::ChangeBroadcaster, private juce::Timer
{
public:
    ComboboxSubmenu();
    ~ComboboxSubmenu() override;

    /** When set, a click calls it instead of opening the menu. */
    std::function<void()> onClick;
    /** When set, the box is bound: the full path of the current preset file, or "". */
    std::function<juce::String()> textProvider;
    /** When set, stepping calls it with +1 (next) or -1 (previous) and changes nothing here. */
    std::function<void (int step)> onNavigate;
    /** Bound: asked to re-read the presets whenever the box refreshes. */
    std::function<void()> onRefresh;

    /** The id of the menu's "Open presets folder" item; preset items are numbered below it. */
    static constexpr int openFolderItemId = 99999;
    static constexpr int deferredRebuildMs = 1000;

    /** Shows a preset: bound, the provider's whatever text says; standalone, text as it is
        (showAsIs), "Init", or a preset path (Windows drive letters and backslashes allowed) whose
        file name is shown and whose menu item becomes the selection. refresh rebuilds the menu
        (bound: calls onRefresh) first. */
    void setText (const juce::String& text, bool showAsIs, bool refresh);
    /** Bound, the provider's path; otherwise the selected item's file, or "". */
    juce::String getText() const;
    /** Rebuilds the folder menu now, or (deferred) once a second after the last request. */
    void rebuildMenu (bool deferred);
    void selectNext();
    void selectPrevious();
    /** What choosing menu item id does (standalone only); 0 selects nothing. */
    void handleMenuResult (int id);

    void applyLookAndFeel (juce::LookAndFeel* newLookAndFeel);
    void setFont (const juce::Font& font);
    /** Marks the label with " *" while the preset has unsaved changes. */
    void setModified (bool isModified);
    void setHideFoldersWithoutPresets (bool shouldHide) { hideFoldersWithoutPresets = shouldHide; }
    void setRootFolder (const juce::String& path);
    void setFolders (const juce::StringArray& folderPaths);
    void setExcludedFolderNames (const juce::StringArray& names);

    const juce::PopupMenu& getMenu() const noexcept { return menu; }
    const juce::StringArray& getItemFiles() const noexcept { return itemFiles; }
    int getSelectedItemId() const noexcept { return selectedItemId; }
    juce::String getLabelText() const { return label.getText(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void resized() override;

private:
    void timerCallback() override;
    bool isBound() const { return textProvider != nullptr; }
    juce::File rootToList() const;
    void buildMenu();
    void revealRoot();
    /** Standalone: shows item id's file (or nothing), then sends a change message. */
    void showSelectedItem();
    void showLabel (const juce::String& text);

    bool menuBuilt = false;
    bool modified = false;
    juce::Label label;
    juce::PopupMenu menu;
    juce::StringArray itemFiles;
    juce::String rootFolder;
    juce::StringArray excludedFolderNames;
    bool hideFoldersWithoutPresets = false;
    juce::StringArray folders;
    int nextItemId = 1;
    int selectedItemId = -1;
    ProductInfo productInfo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
};
} // namespace torvel
