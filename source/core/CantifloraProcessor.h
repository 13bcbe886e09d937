#pragma once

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
