#pragma once

#include "core/TorvelParameterBool.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace controlstest
{
/** The smallest processor that owns an on/off parameter, so that the parameter's gestures and
    host notifications work as they do in the plug-in; records both in order. */
class OneSwitchProcessor final : public juce::AudioProcessor, private juce::AudioProcessorParameter::Listener
{
public:
    OneSwitchProcessor()
    {
        auto owned = std::make_unique<torvel::TorvelParameterBool> (juce::ParameterID { "Percussion", 1 }, "Percussion", false, nullptr, juce::StringArray { "Off", "On" });
        parameter = owned.get();
        addParameter (owned.release());
        parameter->addListener (this);
    }
    ~OneSwitchProcessor() override { parameter->removeListener (this); }

    /** "begin", "end" and "value <v>" as the parameter reported them. */
    std::vector<juce::String> writes;
    torvel::TorvelParameterBool* parameter = nullptr;

    const juce::String getName() const override { return "OneSwitch"; }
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
    void parameterValueChanged (int, float value) override { writes.push_back ("value " + juce::String (value, 1)); }
    void parameterGestureChanged (int, bool starting) override { writes.push_back (starting ? "begin" : "end"); }
};

/** Every action message a control sent, in order. */
struct MessageRecorder : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

/** Counts the click notifications of buttons. */
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

/** A solid image of one colour, to tell which image a button drew. */
inline juce::Image solidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}
} // namespace controlstest
