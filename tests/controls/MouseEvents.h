#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace controlstest
{
/** A mouse event of the main mouse source at position on component, pressed at downPosition,
    with the given buttons and modifiers and click count. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition, int mods, int clicks, bool isDragging)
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
                             isDragging);
}

/** A mouse event of the main mouse source at position on component. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, bool isDragging = false)
{
    return mouseEvent (component, position, position, juce::ModifierKeys::leftButtonModifier, 1, isDragging);
}

/** A single click's event of the main mouse source at position on component, with the buttons and
    modifier keys mods. */
inline juce::MouseEvent clickAt (juce::Component& component, juce::Point<float> position, int mods)
{
    return mouseEvent (component, position, position, mods, 1, false);
}
} // namespace controlstest
