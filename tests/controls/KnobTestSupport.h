#pragma once

#include "ButtonTestSupport.h"
#include "MouseEvents.h"
#include "RecordingProcessor.h"
#include "controls/TorvelKnob.h"
#include "core/CantifloraParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace controlstest
{
/** A processor with the organ's parameters as the plug-in creates them, and one stepped choice of
    21 entries like a sync division; records the writes of every parameter. */
class KnobProcessor final : public RecordingProcessor
{
public:
    KnobProcessor()
        : RecordingProcessor ("KnobHost", 3)
    {
        parameters.create (*this, {});
        recordEveryParameter();
        juce::StringArray divisions;
        for (int i = 0; i < 21; ++i)
            divisions.add ("1/" + juce::String (i + 1));
        division = addRecorded (std::make_unique<torvel::TorvelParameterChoice> (juce::ParameterID { "Division", 1 }, 0.0f, nullptr, divisions, true));
    }

    CantifloraParameters parameters;
    torvel::TorvelParameterChoice* division = nullptr;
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
    return mouseEvent (component, position, downPosition, mods, clicks, position != downPosition);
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
