#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace torvel
{
/** What the device settings work on: the device manager and the channel limits of the program. */
struct AudioDeviceSetupDetails
{
    juce::AudioDeviceManager* manager = nullptr;
    int minNumInputChannels = 0;
    int maxNumInputChannels = 0;
    int minNumOutputChannels = 0;
    int maxNumOutputChannels = 0;
    /** Channels are listed and switched in pairs. */
    bool useStereoPairs = false;
};
} // namespace torvel
