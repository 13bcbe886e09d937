/*
 * Shows the knob's value in a popup display or a rounded bubble, and takes typed values in an edit
 * bubble. getPopupDisplay, getValueBubble and getEditBubble create them on first use. The popup
 * display appears without a fade and is deleted by its timer; the two rounded bubbles fade in and
 * out and are kept hidden for reuse, with alpha 0 marking one that has to fade in. A value typed
 * in the edit bubble goes to the parameter inside a gesture, and the text is then read back from
 * the parameter.
 */
#include "TorvelKnobPopups.h"

#include "EmbeddedTypefaces.h"

namespace torvel
{
namespace
{
/** Parameter texts in the edit bubble are read with at most this many characters. */
constexpr int editTextLength = 12;
/** Fades of the bubbles. */
constexpr int fadeMs = 300;
constexpr int fastFadeInMs = 10;
constexpr int hideFadeMs = 20;
/** The edit bubble closes this long after Escape, after losing focus, and on dismissBubble. */
constexpr int escapeCloseMs = 250;
constexpr int focusLostCloseMs = 500;
constexpr int dismissMs = 100;
/** Popup display: room around the text; bubbles: text height to bubble height. */
constexpr int popupDisplayPadding = 18;
constexpr float bubbleHeightPerFontHeight = 1.6f;
/** Value bubble: room beside the text, extra width and height, gap under the knob. */
constexpr int bubbleTextPadding = 20;
constexpr int bubbleExtraHeight = 3;
constexpr int bubbleGap = 5;
/** Edit bubble: height, least automatic width, the editor's lift. */
constexpr int editBubbleHeight = 28;
constexpr int editBubbleMinWidth = 50;
constexpr int editorLift = 2;
/** The bubble outline: corner size and thickness. */
constexpr float bubbleCorner = 9.0f;
constexpr float bubbleOutline = 1.0f;
const juce::Colour editorTextColour (0xff202020);

void paintBubbleShape (juce::Graphics& g, juce::Component& bubble, TorvelKnob& knob)
{
    g.fillAll (juce::Colours::transparentBlack);
    // Pulled in by one pixel so that the outline, drawn centred on this edge, is not cut off at
    // the component's bounds.
    const auto shape = bubble.getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (knob.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (shape, bubbleCorner);
    g.setColour (knob.findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (shape, bubbleCorner, bubbleOutline);
}

/** Hides component at once and leaves its alpha at 0, so that the next showing fades it in again;
    on screen a picture of it fades out over ms. */
void fadeOutAndHideComponent (juce::Component& component, juce::ComponentAnimator& animator, int ms)
{
    // The animator takes its picture of the component here, so this has to come before hiding. At
    // alpha 0 there is nothing to fade.
    if (component.getAlpha() > 0.0f && component.isShowing())
        animator.animateComponent (&component, component.getBounds(), 0.0f, ms, true, 1.0, 1.0);
    component.setVisible (false);
    component.setAlpha (0.0f);
}

void fadeIn (juce::Component& component, juce::ComponentAnimator& animator, float alpha, int ms)
{
    component.setVisible (true);
    // False animates the component itself rather than a picture, so its own alpha climbs from the
    // current value.
    animator.animateComponent (&component, component.getBounds(), alpha, ms, false, 1.0, 1.0);
}
} // namespace

// PopupDisplayComponent ----------------------------------------------------------------------------

TorvelKnob::PopupDisplayComponent::PopupDisplayComponent (TorvelKnob& owner)
    : knob (owner)
    , font (owner.getLookAndFeel().getSliderPopupFont (owner))
    , targetAlpha (owner.popupOpacity)
{
    setAlwaysOnTop (true);
    // getPopupDisplay replaces this with popupPlacement right after construction.
    setAllowedPlacement (owner.getLookAndFeel().getSliderPopupPlacement (owner));
    setLookAndFeel (&owner.getLookAndFeel());
    setAlpha (targetAlpha);
}

void TorvelKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
{
    width = font.getStringWidth (text) + popupDisplayPadding;
    height = static_cast<int> (font.getHeight() * bubbleHeightPerFontHeight);
}

void TorvelKnob::PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colours::transparentBlack);
    g.setFont (font);
    g.setColour (knob.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, juce::Rectangle<int> (width, height), juce::Justification::centred, 1, 1.0f);
}

void TorvelKnob::PopupDisplayComponent::timerCallback()
{
    // Deletes this object; nothing may touch it afterwards.
    knob.popupDisplay.reset();
}

// TorvelBubbleKnob ---------------------------------------------------------------------------------

TorvelKnob::TorvelBubbleKnob::TorvelBubbleKnob (TorvelKnob& owner)
    : knob (owner)
    , font (owner.getLookAndFeel().getSliderPopupFont (owner))
    , targetAlpha (owner.popupOpacity)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&owner.getLookAndFeel());
    // Starting at alpha 0 makes the first showValueBubble fade the bubble in.
    setAlpha (0.0f);
    setVisible (false);
    setInterceptsMouseClicks (false, false);
}

