/*
 * Joins the processor to the audio and MIDI devices through a player and keeps their settings in
 * one XML file. At construction the saved mute switch and processor state are restored first, then
 * the devices are opened with the saved setup. While running, each audio block passes through this
 * object, which may swap the input for silence before the player runs the processor. The mute
 * switch lives twice, as a Value for the message thread and as an atomic copy for the audio
 * thread. Device changes and destruction write the file again.
 */
#include "TorvelStandalonePluginHolder.h"

#include "../core/GuardedXmlReader.h"

namespace torvel
{
namespace
{
const juce::Identifier settingsTag { "STANDALONE_SETTINGS" };
const juce::Identifier muteInputKey { "shouldMuteInput" };
const juce::Identifier processorStateKey { "processorState" };
constexpr double initialSampleRate = 44100.0;
constexpr int initialBlockSize = 512;
} // namespace

TorvelStandalonePluginHolder::TorvelStandalonePluginHolder (std::unique_ptr<juce::AudioProcessor> processorToRun, Options options)
    : settingsFile (options.settingsFile)
    , channelConfigurations (options.channelConfigurations)
    , processor (std::move (processorToRun))
    , midiInputs (options.midiInputs != nullptr ? std::move (options.midiInputs) : MidiInputDirectory::ofDeviceManager (deviceManager))
{
    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (initialSampleRate, initialBlockSize);
    processorHasPotentialFeedbackLoop = processor->getMainBusNumInputChannels() > 0 && processor->getMainBusNumOutputChannels() > 0;

    // Types must be registered before openDevices, because the manager creates the system's own
    // list only when it has none.
    if (options.addDeviceTypes)
        options.addDeviceTypes (deviceManager);

    const auto saved = loadSettings();
    // Without a file, or with one that lacks the attribute, the input starts muted. The atomic
    // copy is set by hand since the listener is added only afterwards.
    shouldMuteInput = saved != nullptr ? saved->getBoolAttribute (muteInputKey, true) : true;
    muteInput = static_cast<bool> (shouldMuteInput.getValue());
    shouldMuteInput.addListener (this);

    if (saved != nullptr)
    {
        juce::MemoryBlock state;
        // Text that does not decode, or decodes to nothing, leaves the processor in its initial
        // state.
        if (state.fromBase64Encoding (saved->getStringAttribute (processorStateKey)) && state.getSize() > 0)
            processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    openDevices (saved != nullptr ? saved->getChildByName ("DEVICESETUP") : nullptr);
}

TorvelStandalonePluginHolder::~TorvelStandalonePluginHolder()
{
    // Order matters: with the listener gone no change message can save again during teardown, and
    // the device stops calling before the player lets go of the processor.
    deviceManager.removeChangeListener (this);
    saveSettings();
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();
    player.setProcessor (nullptr);
}

std::unique_ptr<juce::XmlElement> TorvelStandalonePluginHolder::loadSettings() const
{
    if (! settingsFile.existsAsFile())
        return nullptr;

    // Outside input like the other settings files: checked (UTF-8 among the rest) before parsing.
    auto xml = torvel::GuardedXmlReader::readFile (settingsFile, torvel::GuardedXmlReader::settingsStore);
    if (xml == nullptr || ! xml->hasTagName (settingsTag.toString()))
        return nullptr;
    return xml;
}

void TorvelStandalonePluginHolder::openDevices (const juce::XmlElement* savedDeviceSetup)
{
    auto inputs = processor->getMainBusNumInputChannels();
    auto outputs = processor->getMainBusNumOutputChannels();
    // The first configuration overrides the buses: with {0, 2}, a processor with two inputs still
    // asks the manager for no inputs and two outputs.
    if (! channelConfigurations.isEmpty())
    {
        inputs = channelConfigurations.getFirst().numIns;
        outputs = channelConfigurations.getFirst().numOuts;
    }

    // The player is given its processor and registered before initialise, so it is ready when the
    // device starts.
    player.setProcessor (processor.get());
    deviceManager.addAudioCallback (this);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    // A saved device that is gone or busy falls back to the default one; when none opens, the
    // program runs without audio until the user picks a device.
    openingError = deviceManager.initialise (inputs, outputs, savedDeviceSetup, true);
    deviceManager.addChangeListener (this);
}

juce::String TorvelStandalonePluginHolder::getDeviceProblem() const
{
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        return {};

    auto text = TRANS ("No audio device is open");
    if (openingError.isNotEmpty())
        text << " (" << openingError.trim() << ")";
    return text + ". " + TRANS ("The instrument stays silent until you choose a device in the audio and MIDI settings.");
}

void TorvelStandalonePluginHolder::saveSettings()
{
    if (settingsFile == juce::File())
        return;

    juce::XmlElement xml (settingsTag);
    xml.setAttribute (muteInputKey, static_cast<bool> (shouldMuteInput.getValue()));

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    xml.setAttribute (processorStateKey, state.toBase64Encoding());

    // The manager returns null when it has no explicit choice to record; the file then has no
    // device element and the next start uses the defaults.
    if (auto deviceState = deviceManager.createStateXml())
        xml.addChildElement (deviceState.release());

    settingsFile.getParentDirectory().createDirectory();
    xml.writeTo (settingsFile);
}

void TorvelStandalonePluginHolder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Every change of device, rate, buffer size or MIDI input is kept at once, so a program that
    // is killed still opens with the user's last choices.
    saveSettings();
}

void TorvelStandalonePluginHolder::valueChanged (juce::Value& value)
{
    muteInput = static_cast<bool> (value.getValue());
}

void TorvelStandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                                     int numInputChannels,
                                                                     float* const* outputChannelData,
                                                                     int numOutputChannels,
                                                                     int numSamples,
                                                                     const juce::AudioIODeviceCallbackContext& context)
{
    // The silent buffer must cover the whole block, or the player would read past its end. A
    // buffer of 2 channels by 512 samples serves two inputs with blocks of 512 or of 256.
    if (muteInput && silentInput.getNumChannels() >= numInputChannels && silentInput.getNumSamples() >= numSamples)
    {
        silentInput.clear();
        inputChannelData = silentInput.getArrayOfReadPointers();
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData, numOutputChannels, numSamples, context);
}

void TorvelStandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Sized here so that the audio callback need not allocate; only active inputs count, as the
    // callback receives just those.
    silentInput.setSize (device->getActiveInputChannels().countNumberOfSetBits(), device->getCurrentBufferSizeSamples());
    silentInput.clear();
    player.audioDeviceAboutToStart (device);
}

void TorvelStandalonePluginHolder::audioDeviceStopped()
{
    player.audioDeviceStopped();
    silentInput.setSize (0, 0);
}
} // namespace torvel
