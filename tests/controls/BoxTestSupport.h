#pragma once

#include "ButtonTestSupport.h"
#include "MenuDescription.h"
#include "core/TorvelParameterChoice.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace controlstest
{
/** The smallest processor that owns a choice parameter of five stops, so that the parameter's
    gestures and host notifications work as in the plug-in; records both in order. */
class OneChoiceProcessor final : public juce::AudioProcessor, private juce::AudioProcessorParameter::Listener
{
public:
    OneChoiceProcessor()
    {
        auto owned = std::make_unique<torvel::TorvelParameterChoice> (juce::ParameterID { "Voicing", 1 },
                                                                      0.0f,
                                                                      nullptr,
                                                                      juce::StringArray { "Flute", "Principal", "String", "Reed", "Mixture" },
                                                                      true);
        parameter = owned.get();
        addParameter (owned.release());
        parameter->addListener (this);
    }
    ~OneChoiceProcessor() override { parameter->removeListener (this); }

    /** "begin", "end" and "value <v>" as the parameter reported them. */
    std::vector<juce::String> writes;
    torvel::TorvelParameterChoice* parameter = nullptr;

    const juce::String getName() const override { return "OneChoice"; }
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

private:
    void parameterValueChanged (int, float value) override { writes.push_back ("value " + juce::String (value, 2)); }
    void parameterGestureChanged (int, bool starting) override { writes.push_back (starting ? "begin" : "end"); }
};

/** The selected ids that a combo box reported to its listeners, in order. */
struct SelectionRecorder : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox* box) override { ids.push_back (box->getSelectedId()); }
    std::vector<int> ids;
};

} // namespace controlstest
