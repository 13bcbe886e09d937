#pragma once

#include "CantifloraParameters.h"
#include "MidiLearnState.h"
#include "TorvelProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

class SharedData;

namespace torvel
{
class TorvelLookAndFeel;
class PluginNotifications;
} // namespace torvel

/** The organ's audio processor: the object the VST2 client and the CLAP adapter create through
    createPluginFilter and drive through juce::AudioProcessor. It owns every DSP block, the
    parameters, the options and a share of the process-wide skin cache. */
class CantifloraProcessor final : public TorvelProcessor
{
public:
    CantifloraProcessor();
    ~CantifloraProcessor() override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    bool hasEditor() const override { return true; }

    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    /** Translates the parameters into DSP settings. Audio thread, or the prepare step. */
    void updateDspFromParameters() noexcept;

    /** The change callback of every parameter: raises the recompute request, and before it the
        re-prepare request when name is "Oversampling". Any thread, the audio thread included:
        two atomic stores, nothing else. */
    void parameterChanged (const juce::String& name, float value) noexcept;

    /** Reads the options of the shared and the product settings stores into the processor. */
    void loadGlobalOptions();
    /** Writes the processor's options to the product store. Message thread. */
    void saveGlobalOptions();

    /** The state XML of the current parameters and effect order; the caller owns it. */
    std::unique_ptr<juce::XmlElement> createStateXml();
    /** Applies a state element (false, changing nothing, for none or a foreign root). fromPreset:
        leave "Bypass", locked parameters and, with globalTuning, tuning and drift alone. */
    bool applyStateXml (const juce::XmlElement* element, bool fromPreset);
    /** The clipboard text of the current state: the state XML as a document. */
    juce::String createStateText();
    /** Applies clipboard text as a full state; text that is not a state changes nothing. */
    bool applyStateText (const juce::String& text);
    /** Puts the state on the system clipboard. Message thread. */
    void copyStateToClipboard();
    /** Applies the system clipboard's text as a full state. Message thread. */
    void pasteStateFromClipboard();
    /** Writes the state as a preset file; fails when the file could not be written and verified.
        Leaves currentPreset alone. Message thread. */
    juce::Result savePresetFile (const juce::String& path);
    /** Loads a preset file; only a file that was actually applied becomes currentPreset. Message thread. */
    bool loadPresetFile (const juce::String& path);
    /** Loads the factory init preset and makes its values the parameters' defaults. Construction. */
    void loadInitPreset();
    /** Writes the MIDI-learn map file; true when written. Message thread. */
    bool saveMidiLearnMap (MidiLearnState& state);
    /** Reads the MIDI-learn map file; true when it existed. Construction. */
    bool loadMidiLearnMap (MidiLearnState& state);
    /** Clears the echo's delay memory and restarts its state after a new state was applied. */
    void restartEcho() noexcept;

    /** Number of oversamplers, one per "Oversampling" choice. */
    static constexpr int numOversamplers = 5;

    /** Number of case-knock samples (embedded Slap1_ogg .. Slap6_ogg). */
    static constexpr int numCaseKnockSamples = 6;

    /** Opens encoded audio in place with format and reads the whole file into sample: 1 channel
        (the file's left channel) at the file's own rate. Data that cannot be opened or read leaves
        reader empty and sample with 1 channel of 0 samples, which never sounds. Message thread. */
    static void decodeCaseKnock (juce::AudioFormat& format,
                                 const void* data,
                                 int sizeInBytes,
                                 std::unique_ptr<juce::AudioFormatReader>& reader,
                                 juce::AudioBuffer<float>& sample);

    CantifloraParameters params;
    bool voxIIIOriginal = true;
    bool reverbOriginal = false;
    bool globalTuning = false;
    bool keyRangeOriginal = false;
    bool allNotesOffRequested = false;
    std::array<juce::AudioBuffer<float>, 5> busBuffers;
    juce::IIRFilter lowShelf;
    juce::IIRFilter highShelf;
    juce::AudioBuffer<float> reverbDryBuffer;
    juce::OwnedArray<juce::dsp::Oversampling<float>> oversamplers;
    int oversamplerIndex = 0;
    int oversamplingFactor = 1;
    std::atomic<bool> prepareRequested { false };
    int page = 0;
    std::array<int, 3> activeEffectOrder { { 0, 1, 2 } };
    std::array<int, 3> effectOrder { { 0, 1, 2 } };
    std::array<bool, 3> pedalShownEnabled { { false, false, false } };
    bool caseSound = true;
    bool caseKnockPlaying = false;
    std::array<juce::AudioBuffer<float>, numCaseKnockSamples> caseKnockSamples;
    double caseKnockSpeed = 1.0;
    double caseKnockSpeedOffset = 1.0;
    double caseKnockPosition = 0.0;
    std::array<std::unique_ptr<juce::AudioFormatReader>, numCaseKnockSamples> caseKnockReaders;
    int caseKnockIndex = 0;
    juce::OggVorbisAudioFormat oggFormat;
    MidiLearnState midiLearn;
    std::unique_ptr<torvel::PluginNotifications> notifications;
    std::unique_ptr<torvel::TorvelLookAndFeel> lookAndFeel;
    std::shared_ptr<SharedData> sharedData;
    juce::MidiKeyboardState keyboardState;

private:
    static BusesProperties organBuses();
    void decodeCaseKnockSamples();
    void resizeWorkBuffers (int numSamples);
    void reportLatency() noexcept;
    double tempoFromPlayHead() const noexcept;
    /** Renders numSamples of stereo into output from sample 0, playing the MIDI events that lie at
        midiStart .. midiStart + numSamples of the host block. Audio thread. */
    void renderBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int midiStart, int numSamples) noexcept;
    void renderInSlices (juce::AudioBuffer<float>& buffer, int numOutputs, const juce::MidiBuffer& midi, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CantifloraProcessor)
};
