/*
 * Shows a snapshot of the available MIDI inputs as rows and switches them through the directory.
 * The snapshot is taken on construction and again by reloadItems, while the tick state is asked
 * from the directory at each paint. Clicks, double-clicks and Return all end in toggleMidiInput.
 */
#include "MidiInputSelectorComponentListBox.h"

namespace torvel
{
namespace
{
constexpr float tickShare = 0.75f;
constexpr int textGap = 5;
constexpr float selectedRowAlpha = 0.3f;
} // namespace

TorvelAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::MidiInputSelectorComponentListBox (MidiInputDirectory& inputs)
    : juce::ListBox ({}, nullptr)
    , midiInputs (inputs)
    , noItemsMessage ("(" + TRANS ("No MIDI inputs available") + ")")
    , items (inputs.getAvailableInputs())
{
    setModel (this);
    setOutlineThickness (1);
}

void TorvelAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::reloadItems()
{
    // The repaint is needed besides updateContent, since names can change while the number of rows
    // stays the same.
    items = midiInputs.getAvailableInputs();
    updateContent();
    repaint();
}

int TorvelAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::getNumRows()
{
    return items.size();
}

void TorvelAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);
    paintNoItemsMessage (g, *this, items.isEmpty() ? noItemsMessage : juce::String());
}

void TorvelAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    if (rowIsSelected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (selectedRowAlpha));

    const auto& item = items.getReference (row);
    const auto enabled = midiInputs.isInputEnabled (item.identifier);
    // The tick box ends at x, one row height from the left, and the text starts after a gap. With
    // rows of 22 the box is 16.5 wide, spans 5.5 to 22 and the text begins at 27.
    const auto x = getRowHeight();
    const auto tickWidth = static_cast<float> (height) * tickShare;
    getLookAndFeel().drawTickBox (g, *this, static_cast<float> (x) - tickWidth, (static_cast<float> (height) - tickWidth) * 0.5f, tickWidth, tickWidth, enabled, true, true, false);

    drawListRowText (g, *this, item.name, { x + textGap, 0, width - x - textGap, height }, enabled);
}

void TorvelAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    // The same boundary as in painting: left of it is the tick box's column, right of it a click
    // only selects.
    if (e.x < getRowHeight())
        toggleMidiInput (row);
}

void TorvelAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    toggleMidiInput (row);
}

void TorvelAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::returnKeyPressed (int row)
{
    toggleMidiInput (row);
}

void TorvelAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::toggleMidiInput (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    // A copy of the identifier, so it stays valid even if the items are reloaded.
    const auto identifier = items.getReference (row).identifier;
    midiInputs.setInputEnabled (identifier, ! midiInputs.isInputEnabled (identifier));
    repaintRow (row);
}
} // namespace torvel
