#pragma once

#include "FakeAudioDevices.h"
#include "controls/VirtualDisplay.h"
#include "standalone/AudioDeviceChannelSelectorListBox.h"
#include "standalone/MidiInputSelectorComponentListBox.h"
#include "standalone/TorvelAudioDeviceSelectorComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace standalonetest
{
/** A device manager that knows only fake device types, and a selector over it built as the
    settings dialog builds it (no audio input unless asked, two outputs, fake MIDI inputs). */
struct DeviceSettingsFixture : ::testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioDeviceManager manager;
    FakeMidiInputs midiInputs { 0 };

    void addType (const juce::String& name, std::vector<FakeDeviceTraits> traitsList)
    {
        manager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> (name, std::move (traitsList)));
    }

    void open (int inputChannels = 0, int outputChannels = 2)
    {
        ASSERT_EQ (manager.initialise (inputChannels, outputChannels, nullptr, true), juce::String());
    }

    std::unique_ptr<torvel::TorvelAudioDeviceSelectorComponent> makeSelector (int maxInputs = 0)
    {
        auto selector = std::make_unique<torvel::TorvelAudioDeviceSelectorComponent> (manager, 0, maxInputs, 0, 2, true, false, false, false, &midiInputs);
        // The settings dialog sizes its content before the selector first lays out in it.
        selector->setSize (500, 550);
        selector->resized();
        return selector;
    }

    static juce::StringArray itemTexts (const juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i));
        return texts;
    }
};
} // namespace standalonetest
