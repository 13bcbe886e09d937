#pragma once

#include "TorvelAudioDeviceSelectorComponent.h"

namespace torvel
{
/** The MIDI inputs with a tick box each: ticked inputs are listened to. A click on the tick box, a
    double-click or Return switches an input. Message thread. */
class TorvelAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox : public juce::ListBox,
                                                                              private juce::ListBoxModel
{
public:
    explicit MidiInputSelectorComponentListBox (MidiInputDirectory& inputs);

    /** Lists the inputs that exist now. */
    void reloadItems();

    /** Switches the row's input on or off. */
    void toggleMidiInput (int row);

    /** The list's own painting, then, with no inputs, the no-items message over the rows' area:
        with an opaque background colour the list's viewport paints over whatever the list paints
        beneath it. */
    void paintOverChildren (juce::Graphics& g) override;
    int getNumRows() override;

private:
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;

    MidiInputDirectory& midiInputs;
    const juce::String noItemsMessage;
    juce::Array<juce::MidiDeviceInfo> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputSelectorComponentListBox)
};
} // namespace torvel