void TorvelKnob::TorvelBubbleKnob::paint (juce::Graphics& g)
{
    if (knob.bubbleHidden)
        return;

    paintBubbleShape (g, *this, knob);
    g.setFont (font);
    g.setColour (knob.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1, 1.0f);
}

void TorvelKnob::TorvelBubbleKnob::timerCallback()
{
    stopTimer();
    fadeOutAndHide (fadeMs);
}

void TorvelKnob::TorvelBubbleKnob::fadeOutAndHide (int ms)
{
    // Timers repeat until stopped, and a caller such as mouseExit may come here with one pending;
    // a late tick would hide a bubble that has been shown again.
    stopTimer();
    fadeOutAndHideComponent (*this, animator, ms);
}

// TorvelBubbleEditValueKnob ------------------------------------------------------------------------

TorvelKnob::TorvelBubbleEditValueKnob::TorvelBubbleEditValueKnob (TorvelKnob& owner)
    : knob (owner)
    , targetAlpha (owner.popupOpacity)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&owner.getLookAndFeel());
    setAlpha (0.0f);
    setVisible (false);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (editor);
    editor.setJustification (juce::Justification::centred);
    editor.setText ("0", false);
    editor.addListener (this);
    editor.setWantsKeyboardFocus (true);
    editor.setFont (EmbeddedTypefaces::atSansSize (14.0f));
    editor.setColour (juce::TextEditor::textColourId, editorTextColour);
    // The colour set above applies to text added later, so the "0" already in the editor is
    // recoloured separately.
    editor.applyColourToAllText (editorTextColour);
}

TorvelKnob::TorvelBubbleEditValueKnob::~TorvelBubbleEditValueKnob()
{
    // Unhooks the editor before it is destroyed, so that nothing it reports then reaches this
    // bubble.
    editor.removeListener (this);
    setLookAndFeel (nullptr);
}

void TorvelKnob::TorvelBubbleEditValueKnob::paint (juce::Graphics& g)
{
    paintBubbleShape (g, *this, knob);
}

void TorvelKnob::TorvelBubbleEditValueKnob::timerCallback()
{
    stopTimer();
    fadeOutAndHide (fadeMs);
}

void TorvelKnob::TorvelBubbleEditValueKnob::textEditorTextChanged (juce::TextEditor&) {}

void TorvelKnob::TorvelBubbleEditValueKnob::textEditorReturnKeyPressed (juce::TextEditor&)
{
    auto* parameter = knob.parameter;
    if (parameter == nullptr)
        return;

    // A typed value is an edit like a drag: the host sees it inside a gesture. A text that stands
    // for no value changes nothing, and the bubble shows the value again.
    if (const auto value = knob.typedValue (editor.getText()))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (static_cast<float> (*value));
        parameter->endChangeGesture();
    }

    // Read back from the parameter, so the editor shows the parameter's own text for the value
    // rather than what was typed.
    editor.setText (parameter->getText (parameter->getValue(), editTextLength), false);
    editor.grabKeyboardFocus();
    editor.selectAll();
}

