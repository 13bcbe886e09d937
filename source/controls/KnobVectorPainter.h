#pragma once

#include "KnobVectorStyle.h"

namespace torvel
{
/** Draws a knob from a KnobVectorStyle: ticks, end dots, shaded body, value arc, cap, pointer,
    centre dot, and the optional value text inside it. Stateless; message thread. */
class KnobVectorPainter
{
public:
    /** The whole knob for a value proportion 0 to 1 in the given area; nothing for an empty area.
        A disabled knob draws every colour at half its alpha. */
    static void drawKnob (juce::Graphics& g, const KnobVectorStyle& style, bool enabled, juce::Rectangle<float> area, float proportion);

    /** The box the value text sits in: the area inset by textInset of its width and height. */
    static juce::Rectangle<float> valueTextBox (const KnobVectorStyle& style, juce::Rectangle<float> area);

    /** Draws text (white space already trimmed by the caller) centred in the value text box, shadow
        first. Draws nothing for an empty text, "na", or a box 6 pixels or less across. Rebuilds
        valueFont at the height the box allows whenever that differs from valueFontHeight by more
        than 0.05, and records the height there. */
    static void drawValueText (juce::Graphics& g, const KnobVectorStyle& style, bool enabled, juce::Rectangle<float> area, const juce::String& text, juce::Font& valueFont, float& valueFontHeight);
};
} // namespace torvel
