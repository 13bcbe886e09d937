#pragma once

#include "TorvelKnob.h"

namespace torvel
{
/** The framework's bubble with an arrow pointing at the knob, showing its value text in the
    look-and-feel's slider popup font. Its timer deletes it (through the knob). */
class TorvelKnob::PopupDisplayComponent : public juce::BubbleComponent, public juce::Timer
{
public:
    explicit PopupDisplayComponent (TorvelKnob& owner);

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;
    void timerCallback() override;

    TorvelKnob& knob;
    juce::Font font;
    juce::String text;
    float targetAlpha;
};

/** The rounded value bubble: the knob's value text centred in a bubble of the knob's
    juce::BubbleComponent colours, faded in and out. It never takes a click. */
class TorvelKnob::TorvelBubbleKnob : public juce::Component, public juce::Timer
{
public:
    explicit TorvelBubbleKnob (TorvelKnob& owner);

    void paint (juce::Graphics& g) override;
    /** Fades out (300 ms) and hides. */
    void timerCallback() override;
    /** Hides at once, fading a picture of the bubble out over fadeMs while it is on screen. */
    void fadeOutAndHide (int fadeMs);

    juce::ComponentAnimator animator;
    TorvelKnob& knob;
    juce::Font font;
    juce::String text;
    float targetAlpha;
};

/** The rounded bubble with a text editor in which the user types a value; Return writes it to the
    parameter (inside a change gesture) and keeps the bubble open; Escape closes it after 250 ms and
    the loss of focus after 500 ms. */
class TorvelKnob::TorvelBubbleEditValueKnob : public juce::Component, public juce::Timer, public juce::TextEditor::Listener
{
public:
    explicit TorvelBubbleEditValueKnob (TorvelKnob& owner);
    ~TorvelBubbleEditValueKnob() override;

    void paint (juce::Graphics& g) override;
    /** Fades out (300 ms) and hides. */
    void timerCallback() override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    /** Hides at once, fading a picture of the bubble out over fadeMs while it is on screen. */
    void fadeOutAndHide (int fadeMs);

    TorvelKnob& knob;
    juce::TextEditor editor;
    juce::ComponentAnimator animator;
    float targetAlpha;
};
} // namespace torvel
