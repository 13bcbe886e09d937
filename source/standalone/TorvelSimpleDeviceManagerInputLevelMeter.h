#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The input level meter of the device settings: polls the device manager's input level 20 times a
    second while it is on screen and draws it with the look-and-feel's level meter, lifted by a cube
    root so that quiet inputs still show. Message thread. */
class TorvelSimpleDeviceManagerInputLevelMeter : public juce::Component,
                                                 private juce::Timer
{
public:
    explicit TorvelSimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager);
    ~TorvelSimpleDeviceManagerInputLevelMeter() override;

    void paint (juce::Graphics& g) override;

    /** Reads the manager's level once, as the timer does: a change of more than the threshold is
        stored and repainted; off screen the stored level is 0. */
    void timerCallback() override;

    /** The level last stored, 0 to 1 (linear, before the cube root of the drawing). */
    float getLevel() const noexcept { return level; }

    /** A stored level must move by more than this before the meter repaints. */
    static constexpr float repaintThreshold = 0.005f;

private:
    juce::AudioDeviceManager& deviceManager;
    juce::AudioDeviceManager::LevelMeter::Ptr levelSource;
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelSimpleDeviceManagerInputLevelMeter)
};
} // namespace torvel
