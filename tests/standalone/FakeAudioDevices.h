/*
 * Stands in for sound cards and MIDI inputs, so that audio code runs in a test without hardware or
 * a thread of its own. A FakeAudioDeviceType holds a fixed list of traits and builds a
 * FakeAudioDevice from the entry a caller names; the device keeps its own copy of those traits.
 * The device is opened, then started with a callback, and feedInput pushes a block through that
 * callback and hands back what it rendered. openFakeDevice leads from an AudioDeviceManager back
 * to the fake, so that a test can feed the device the manager opened.
 */
#pragma once

#include "standalone/MidiInputDirectory.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <map>
#include <vector>

namespace standalonetest
{
/** What a fake device offers. A busy device refuses to open, as a sound card held by another
    program does. */
struct FakeDeviceTraits
{
    juce::String name;
    // The first entry is also the rate open() falls back to when asked for a rate of 0, so the
    // list must not be empty in that case.
    std::vector<double> sampleRates { 44100.4, 48000.0 };
    std::vector<int> bufferSizes { 32, 48, 64, 96, 128, 256, 512, 1024, 2048, 4096, 8192 };
    int numOutputs = 2;
    int numInputs = 2;
    bool isBusy = false;
    // Makes getCurrentSampleRate() answer 0 even while the device is open; open() still records
    // the rate it was given.
    bool reportsNoRate = false;
};

/** A device that runs only when the test feeds it a block (feedInput): the test thread is then the
    audio thread. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    // The base class is built before the traits member, so the name has to come from the
    // parameter.
    FakeAudioDevice (const FakeDeviceTraits& traitsToUse, const juce::String& nameOfType)
        : juce::AudioIODevice (traitsToUse.name, nameOfType)
        , traits (traitsToUse)
    {
    }
    ~FakeAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return channelNames ("Out", traits.numOutputs); }
    juce::StringArray getInputChannelNames() override { return channelNames ("In", traits.numInputs); }
    juce::Array<double> getAvailableSampleRates() override { return { traits.sampleRates.data(), static_cast<int> (traits.sampleRates.size()) }; }
    juce::Array<int> getAvailableBufferSizes() override { return { traits.bufferSizes.data(), static_cast<int> (traits.bufferSizes.size()) }; }
    int getDefaultBufferSize() override { return 256; }

    // Returns an empty string on success and the error text on failure. A busy device returns
    // before any state changes, so it stays closed with its former channels and rate.
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double sampleRate, int bufferSize) override
    {
        if (traits.isBusy)
            return "Device or resource busy";
        activeInputs = inputs;
        // Drops requested channels the device does not have: with 2 inputs, a request for channels
        // 0 to 3 keeps 0 and 1, because the 256 bits from bit 2 on are cleared.
        activeInputs.setRange (traits.numInputs, 256, false);
        activeOutputs = outputs;
        activeOutputs.setRange (traits.numOutputs, 256, false);
        // A rate or buffer size of 0 or less means no preference: the defaults above then give
        // 44100.4 Hz and 256 samples.
        currentRate = sampleRate > 0.0 ? sampleRate : traits.sampleRates.front();
        currentBufferSize = bufferSize > 0 ? bufferSize : getDefaultBufferSize();
        isOpenNow = true;
        return {};
    }
    // Stops before marking the device closed, so an attached callback is told of the stop while
    // isOpen() still answers true. The destructor comes through here as well.
    void close() override
    {
        stop();
        isOpenNow = false;
    }
    bool isOpen() override { return isOpenNow; }
    void start (juce::AudioIODeviceCallback* callbackToUse) override
    {
        // Stored before the callback is notified, so isPlaying() is already true inside
        // audioDeviceAboutToStart(). A null callback leaves the device open but not playing.
        callback = callbackToUse;
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
    }
    void stop() override
    {
        // The pointer is cleared before the callback hears of it, so a second stop(), such as the
        // one in close(), notifies nobody and audioDeviceStopped() arrives once per start.
        if (auto* stopping = std::exchange (callback, nullptr))
            stopping->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return currentBufferSize; }
    double getCurrentSampleRate() override { return traits.reportsNoRate ? 0.0 : currentRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Runs one block whose every input sample is level; returns the rendered output. */
    juce::AudioBuffer<float> feedInput (float level, int numSamples)
    {
        const auto numIns = activeInputs.countNumberOfSetBits();
        const auto numOuts = juce::jmax (1, activeOutputs.countNumberOfSetBits());
        // Both buffers hold at least one channel even when none is active, while the callback is
        // still told the true counts, which may be 0.
        juce::AudioBuffer<float> input (juce::jmax (1, numIns), numSamples);
        for (int c = 0; c < input.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (input.getWritePointer (c), level, numSamples);
        juce::AudioBuffer<float> output (numOuts, numSamples);
        // Cleared first, so the result is silence when no callback is attached or the callback
        // writes nothing.
        output.clear();
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), numIns, output.getArrayOfWritePointers(), activeOutputs.countNumberOfSetBits(), numSamples, {});
        return output;
    }

