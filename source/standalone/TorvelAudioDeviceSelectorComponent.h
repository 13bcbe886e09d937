#pragma once

#include "AudioDeviceSettingsPanel.h"
#include "MidiInputDirectory.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torvel
{
/** The body of the standalone application's audio and MIDI settings: the device type (when there
    is a choice), the device settings of that type, the MIDI inputs to listen to and, for a program
    that sends MIDI, the MIDI output; one column kept in step with the device manager, whose choices
    it changes. Its height follows its contents. Message thread. */
class TorvelAudioDeviceSelectorComponent : public juce::Component,
                                           private juce::ChangeListener
{
public:
    class MidiInputSelectorComponentListBox;

    /** midiInputs lists and switches the MIDI inputs; without one, the system's inputs through
        the device manager. */
    TorvelAudioDeviceSelectorComponent (juce::AudioDeviceManager& deviceManager,
                                        int minInputChannels,
                                        int maxInputChannels,
                                        int minOutputChannels,
                                        int maxOutputChannels,
                                        bool showMidiInputOptions,
                                        bool showMidiOutputSelector,
                                        bool showChannelsAsStereoPairs,
                                        bool hideAdvancedOptionsWithButton,
                                        MidiInputDirectory* midiInputs = nullptr);
    ~TorvelAudioDeviceSelectorComponent() override;

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    /** Brings every control in line with the device manager and lays out again. */
    void rebuildControls();

    /** The height of a drop-down row in pixels (24 unless changed); all spacing follows it. */
    int getControlHeight() const noexcept { return itemHeight; }
    void setControlHeight (int newHeight);

    MidiInputSelectorComponentListBox* getMidiInputList() const noexcept { return midiInputsList.get(); }
    juce::ComboBox* getDeviceTypeBox() const noexcept { return deviceTypeDropDown.get(); }
    juce::ComboBox* getMidiOutputBox() const noexcept { return midiOutputSelector.get(); }
    AudioDeviceSettingsPanel* getSettingsPanel() const noexcept { return audioDeviceSettingsComp.get(); }

    /** A list row's text, dimmed when the row's device or channel is off. */
    static void drawListRowText (juce::Graphics& g, juce::Component& owner, const juce::String& text, juce::Rectangle<int> box, bool enabled);

    /** An empty list's message, grey in the upper half of the list; nothing for an empty text. */
    static void paintNoItemsMessage (juce::Graphics& g, juce::ListBox& list, const juce::String& message);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void selectDeviceType();
    void applyMidiOutputChoice();

    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<MidiInputDirectory> ownMidiInputs;
    MidiInputDirectory& midiInputs;
    std::unique_ptr<juce::ComboBox> deviceTypeDropDown;
    std::unique_ptr<juce::Label> deviceTypeDropDownLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> audioDeviceSettingsComp;
    juce::String audioDeviceSettingsCompType;
    int itemHeight = 24;
    const int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
    const bool showChannelsAsStereoPairs;
    const bool hideAdvancedOptionsWithButton;
    juce::Array<juce::MidiDeviceInfo> currentMidiOutputs;
    std::unique_ptr<MidiInputSelectorComponentListBox> midiInputsList;
    std::unique_ptr<juce::ComboBox> midiOutputSelector;
    std::unique_ptr<juce::Label> midiInputsLabel, midiOutputLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelAudioDeviceSelectorComponent)
};
} // namespace torvel