void TorvelKnob::TorvelBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Escape writes nothing to the parameter, and showEditBubble replaces the typed text at the
    // next opening.
    startTimer (escapeCloseMs);
}

void TorvelKnob::TorvelBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
{
    startTimer (focusLostCloseMs);
}

void TorvelKnob::TorvelBubbleEditValueKnob::fadeOutAndHide (int ms)
{
    stopTimer();
    fadeOutAndHideComponent (*this, animator, ms);
}

// The knob's side ----------------------------------------------------------------------------------

void TorvelKnob::setPopupStyle (int style, juce::Component* parentForPopups)
{
    popupStyle = style;
    switch (style)
    {
        case labelPopup:
            attachLabel();
            placeLabel();
            break;
        case popupDisplayStyle:
        case bubblePopup:
            valueLabel.setVisible (false);
            popupParent = parentForPopups;
            usePopupParent = true;
            popupDistance = 10;
            popupArrowLength = style == popupDisplayStyle ? 15 : -1;
            break;
        case disabledPopup:
            valueLabel.setVisible (false);
            popupParent = nullptr;
            // None of the other styles enables the knob again, so a caller switching away from
            // this one has to do it.
            setEnabled (false);
            break;
        case noPopup:
            popupParent = nullptr;
            usePopupParent = false;
            break;
        default:
            break;
    }
}

void TorvelKnob::dismissBubble()
{
    // In-place editing happens in the label, so there is no open bubble to dismiss then.
    if (! inPlaceEditing && editBubble != nullptr)
        editBubble->startTimer (dismissMs);
}

TorvelKnob::PopupDisplayComponent& TorvelKnob::getPopupDisplay()
{
    if (popupDisplay == nullptr)
    {
        popupDisplay = std::make_unique<PopupDisplayComponent> (*this);
        popupDisplay->setAllowedPlacement (popupPlacement);
        if (usePopupParent && popupParent != nullptr)
            popupParent->addChildComponent (*popupDisplay);
    }
    return *popupDisplay;
}

TorvelKnob::TorvelBubbleKnob& TorvelKnob::getValueBubble()
{
    if (valueBubble == nullptr)
    {
        valueBubble = std::make_unique<TorvelBubbleKnob> (*this);
        // The parent is set at creation; a later setPopupStyle with another parent does not move
        // an existing value bubble.
        if (usePopupParent && popupParent != nullptr)
            popupParent->addChildComponent (*valueBubble);
    }
    return *valueBubble;
}

TorvelKnob::TorvelBubbleEditValueKnob& TorvelKnob::getEditBubble()
{
    if (editBubble == nullptr)
        editBubble = std::make_unique<TorvelBubbleEditValueKnob> (*this);

    // Falls back to the knob's parent, because showEditBubble works out the bounds from the knob's
    // position in it. Unlike the value bubble, this one is moved when the parent changes.
    auto* parent = popupParent != nullptr ? popupParent : getParentComponent();
    if (parent != nullptr && editBubble->getParentComponent() != parent)
        parent->addChildComponent (*editBubble);
    return *editBubble;
}

void TorvelKnob::showPopupDisplay()
{
    auto& display = getPopupDisplay();
    display.setVisible (true);
    // Set before setPosition, which asks getContentSize for the room this text needs.
    display.text = getTextFromValue (getValue());
    display.setPosition (this, popupDistance, popupArrowLength);
    display.repaint();
}