private:
    static juce::StringArray channelNames (const juce::String& stem, int count)
    {
        juce::StringArray names;
        for (int i = 1; i <= count; ++i)
            names.add (stem + " " + juce::String (i));
        return names;
    }

    const FakeDeviceTraits traits;
    juce::BigInteger activeInputs, activeOutputs;
    double currentRate = 44100.0;
    int currentBufferSize = 256;
    bool isOpenNow = false;
    // Not owned. It is set from start() to stop(), and isPlaying() reads nothing else.
    juce::AudioIODeviceCallback* callback = nullptr;
};

/** A device type whose devices are the given traitsList, the same list for inputs and outputs. */
class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    FakeAudioDeviceType (const juce::String& nameOfType, std::vector<FakeDeviceTraits> traitsListToUse)
        : juce::AudioIODeviceType (nameOfType)
        , traitsList (std::move (traitsListToUse))
    {
    }

    // The list is fixed at construction, so a scan has nothing to find.
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override
    {
        juce::StringArray names;
        for (const auto& traits : traitsList)
            names.add (traits.name);
        return names;
    }
    int getDefaultDeviceIndex (bool) const override { return traitsList.empty() ? -1 : 0; }
    // Matches by name, so of two devices with the same name the first index is returned; an
    // unknown name gives -1.
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device == nullptr ? -1 : getDeviceNames (false).indexOf (device->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // The output name wins. The input name counts only when no output is asked for, so two
        // different names still yield a single device, the output's.
        const auto name = outputName.isNotEmpty() ? outputName : inputName;
        // The caller owns the new device. With duplicate names the first entry is used, and an
        // unknown name gives null.
        for (const auto& traits : traitsList)
            if (traits.name == name)
                return new FakeAudioDevice (traits, getTypeName());
        return nullptr;
    }

private:
    const std::vector<FakeDeviceTraits> traitsList;
};

/** MIDI inputs that exist only for the test; remembers which are switched on. */
class FakeMidiInputs : public torvel::MidiInputDirectory
{
public:
    // Numbers from 1: a count of 2 gives "Keyboard 1" with identifier "fake-1" and "Keyboard 2"
    // with "fake-2".
    explicit FakeMidiInputs (int count)
    {
        for (int i = 1; i <= count; ++i)
            inputs.add ({ "Keyboard " + juce::String (i), "fake-" + juce::String (i) });
    }

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return inputs; }
    // Looking up an identifier that was never switched adds it to the map as off, so enabled can
    // hold entries that are false.
    bool isInputEnabled (const juce::String& identifier) override { return enabled[identifier]; }
    void setInputEnabled (const juce::String& identifier, bool isOn) override { enabled[identifier] = isOn; }

    juce::Array<juce::MidiDeviceInfo> inputs;
    std::map<juce::String, bool> enabled;
};

/** The device the manager has open, as the fake it is (null when none is open). */
inline FakeAudioDevice* openFakeDevice (juce::AudioDeviceManager& manager)
{
    // Also null when the open device is not a fake. The manager keeps ownership, so the pointer
    // must not outlive the device it has open.
    return dynamic_cast<FakeAudioDevice*> (manager.getCurrentAudioDevice());
}
} // namespace standalonetest
