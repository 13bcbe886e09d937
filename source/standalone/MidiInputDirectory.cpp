/*
 * Backs the MIDI input list with JUCE: the inputs are asked from the system on each call, and
 * their on/off state is read from and written to the device manager, so no copy here can go stale.
 */
#include "MidiInputDirectory.h"

namespace torvel
{
namespace
{
class DeviceManagerMidiInputs final : public MidiInputDirectory
{
public:
    explicit DeviceManagerMidiInputs (juce::AudioDeviceManager& managerToUse)
        : manager (managerToUse)
    {
    }

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return juce::MidiInput::getAvailableDevices(); }
    bool isInputEnabled (const juce::String& identifier) override { return manager.isMidiInputDeviceEnabled (identifier); }
    void setInputEnabled (const juce::String& identifier, bool enabled) override { manager.setMidiInputDeviceEnabled (identifier, enabled); }

private:
    // Held by reference, so the manager must outlive this object.
    juce::AudioDeviceManager& manager;
};
} // namespace

std::unique_ptr<MidiInputDirectory> MidiInputDirectory::ofDeviceManager (juce::AudioDeviceManager& manager)
{
    return std::make_unique<DeviceManagerMidiInputs> (manager);
}
} // namespace torvel
