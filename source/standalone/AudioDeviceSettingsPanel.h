#pragma once

#include "AudioDeviceSetupDetails.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torvel
{
/** The device settings of one device type, the middle block of the device selector: output and
    input device drop-downs with a test button and an input level meter, the active channel lists,
    the sample-rate and buffer-size drop-downs and the device's control-panel and reset buttons. It
    follows the device manager: every change the manager announces rebuilds the controls. It takes
    its row height from the selector it sits in. Message thread. */
class AudioDeviceSettingsPanel : public juce::Component,
                                 private juce::ChangeListener
{
public:
    class ChannelSelectorListBox;

    /** Builds an empty panel; its owner adds it and then calls refreshAllControls. With
        hideAdvancedOptionsWithButton the rate and buffer size hide behind a toggle. */
    AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, const AudioDeviceSetupDetails& details, bool hideAdvancedOptionsWithButton);
    ~AudioDeviceSettingsPanel() override;

    void resized() override;

    /** Rebuilds every control from the device manager, lays out and takes the height it needs. */
    void refreshAllControls();

    /** Applies one choice of the user (exactly one flag set) to the device manager; an error of the
        device is shown in a warning box. */
    void applyDeviceChange (bool outputDeviceChanged, bool inputDeviceChanged, bool sampleRateChanged, bool bufferSizeChanged);

    /** The buffer sizes, in samples, that the buffer-size drop-down may offer. */
    static bool isOfferedBufferSize (int samples) noexcept;

    /** Controls by role, for the selector's owner and for tests; null when absent. */
    juce::ComboBox* getOutputDeviceBox() const noexcept { return outputDeviceDropDown.get(); }
    juce::ComboBox* getInputDeviceBox() const noexcept { return inputDeviceDropDown.get(); }
    juce::ComboBox* getSampleRateBox() const noexcept { return sampleRateDropDown.get(); }
    juce::ComboBox* getBufferSizeBox() const noexcept { return bufferSizeDropDown.get(); }
    juce::Label* getOutputDeviceLabel() const noexcept { return outputDeviceLabel.get(); }
    juce::TextButton* getTestButton() const noexcept { return testButton.get(); }
    juce::Component* getInputLevelMeter() const noexcept { return inputLevelMeter.get(); }
    ChannelSelectorListBox* getOutputChannelList() const noexcept { return outputChanList.get(); }
    ChannelSelectorListBox* getInputChannelList() const noexcept { return inputChanList.get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void updateOutputsComboBox();
    void updateInputsComboBox();
    void updateControlPanelButton();
    void updateResetButton();
    void updateChannelLists (juce::AudioIODevice& device);
    void updateSampleRateComboBox (juce::AudioIODevice& device);
    void updateBufferSizeComboBox (juce::AudioIODevice& device);
    void removeDeviceControls();
    void fillDeviceBox (juce::ComboBox& box, bool isInput);
    void showCurrentDevice (juce::ComboBox& box, bool isInput);

    void toggleAdvancedVisibility();
    void openDeviceControlPanel();
    void restartDevice();

    int layoutRowHeight() const;

    juce::AudioIODeviceType& type;
    const AudioDeviceSetupDetails setup;

    std::unique_ptr<juce::ComboBox> outputDeviceDropDown, inputDeviceDropDown, sampleRateDropDown, bufferSizeDropDown;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel, inputChanLabel, outputChanLabel;
    std::unique_ptr<juce::TextButton> testButton;
    std::unique_ptr<juce::Component> inputLevelMeter;
    std::unique_ptr<juce::TextButton> showUIButton, showAdvancedSettingsButton, resetDeviceButton;
    std::unique_ptr<ChannelSelectorListBox> inputChanList, outputChanList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};
} // namespace torvel
