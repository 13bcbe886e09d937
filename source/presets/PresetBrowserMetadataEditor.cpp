/*
 * Draws a text field in layers around the base editor's own painting. paint lays the rounded fill,
 * lets the base class draw, then adds the placeholder; paintOverChildren, which JUCE calls once
 * the children are drawn, puts the outline on top. The constructor makes the base class's own
 * background and outlines transparent, so the colours held in this class's members are the ones
 * that show.
 */
#include "PresetBrowserMetadataEditor.h"

namespace torvel
{
namespace
{
constexpr float cornerSize = 5.0f;
constexpr int placeholderIndent = 5;
} // namespace

PresetBrowserMetadataEditor::PresetBrowserMetadataEditor (const juce::String& name)
    : juce::TextEditor (name)
{
    applyTextColours (juce::Colour (0xff202020), juce::Colour (0xffd8ded8));
}

void PresetBrowserMetadataEditor::setPlaceholder (const juce::String& text, juce::Colour colour)
{
    placeholderText = text;
    placeholderColour = colour;
    repaint();
}

void PresetBrowserMetadataEditor::setFieldColours (juce::Colour fill, juce::Colour outline, juce::Colour focusedOutline)
{
    backgroundColour = fill;
    outlineColour = outline;
    focusedOutlineColour = focusedOutline;
    repaint();
}

void PresetBrowserMetadataEditor::applyTextColours (juce::Colour textColour, juce::Colour highlightColour)
{
    // The base paint runs after the rounded fill, so an opaque background here would cover it.
    setColour (backgroundColourId, juce::Colours::transparentBlack);
    setColour (outlineColourId, juce::Colours::transparentBlack);
    setColour (focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour (highlightColourId, highlightColour);
    setColour (highlightedTextColourId, textColour);
    applyColourToAllText (textColour, true);
    setTextToShowWhenEmpty ({}, juce::Colours::transparentBlack);
}

void PresetBrowserMetadataEditor::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);

    juce::TextEditor::paint (g);

    // Passing true also counts focus held by a child component.
    const bool placeholderHidden = hidePlaceholderWhileFocused && hasKeyboardFocus (true);
    if (isEmpty() && placeholderText.isNotEmpty() && ! placeholderHidden)
    {
        g.setColour (placeholderColour);
        g.setFont (getFont());
        // A field 200 wide leaves 190 for the text; one narrower than 10 gets 0, not a negative
        // width.
        g.drawText (placeholderText, placeholderIndent, 0, juce::jmax (0, getWidth() - 2 * placeholderIndent), getHeight(), juce::Justification::centredLeft, true);
    }
}

void PresetBrowserMetadataEditor::paintOverChildren (juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren (g);

    // A stroke is centred on its path, so the half-pixel inset keeps it inside: at width 100 the
    // path runs from 0.5 to 99.5 and the line covers 0 to 100.
    const auto outline = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, static_cast<float> (getWidth()) - 1.0f), juce::jmax (0.0f, static_cast<float> (getHeight()) - 1.0f));
    g.setColour (hasKeyboardFocus (true) ? focusedOutlineColour : outlineColour);
    g.drawRoundedRectangle (outline, cornerSize, 1.0f);
}
} // namespace torvel
