#pragma once

#include "ButtonTestSupport.h"
#include "controls/TorvelKnob.h"
#include "core/CantifloraParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace controlstest
{
/** A processor with the organ's parameters as the plug-in creates them, and one stepped choice of
    21 entries like a sync division; records the gestures and host notifications of every
    parameter in order ("begin", "end", "value <v>", with the parameter's name after a colon). */
class KnobProcessor final : public juce::AudioProcessor, private juce::AudioProcessorParameter::Listener
{
public:
    KnobProcessor()
    {
        parameters.create (*this, {});
        juce::StringArray divisions;
        for (int i = 0; i < 21; ++i)
            divisions.add ("1/" + juce::String (i + 1));
        auto owned = std::make_unique<torvel::TorvelParameterChoice> (juce::ParameterID { "Division", 1 }, 0.0f, nullptr, divisions, true);
        division = owned.get();
        addParameter (owned.release());
        for (auto* parameter : getParameters())
            parameter->addListener (this);
    }
    ~KnobProcessor() override
    {
        for (auto* parameter : getParameters())
            parameter->removeListener (this);
    }

    /** The writes recorded since the last call. */
    std::vector<juce::String> takeWrites()
    {
        auto result = std::move (writes);
        writes.clear();
        return result;
    }

    CantifloraParameters parameters;
    torvel::TorvelParameterChoice* division = nullptr;
    std::vector<juce::String> writes;

    const juce::String getName() const override { return "KnobHost"; }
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
    void parameterValueChanged (int, float value) override { writes.push_back ("value " + juce::String (value, 3)); }
    void parameterGestureChanged (int, bool starting) override { writes.push_back (starting ? "begin" : "end"); }
};

/** Plays the plug-in window's part as the knob's slider listener: writes the slider value to the
    knob's parameter, and drag start and end as the change gesture. */
struct WindowStandIn : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* slider) override
    {
        if (auto* parameter = static_cast<torvel::TorvelKnob*> (slider)->parameter)
            parameter->setValueNotifyingHost (static_cast<float> (slider->getValue()));
        ++changes;
    }
    void sliderDragStarted (juce::Slider* slider) override
    {
        if (auto* parameter = static_cast<torvel::TorvelKnob*> (slider)->parameter)
            parameter->beginChangeGesture();
    }
    void sliderDragEnded (juce::Slider* slider) override
    {
        if (auto* parameter = static_cast<torvel::TorvelKnob*> (slider)->parameter)
            parameter->endChangeGesture();
    }

    int changes = 0;
};

/** A mouse event at position on component with the given buttons and modifiers and click count. */
inline juce::MouseEvent knobEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition, int mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             juce::ModifierKeys (mods),
                             1.0f,
                             0.0f,
                             0.0f,
                             0.0f,
                             0.0f,
                             &component,
                             &component,
                             now,
                             downPosition,
                             now,
                             clicks,
                             position != downPosition);
}

/** One wheel event. */
inline juce::MouseWheelDetails wheelOf (float deltaY, bool smooth = false, bool reversed = false, bool inertial = false, float deltaX = 0.0f)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    wheel.isSmooth = smooth;
    wheel.isInertial = inertial;
    return wheel;
}

/** The window's settings for a panel knob at x, y: the skin strip of 129 frames at image scale 2,
    the value bubble 32 pixels above the knob, learn on. */
inline void setUpPanelKnob (torvel::TorvelKnob& knob, juce::RangedAudioParameter* parameter, const juce::Image& strip, juce::Component& parent, int x, int y)
{
    knob.setup (parameter, strip, 129, x, y, juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setPopupStyle (torvel::TorvelKnob::bubblePopup, &parent);
    knob.setPopupPlacement (2);
    knob.setPopupOpacity (0.95f);
    knob.setImageScale (2);
    knob.setPopupOffset (1, -knob.getHeight() - 32);
    knob.commands.learnEnabled = true;
}
} // namespace controlstest
