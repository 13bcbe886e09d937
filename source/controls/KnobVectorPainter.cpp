#include "KnobVectorPainter.h"

namespace torvel
{
KnobVectorStyle KnobVectorStyle::withAccent (juce::Colour accent)
{
    KnobVectorStyle style;
    style.accentColour = accent;
    style.pointerColour = accent;
    style.centreDotColour = accent;
    return style;
}

void KnobVectorPainter::drawKnob (juce::Graphics&, const KnobVectorStyle&, bool, juce::Rectangle<float>, float) {}

juce::Rectangle<float> KnobVectorPainter::valueTextBox (const KnobVectorStyle& style, juce::Rectangle<float> area)
{
    return area.reduced (style.textInset * area.getWidth(), style.textInset * area.getHeight());
}

void KnobVectorPainter::drawValueText (juce::Graphics&, const KnobVectorStyle&, bool, juce::Rectangle<float>, const juce::String&, juce::Font&, float&)
{
}
} // namespace torvel
