#pragma once

#include "MenuDescription.h"
#include "MessagePump.h"
#include "MouseEvents.h"
#include "controls/ImageBox.h"
#include "controls/ValueBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace controlstest
{
/** Counts the change messages a broadcaster delivered (they arrive asynchronously and coalesce). */
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }

    /** The changes delivered since the last call, once the message thread has delivered them. */
    int takeDelivered()
    {
        messagepump::drain();
        return std::exchange (changes, 0);
    }

    int changes = 0;
};

/** Counts a slider's value notifications. */
struct SliderCounter : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++changes; }
    int changes = 0;
};

/** A press near component's top left corner whose event carries mods. */
inline juce::MouseEvent pressOn (juce::Component& component, int mods = juce::ModifierKeys::leftButtonModifier)
{
    return clickAt (component, { 2.0f, 2.0f }, mods);
}

/** A wheel event on component with no mouse button held, each with a time of its own (a slider
    ignores a second event with the same time). */
inline juce::MouseEvent wheelEventOn (juce::Component& component)
{
    static juce::int64 nextMs = juce::Time::currentTimeMillis();
    const juce::Time time (++nextMs);
    const juce::Point<float> position (2.0f, 2.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, time, position, time, 0, false);
}

/** Moves component's wheel by deltaY (one notch of a common mouse is about 0.2). */
template <class Box>
void turnWheel (Box& box, float deltaY)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    box.mouseWheelMove (wheelEventOn (box), wheel);
}

/** Names "A", "B", ... for count values, each numbered by its own position. */
inline void fillItems (torvel::SelectorItems& items, int count)
{
    items.itemNames.clear();
    items.itemValues.clear();
    items.itemIds.clear();
    for (int i = 0; i < count; ++i)
    {
        items.itemNames.add (juce::String::charToString (static_cast<juce::juce_wchar> ('A' + i)));
        items.itemValues.add (i * 10);
        items.itemIds.add (-1);
    }
}
} // namespace controlstest
