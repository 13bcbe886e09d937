#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

namespace controlstest
{
/** The smallest processor that owns parameters, so that their gestures and host notifications
    work as they do in the plug-in; records both, in order, for every parameter it listens to:
    "begin", "end" and "value <v>" with the value written to valueDecimals places. */
class RecordingProcessor : public juce::AudioProcessor, private juce::AudioProcessorParameter::Listener
{
public:
    RecordingProcessor (const juce::String& nameToUse, int decimalsToUse)
        : processorName (nameToUse)
        , valueDecimals (decimalsToUse)
    {
    }
    ~RecordingProcessor() override
    {
        for (auto* each : getParameters())
            each->removeListener (this);
    }

    /** The writes recorded so far, oldest first. */
    std::vector<juce::String> writes;

    /** The writes recorded since the last call. */
    std::vector<juce::String> takeWrites() { return std::exchange (writes, {}); }

    const juce::String getName() const override { return processorName; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

protected:
    /** Adds the parameter to the processor and records what it reports. */
    template <typename Parameter>
    Parameter* addRecorded (std::unique_ptr<Parameter> owned)
    {
        auto* parameter = owned.get();
        addParameter (owned.release());
        parameter->addListener (this);
        return parameter;
    }

    /** Records what every parameter the processor has so far reports. */
    void recordEveryParameter()
    {
        for (auto* each : getParameters())
            each->addListener (this);
    }

private:
    const juce::String processorName;
    const int valueDecimals;

    void parameterValueChanged (int, float value) override { writes.push_back ("value " + juce::String (value, valueDecimals)); }
    void parameterGestureChanged (int, bool starting) override { writes.push_back (starting ? "begin" : "end"); }
};
} // namespace controlstest
