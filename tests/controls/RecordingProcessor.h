#pragma once

#include "support/InertProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

namespace controlstest
{
/** The smallest processor that owns parameters, so that their gestures and host notifications
    work as they do in the plug-in; records both, in order, for every parameter it listens to:
    "begin", "end" and "value <v>" with the value written to valueDecimals places. */
class RecordingProcessor : public testsupport::InertProcessor, private juce::AudioProcessorParameter::Listener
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
