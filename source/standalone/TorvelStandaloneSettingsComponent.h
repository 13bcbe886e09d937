#pragma once

#include "TorvelAudioDeviceSelectorComponent.h"
#include "TorvelStandalonePluginHolder.h"

namespace torvel
{
/** The content of the audio and MIDI settings dialog: the device selector and, for a processor that
    could hear its own output, the switch that mutes the audio input. Its height follows the
    selector's. Message thread. */
class TorvelStandalonePluginHolder::SettingsComponent : public juce::Component
{
public:
    SettingsComponent (TorvelStandalonePluginHolder& holder, juce::AudioDeviceManager& deviceManager, int maxAudioInputChannels, int maxAudioOutputChannels);
    ~SettingsComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    /** Keeps the width; the height of the selector, plus the mute row when it is shown. */
    void setToRecommendedSize();

    TorvelAudioDeviceSelectorComponent& getDeviceSelector() noexcept { return deviceSelector; }
    juce::ToggleButton& getMuteToggle() noexcept { return shouldMuteButton; }

private:
    TorvelStandalonePluginHolder& owner;
    TorvelAudioDeviceSelectorComponent deviceSelector;
    juce::Label shouldMuteLabel;
    juce::ToggleButton shouldMuteButton;
    bool isResizing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};
} // namespace torvel
