#include "PresetBrowser.h"

#include "../controls/Dialogs.h"

namespace torvel
{
PresetBrowser::PresetBrowser()
    : juce::Thread ("Preset Browser Scanner")
{
    constexpr float statusFontHeight = 12.0f;
    statusLabel.setJustificationType (juce::Justification::centredRight);
    statusLabel.setFont (juce::Font (statusFontHeight));
    statusLabel.setInterceptsMouseClicks (false, false);

    for (auto* list : { &bankList, &categoryList, &presetList })
    {
        list->setMultipleSelectionEnabled (false);
        list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list->setOutlineThickness (0);
    }
    constexpr int bankRowHeight = 30;
    constexpr int categoryRowHeight = 28;
    constexpr int presetRowHeight = 30;
    bankList.setRowHeight (bankRowHeight);
    categoryList.setRowHeight (categoryRowHeight);
    presetList.setRowHeight (presetRowHeight);
    buildChildren();
    inlineEditCommitHook = [this] (int entryIndex, int kind, const juce::String& text) { applyInlineEdit (entryIndex, kind, text); };
}

PresetBrowser::~PresetBrowser()
{
    stopTimer();
    locationNameField.removeListener (this);
    cellEditor.removeListener (this);
    if (searchField != nullptr)
        searchField->removeListener (this);
    stopScanner();
    scanning = false;
}

void PresetBrowser::showMessage (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
    Dialogs::message (*this, "Preset Browser", text, nullptr);
}
} // namespace torvel
