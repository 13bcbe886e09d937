#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The one-line text field of the preset library (search, names, tags, author): a rounded fill
    under the text, a one-pixel rounded outline over it that takes the focused outline colour while
    the field has the keyboard focus, and its own placeholder text, drawn in the placeholder colour
    while the field is empty. The placeholder stays up while the field is focused unless
    hidePlaceholderWhileFocused is set.

    Everything else is the framework's text editor: Return, Escape, text changes and focus loss reach
    its listeners and its onReturnKey, onEscapeKey, onTextChange and onFocusLost callbacks, and
    setSelectAllWhenFocused makes it select all of its text when it gains the focus. Message thread. */
class PresetBrowserMetadataEditor final : public juce::TextEditor
{
public:
    /** A field in the light colours, with the framework's own colours set as applyTextColours
        does and without placeholder. */
    explicit PresetBrowserMetadataEditor (const juce::String& name = {});

    /** The placeholder text and its colour; repaints. */
    void setPlaceholder (const juce::String& text, juce::Colour colour);

    /** The fill under the text, the outline and the outline while focused; repaints. */
    void setFieldColours (juce::Colour fill, juce::Colour outline, juce::Colour focusedOutline);

    /** The framework's colours for a field that draws its own fill, outline and placeholder: the
        background and both outlines transparent, the text (existing text too) and the text of a
        selection in textColour, the selection in highlightColour; its own empty-field text cleared. */
    void applyTextColours (juce::Colour textColour, juce::Colour highlightColour);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    bool hidePlaceholderWhileFocused = false;
    juce::String placeholderText;
    juce::Colour placeholderColour { 0xbf74746f };
    juce::Colour backgroundColour { 0xffffffff };
    juce::Colour outlineColour { 0xffa8aca8 };
    juce::Colour focusedOutlineColour { 0xff777d77 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserMetadataEditor)
};
} // namespace torvel
