#pragma once

#include <juce_graphics/juce_graphics.h>

namespace torvel
{
/** The preset browser's fourteen colours for its light or dark scheme: computed once per scheme
    change, never while painting. */
struct PresetBrowserPalette
{
    juce::Colour panel;
    juce::Colour separator;
    juce::Colour panelOutline;
    juce::Colour selection;
    juce::Colour primaryText;
    juce::Colour title;
    juce::Colour mutedText;
    juce::Colour field;
    juce::Colour fieldOutline;
    juce::Colour accent;
    juce::Colour header;
    juce::Colour stripe;
    juce::Colour secondaryText;
    juce::Colour shade;

    /** The gold of a favourite's star, in both schemes. */
    static constexpr juce::uint32 favouriteGold = 0xffd49b28;
    /** Placeholders are the muted text at this alpha; empty rating dots at emptyDotAlpha. */
    static constexpr float placeholderAlpha = 0.75f;
    static constexpr float emptyDotAlpha = 0.45f;

    juce::Colour placeholder() const { return mutedText.withAlpha (placeholderAlpha); }
    juce::Colour emptyDot() const { return mutedText.withAlpha (emptyDotAlpha); }

    static PresetBrowserPalette forScheme (bool dark);
};
} // namespace torvel
