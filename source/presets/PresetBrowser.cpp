/*
 * Sets up the browser's lists and status label, ends its background work on destruction, and
 * composes the status line. A message goes from showMessage through setStatusText to
 * updateStatusLine, which joins it with the library status, left-out count and favourites notice
 * held in members. The label is a snapshot of those, so a change to one shows only after
 * updateStatusLine runs again.
 */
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
    // A text too long for its two lines ends in an ellipsis rather than squeezed letters.
    statusLabel.setMinimumHorizontalScale (1.0f);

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
    // The scanner works on members, which are destroyed before the Thread base class, so it has to
    // end while they still exist.
    stopScanner();
    scanning = false;
}

void PresetBrowser::showMessage (const juce::String& text)
{
    setStatusText (text);
    Dialogs::message (*this, "Preset Browser", text, nullptr);
}

void PresetBrowser::setStatusText (const juce::String& text)
{
    statusText = text;
    updateStatusLine();
}

void PresetBrowser::updateStatusLine()
{
    // libraryStatus already includes the left-out names, so the count is appended only to a text
    // that replaces it: "Exported 3 presets" with two such names becomes "Exported 3 presets · 2
    // files or folders left out: ...".
    auto line = statusText.isEmpty() ? libraryStatus : statusText;
    if (statusText.isNotEmpty() && unlistableNames > 0)
        line << juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) << leftOutNamesText (unlistableNames);
    // A favourites file that could not be read stays told beside whatever else the line says.
    if (favouritesNotice.isNotEmpty())
        line << ". " << favouritesNotice;
    statusLabel.setText (line, juce::dontSendNotification);
}

juce::String PresetBrowser::leftOutNamesText (int count)
{
    return juce::String (count) + " files or folders left out: their names are not valid UTF-8";
}
} // namespace torvel
