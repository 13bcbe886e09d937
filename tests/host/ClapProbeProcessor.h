#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <optional>

/** A small processor for driving the CLAP adapter in-process: three parameters (a float in a
    group, a choice, a switch), a state of any bytes, a resizable editor, and a record of what
    each block brought (sizes, MIDI, tempo). Its render writes a running sample count to the left
    channel and its negative to the right, so slices can be checked for gaps. Nothing in
    processBlock allocates. */
class ClapProbeProcessor final : public juce::AudioProcessor
{
public:
    ClapProbeProcessor();
    ~ClapProbeProcessor() override;

    /** The newest probe made by createPluginFilter. Main thread. */
    static ClapProbeProcessor* latest;

    struct MidiRecord
    {
        int block = 0;
        int sampleOffset = 0;
        std::array<std::uint8_t, 3> bytes{};
    };

    static constexpr int maxRecords = 16384;
    std::array<int, maxRecords> blockSizes{};
    std::atomic<int> numBlocks{ 0 };
    std::array<MidiRecord, maxRecords> midi{};
    std::atomic<int> numMidi{ 0 };
    std::optional<double> lastBpm;
    std::atomic<int> resets{ 0 };

    /** Set from a test: the next block sets this latency (then the request is cleared). */
    std::atomic<int> latencyToSet{ -1 };
    /** Set from a test: the next block moves "Gain" to this value, as a learned controller would. */
    std::atomic<float> gainToSetInProcess{ -1.0f };

    juce::MemoryBlock state;
    double tailSeconds = 0.0;

    juce::AudioParameterFloat* gain = nullptr;
    juce::AudioParameterChoice* mode = nullptr;
    juce::AudioParameterBool* onOff = nullptr;

    const juce::String getName() const override { return "Probe"; }
    void prepareToPlay (double, int) override;
    void releaseResources() override {}
    void reset() override { ++resets; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return tailSeconds; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int size) override;

private:
    float sampleCount = 0.0f;
};

/** The probe's editor: 400 by 300, resizable at 4 : 3 between 200 by 150 and 800 by 600. */
class ClapProbeEditor final : public juce::AudioProcessorEditor
{
public:
    explicit ClapProbeEditor (ClapProbeProcessor& owner);
    void paint (juce::Graphics& g) override;
};
