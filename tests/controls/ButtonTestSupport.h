#pragma once

#include "MessagePump.h"
#include "RecordingProcessor.h"
#include "core/TorvelParameterBool.h"

#include <utility>

namespace controlstest
{
/** A processor that owns an on/off parameter. */
class OneSwitchProcessor final : public RecordingProcessor
{
public:
    OneSwitchProcessor()
        : RecordingProcessor ("OneSwitch", 1)
    {
        parameter = addRecorded (std::make_unique<torvel::TorvelParameterBool> (juce::ParameterID { "Percussion", 1 }, "Percussion", false, nullptr, juce::StringArray { "Off", "On" }));
    }

    torvel::TorvelParameterBool* parameter = nullptr;
};

/** Every action message a control sent, in order. */
struct MessageRecorder : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    /** The messages sent since the last call, once the message thread has delivered them. */
    juce::StringArray takeDelivered()
    {
        messagepump::drain();
        return std::exchange (messages, {});
    }

    juce::StringArray messages;
};

/** Counts the click notifications of buttons. */
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

/** A panel filled with one colour, for controls to sit on. */
struct SolidPanel : juce::Component
{
    explicit SolidPanel (juce::Colour fillColour)
        : colour (fillColour)
    {
    }
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    const juce::Colour colour;
};

/** A solid image of one colour, to tell which image a button drew. */
inline juce::Image solidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}
} // namespace controlstest
