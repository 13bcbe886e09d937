/*
 * Puts a knob into vector drawing, keeps its style, paints it through KnobVectorPainter and opens
 * a text editor over its value. The setup, style and size calls all end in selectVectorMode, which
 * stores the style before the geometry, label and picture are refreshed. Painting takes a copy of
 * the stored style, brightened under the mouse, so the stored colours stay as they were set. While
 * inPlaceEditing is set the painted value text is left out, because the label's editor shows it in
 * the same place.
 */
#include "KnobVectorPainter.h"
#include "TorvelKnob.h"

#include <cmath>

namespace torvel
{
namespace
{
/** Smallest vector knob, in pixels. */
constexpr int minimumVectorSize = 16;
/** Value texts inside the knob and in its in-place editor are read with these lengths. */
constexpr int valueTextLength = 4;
constexpr int editTextLength = 12;
/** Hovered or dragged, the accent and the pointer are this much brighter. */
constexpr float hoverBrightening = 0.05f;
/** In-place editor: room beside the text, the width for narrow boxes and the box width below
    which it applies, room above and below the text, the height without a text height yet. */
constexpr int editorExtraWidth = 12;
constexpr int narrowEditorWidth = 44;
constexpr int narrowBoxWidth = 31;
constexpr float editorExtraHeight = 4.0f;
constexpr int editorDefaultHeight = 18;
constexpr float highlightAlpha = 0.28f;
constexpr float caretBrightening = 0.2f;
/** Extra height reserved below the knob for the label (popup style 0). */
constexpr int labelStyleExtraHeight = 10;
} // namespace

TorvelKnob::VectorStyle TorvelKnob::makeVectorStyle (juce::Colour accent)
{
    return KnobVectorStyle::withAccent (accent);
}

void TorvelKnob::setupVector (juce::RangedAudioParameter* parameterToUse, int x, int y, int size, int sliderStyle, VectorStyle style)
{
    // A size of 0 or less keeps the size the style carries, without applying the minimum; a size
    // of 10 becomes 16.
    if (size > 0)
        style.size = juce::jmax (size, minimumVectorSize);

    bindParameter (parameterToUse, sliderStyle);
    selectVectorMode (style, style.size, false);
    // Must be known before placeAt, which takes the extra height rounded to whole pixels.
    labelExtraHeight = popupStyle == labelPopup ? static_cast<float> (labelStyleExtraHeight) : 0.0f;
    placeAt (x, y, 0, 0, juce::roundToInt (labelExtraHeight));
    setLinearDragSensitivity (sliderStyle);
}

void TorvelKnob::setVectorStyle (VectorStyle style, bool resize)
{
    selectVectorMode (style, style.size, resize);
}

void TorvelKnob::setVectorSize (int size, bool resize)
{
    // Zero and negative sizes are ignored, so the current size stays.
    if (size <= 0)
        return;

    auto style = vectorStyle;
    style.size = juce::jmax (size, minimumVectorSize);
    selectVectorMode (style, style.size, resize);
}

void TorvelKnob::selectVectorMode (VectorStyle style, int size, bool resize)
{
    vectorStyle = style;
    vectorStyle.size = size;
    drawMode = vectorMode;
    computeFrameGeometry();
    attachOrHideLabel();
    if (resize)
        resizeToFrame();
    // Needed even without a resize, since a new style may change nothing but colours.
    repaint();
}

bool TorvelKnob::canEditInPlace() const
{
    // The editor replaces the painted value text, so a style that hides that text cannot be edited
    // in place.
    return editValueEnabled && parameter != nullptr && popupStyle == noPopup && isVectorMode() && vectorStyle.showValueText;
}

juce::Rectangle<int> TorvelKnob::getInPlaceEditorBounds() const
{
    const auto box = KnobVectorPainter::valueTextBox (vectorStyle, getKnobArea());
    const int boxWidth = juce::roundToInt (box.getWidth());
    // A box 30 pixels wide gets the fixed 44, one of 40 gets 52. A font height of 11.5 gives ceil
    // (15.5) = 16 pixels, unless the box itself is taller.
    const int width = boxWidth <= narrowBoxWidth ? narrowEditorWidth : boxWidth + editorExtraWidth;
    const int textHeight = valueFontHeight > 0.0f ? static_cast<int> (std::ceil (valueFontHeight + editorExtraHeight)) : editorDefaultHeight;
    const int height = juce::jmax (textHeight, juce::roundToInt (box.getHeight()));

    const auto bounds = juce::Rectangle<int> (width, height).withCentre (box.getCentre().roundToInt());
    // Clipped to the knob, so near an edge the editor can be smaller than computed and no longer
    // centred on the box.
    return bounds.getIntersection (getLocalBounds());
}

void TorvelKnob::showInPlaceEditor()
{
    if (parameter == nullptr)
        return;

    if (valueLabel.getParentComponent() != this)
    {
        addChildComponent (valueLabel);
        // Removing first keeps this knob registered once, however often the label is moved back
        // here.
        valueLabel.removeListener (this);
        valueLabel.addListener (this);
    }

    inPlaceEditing = true;
    valueLabel.setVisible (true);
    valueLabel.toFront (false);
    // Opens on a double click, not a single one; losing the focus keeps the typed text rather than
    // discarding it.
    valueLabel.setEditable (false, true, false);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setFont (valueFontHeight > 0.0f ? valueFont.withHeight (valueFontHeight) : labelFont.boldened());

    const auto text = vectorStyle.textColour;
    // These colours have to be set before showEditor, because the label copies them into the
    // editor it creates.
    valueLabel.setColour (juce::Label::textColourId, text);
    valueLabel.setColour (juce::Label::textWhenEditingColourId, text);
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    valueLabel.setBounds (getInPlaceEditorBounds());
    // Loaded without a notification, so filling in the current value does not count as an edit.
    valueLabel.setText (parameter->getText (parameter->getValue(), editTextLength).trim(), juce::dontSendNotification);

    valueLabel.showEditor();
    if (auto* editor = valueLabel.getCurrentTextEditor())
    {
        editor->setJustification (juce::Justification::centred);
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        editor->setColour (juce::TextEditor::textColourId, text);
        editor->setColour (juce::TextEditor::highlightColourId, text.withAlpha (highlightAlpha));
        editor->setColour (juce::TextEditor::highlightedTextColourId, text);
        editor->setColour (juce::CaretComponent::caretColourId, text.brighter (caretBrightening));
        // The editor already holds the text, and setting textColourId alone would not recolour it.
        editor->applyColourToAllText (text);
        editor->setIndents (0, 0);
        // With everything selected, the first typed character replaces the old value.
        editor->selectAll();
        editor->grabKeyboardFocus();
    }
    repaint();
}

TorvelKnob::VectorStyle TorvelKnob::getDrawnVectorStyle() const
{
    auto style = vectorStyle;
    if (isMouseOverOrDragging())
    {
        style.accentColour = style.accentColour.brighter (hoverBrightening);
        style.pointerColour = style.pointerColour.brighter (hoverBrightening);
    }
    return style;
}

void TorvelKnob::drawVectorKnob (juce::Graphics& g, const VectorStyle& style, bool enabled, juce::Rectangle<float> area, float proportion)
{
    KnobVectorPainter::drawKnob (g, style, enabled, area, proportion);
}

void TorvelKnob::drawVectorValueText (juce::Graphics& g, const VectorStyle& style, juce::Rectangle<float> area)
{
    if (! style.showValueText || inPlaceEditing)
        return;

    // Without a parameter the slider's own formatting supplies the text.
    const auto text = parameter != nullptr ? parameter->getText (static_cast<float> (getValue()), valueTextLength).trim() : getTextFromValue (getValue()).trim();
    KnobVectorPainter::drawValueText (g, style, isEnabled(), area, text, valueFont, valueFontHeight);
}
} // namespace torvel
