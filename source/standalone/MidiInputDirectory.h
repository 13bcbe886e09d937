#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace torvel
{
/** The MIDI inputs the device settings list and switch: which exist, and which the program listens
    to. The real one asks the system and the device manager; tests give their own inputs. Message
    thread. */
class MidiInputDirectory
{
public:
    virtual ~MidiInputDirectory() = default;

    /** The inputs that exist now. */
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableInputs() = 0;

    /** True when the program listens to the input. */
    virtual bool isInputEnabled (const juce::String& identifier) = 0;

    /** Starts or stops listening to the input; the device manager keeps the choice in its state. */
    virtual void setInputEnabled (const juce::String& identifier, bool enabled) = 0;

    /** The system's MIDI inputs, opened and closed through the device manager. */
    static std::unique_ptr<MidiInputDirectory> ofDeviceManager (juce::AudioDeviceManager& manager);
};
} // namespace torvel
