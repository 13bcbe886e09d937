#pragma once

#include "MidiInputDirectory.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>

namespace torvel
{
/** What runs the instrument as a standalone application: the processor, the audio device manager
    that feeds it, the MIDI inputs it listens to, and the settings file that keeps the device
    choices and the processor's state between runs. A device that cannot be opened leaves the
    program running without one; getDeviceProblem says why. Message thread, apart from the audio
    callback. */
class TorvelStandalonePluginHolder : private juce::AudioIODeviceCallback,
                                     private juce::ChangeListener,
                                     private juce::Value::Listener
{
public:
    /** A channel configuration: input and output channel counts. */
    struct PluginInOuts
    {
        short numIns, numOuts;
    };

    struct Options
    {
        /** Where the device choices and the processor's state are kept; none keeps nothing. */
        juce::File settingsFile;
        /** Preferred channel configurations, the first one counting; empty takes the buses'. */
        juce::Array<PluginInOuts> channelConfigurations;
        /** Registers the device types to offer; unset, the system's (ALSA, JACK). */
        std::function<void (juce::AudioDeviceManager&)> addDeviceTypes;
        /** The MIDI inputs to offer; unset, the system's. */
        std::unique_ptr<MidiInputDirectory> midiInputs;
    };

    class SettingsComponent;

    TorvelStandalonePluginHolder (std::unique_ptr<juce::AudioProcessor> processor, Options options);
    ~TorvelStandalonePluginHolder() override;

    /** Opens the audio and MIDI settings in a dialog that blocks the other windows until closed;
        returns at once. */
    void showAudioSettings();

    /** Writes the device choices, the mute switch and the processor's state to the settings file. */
    void saveSettings();

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    MidiInputDirectory& getMidiInputs() noexcept { return *midiInputs; }
    const juce::Array<PluginInOuts>& getChannelConfigurations() const noexcept { return channelConfigurations; }

    /** Whether the audio input is silenced before it reaches the processor (bool). */
    juce::Value& getMuteInputValue() noexcept { return shouldMuteInput; }

    /** True when the processor takes audio in and gives audio out, so a microphone could hear it. */
    bool getProcessorHasPotentialFeedbackLoop() const noexcept { return processorHasPotentialFeedbackLoop; }

    /** Empty while a device is open; otherwise what the user should know about the missing one. */
    juce::String getDeviceProblem() const;

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueChanged (juce::Value& value) override;

    std::unique_ptr<juce::XmlElement> loadSettings() const;
    void openDevices (const juce::XmlElement* savedSettings);

    const juce::File settingsFile;
    const juce::Array<PluginInOuts> channelConfigurations;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    std::unique_ptr<MidiInputDirectory> midiInputs;
    juce::AudioProcessorPlayer player;
    bool processorHasPotentialFeedbackLoop = false;
    std::atomic<bool> muteInput { true };
    juce::Value shouldMuteInput;
    juce::AudioBuffer<float> silentInput;
    juce::String openingError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelStandalonePluginHolder)
};
} // namespace torvel
