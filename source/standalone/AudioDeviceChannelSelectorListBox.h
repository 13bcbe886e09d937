#pragma once

#include "AudioDeviceSettingsPanel.h"

namespace torvel
{
/** A list of a device's output or input channels with a tick box each: ticked channels are active
    in the device manager's set-up. A click on the tick box, a double-click or Return switches a
    channel; the program's channel limits decide which other channel gives way. Message thread. */
class AudioDeviceSettingsPanel::ChannelSelectorListBox : public juce::ListBox,
                                                         private juce::ListBoxModel
{
public:
    enum BoxType
    {
        audioInputType,
        audioOutputType
    };

    ChannelSelectorListBox (const AudioDeviceSetupDetails& details, BoxType boxType, const juce::String& noItemsMessage);

    /** Reads the channel names (or pair names) of the current device again. */
    void reloadChannelNames();

    /** Switches the channel (or pair) of the row within the limits and applies the set-up. */
    void toggleChannel (int row);

    /** The name of a stereo pair: "Out 1" and "Out 2" give "Out 1 + 2". */
    static juce::String getNameForChannelPair (const juce::String& name1, const juce::String& name2);

    /** Switches index in channels, keeping between minimum and maximum channels on. */
    static void flipBit (juce::BigInteger& channels, int index, int minimum, int maximum);

    void paint (juce::Graphics& g) override;
    int getNumRows() override;

private:
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;

    bool isChannelActive (int row) const;

    const AudioDeviceSetupDetails setup;
    const BoxType type;
    const juce::String noItemsMessage;
    juce::StringArray items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
};
} // namespace torvel