void TorvelKnob::showValueBubble (bool fast)
{
    auto& bubble = getValueBubble();
    bubble.text = getTextFromValue (getValue());
    // Ends a running fade at its final alpha. Left running, it would also pull the bubble back to
    // its old bounds.
    bubble.animator.cancelAnimation (&bubble, true);

    const int textWidth = bubble.font.getStringWidth (bubble.text);
    // Centres the bubble under the knob: with x 100, width 60, a text 30 wide and no offset this
    // gives 100 + (60 - 50) / 2 = 105.
    const int x = getX() + static_cast<int> (popupOffsetX) + (getWidth() - (textWidth + bubbleTextPadding)) / 2;
    const int y = getY() + getHeight() + static_cast<int> (popupOffsetY) + bubbleGap;
    const int height = static_cast<int> (bubble.font.getHeight() * bubbleHeightPerFontHeight) + bubbleExtraHeight;
    bubble.setBounds (x, y, textWidth + bubbleTextPadding + 1, height);
    bubble.repaint();

    if (popupOpacity > bubble.getAlpha())
    {
        bubble.stopTimer();
        // Only a bubble at alpha 0 fades in. A call during a fade-in finds the final alpha set by
        // the cancel above and does not start over.
        if (bubble.getAlpha() == 0.0f)
            fadeIn (bubble, bubble.animator, bubble.targetAlpha, fast ? fastFadeInMs : fadeMs);
    }
}

void TorvelKnob::hideValueBubble()
{
    if (valueBubble == nullptr || valueBubble->isMouseOver (true))
        return;
    valueBubble->fadeOutAndHide (hideFadeMs);
}

void TorvelKnob::showEditBubble()
{
    if (parameter == nullptr)
        return;

    if (canEditInPlace())
    {
        showInPlaceEditor();
        return;
    }

    auto& bubble = getEditBubble();
    const auto text = parameter->getText (parameter->getValue(), editTextLength);

    // An editBubbleWidth of 0 or less means automatic: a 40 pixel knob gets a 50 pixel bubble,
    // which the next line moves left by (50 - 40) / 2 = 5 to centre it.
    const int width = editBubbleWidth > 0 ? editBubbleWidth : juce::jmax (getWidth(), editBubbleMinWidth);
    const int x = getX() + static_cast<int> (popupOffsetX) - (width - getWidth()) / 2;
    const int y = getY() + getHeight() + static_cast<int> (popupOffsetY) + bubbleGap;
    bubble.setBounds (x, y, width, editBubbleHeight);
    // As high as the bubble but starting 2 pixels above it, which lifts the text.
    bubble.editor.setBounds (0, -editorLift, bubble.getWidth(), bubble.getHeight());
    bubble.editor.setText (text, false);
    bubble.repaint();

    if (! (bubble.getAlpha() > popupOpacity))
    {
        // Drops a close still pending from Escape, lost focus or a press, which would hide the
        // bubble being opened.
        bubble.stopTimer();
        if (bubble.getAlpha() == 0.0f)
            fadeIn (bubble, bubble.animator, bubble.targetAlpha, fadeMs);
    }

    bubble.editor.selectAll();
    // Has to come after fadeIn, because a component must be on screen to take the keyboard focus.
    bubble.editor.grabKeyboardFocus();
}

void TorvelKnob::closeEditBubble (int delayMs, bool now)
{
    // In-place editing ignores a delayed close. An immediate one passes false to keep the typed
    // text, which the label reports to labelTextChanged if it changed; editorHidden puts the label
    // back.
    if (inPlaceEditing)
    {
        if (delayMs == 0 || now)
            valueLabel.hideEditor (false);
        return;
    }

    if (editBubble == nullptr)
        return;

    // An immediate close ignores delayMs; a delayed one restarts the timer, replacing a delay set
    // before.
    if (now)
        editBubble->fadeOutAndHide (fadeMs);
    else
        editBubble->startTimer (delayMs);
}

void TorvelKnob::deleteBubbles()
{
    // popupDisplay is left alone here; its own timer deletes it.
    valueBubble.reset();
    editBubble.reset();
}

bool TorvelKnob::isEditBubbleOpen() const
{
    // Turns false as soon as a fade-out starts, since the bubble is hidden at once and a picture
    // of it fades. In-place editing does not count as open.
    return editBubble != nullptr && editBubble->isVisible();
}
} // namespace torvel
