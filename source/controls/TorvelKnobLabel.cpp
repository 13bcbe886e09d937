/*
 * Switches the text under the knob between an idle text and the current value, and turns text
 * typed there into a value change. Timer 0, started by the mouse handlers and after an edit,
 * decides in timerCallback which text to show. While the label's editor is open, editorShown and
 * editorHidden move the label and put it back. Texts are set without notification, so that a
 * display update does not come back as an edit.
 */
#include "TorvelKnob.h"

namespace torvel
{
namespace
{
/** The value label's hover timer. */
constexpr int labelTimerId = 0;
constexpr int afterEditMs = 50;
/** Value label: gap under the frame in image pixels, and height. */
constexpr int labelGap = 6;
constexpr int labelHeight = 16;
} // namespace

void TorvelKnob::attachLabel()
{
    addAndMakeVisible (valueLabel);
    valueLabel.setFont (labelFont);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setText (idleText, juce::dontSendNotification);
    // A single click does not edit, a double click does; the last false keeps the typed text when
    // the editor loses focus.
    valueLabel.setEditable (false, true, false);
    valueLabel.removeListener (this);
    valueLabel.addListener (this);
    valueLabel.removeMouseListener (this);
    // True also relays the mouse events of the label's children, such as its open text editor.
    valueLabel.addMouseListener (this, true);
}

void TorvelKnob::placeLabel()
{
    valueLabel.setBounds (static_cast<int> (labelX), (frameHeight + labelGap) / imageScale, getWidth(), labelHeight);
}

void TorvelKnob::setIdleText (const juce::String& text)
{
    idleText = text;
    if (showNameWhenIdle && isIdle())
        valueLabel.setText (idleText, juce::dontSendNotification);
}

void TorvelKnob::setShowNameWhenIdle (bool shouldShow)
{
    showNameWhenIdle = shouldShow;
    if (! shouldShow)
        showValueText();
    else if (isIdle())
        valueLabel.setText (idleText, juce::dontSendNotification);
}

void TorvelKnob::showValueText()
{
    valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void TorvelKnob::showIdleText()
{
    if (showNameWhenIdle && isIdle())
        valueLabel.setText (idleText, juce::dontSendNotification);
}

// A later attachLabel turns double-click editing on again, so call this after setPopupStyle has
// attached the label.
void TorvelKnob::setLabelEditable (bool editOnDoubleClick)
{
    valueLabel.setEditable (false, editOnDoubleClick, false);
}

void TorvelKnob::setLabelColour (juce::Colour colour)
{
    valueLabel.setColour (juce::Label::textColourId, colour);
}

void TorvelKnob::setLabelGlow (juce::Colour colour, float radius)
{
    // The label holds a plain pointer to the effect, so it has to let go before the old one is
    // destroyed below.
    valueLabel.setComponentEffect (nullptr);
    labelGlow = std::make_unique<juce::GlowEffect>();
    labelGlow->setGlowProperties (radius, colour);
    valueLabel.setComponentEffect (labelGlow.get());
}

void TorvelKnob::labelTextChanged (juce::Label* label)
{
    if (label != &valueLabel)
        return;

    // A typed value is one edit for the host, delivered inside the gesture the window opens. A text
    // that stands for no value changes nothing, and the label shows the value again.
    if (const auto value = typedValue (valueLabel.getText()))
    {
        const ScopedDragNotification edit (*this);
        setValue (*value, juce::sendNotificationSync);
    }
    refreshLabelText();
}

void TorvelKnob::editorShown (juce::Label* label, juce::TextEditor&)
{
    if (label != &valueLabel)
        return;

    if (inPlaceEditing)
    {
        valueLabel.setBounds (getInPlaceEditorBounds());
        return;
    }

    // Only x differs from placeLabel: with a width of 60 and editWidth 40 the label starts 30 - 20
    // = 10 pixels further right.
    valueLabel.setBounds (getWidth() / 2 - editWidth / 2 + static_cast<int> (labelX), (frameHeight + labelGap) / imageScale, getWidth(), labelHeight);
}

void TorvelKnob::editorHidden (juce::Label* label, juce::TextEditor&)
{
    if (label != &valueLabel)
        return;

    if (inPlaceEditing)
    {
        inPlaceEditing = false;
        valueLabel.setVisible (popupStyle == labelPopup);
        if (popupStyle == labelPopup)
            placeLabel();
        repaint();
        return;
    }

    placeLabel();
    // A tick during the edit stops the timer, so it is started again here; timerCallback then
    // picks the text.
    startTimer (labelTimerId, afterEditMs);
}

void TorvelKnob::timerCallback (int timerId)
{
    if (timerId != labelTimerId)
        return;

    if (valueLabel.isBeingEdited())
    {
        stopTimer (labelTimerId);
        return;
    }

    if (isMouseOverOrDragging() || valueLabel.isMouseOver (true))
    {
        // The timer keeps running, so the text follows the value until the mouse leaves.
        valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
        return;
    }

    if (showNameWhenIdle)
        valueLabel.setText (idleText, juce::dontSendNotification);
    stopTimer (labelTimerId);
}
} // namespace torvel
