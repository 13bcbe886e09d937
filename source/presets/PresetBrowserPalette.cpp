/*
 * Supplies the colour set for the dark or the light scheme. Both lists initialise the struct by
 * position, so their entries must stay in the order in which the fields are declared; two swapped
 * entries would still compile and silently exchange colours.
 */
#include "PresetBrowserPalette.h"

namespace torvel
{
namespace
{
juce::Colour white (float alpha)
{
    return juce::Colours::white.withAlpha (alpha);
}
} // namespace

PresetBrowserPalette PresetBrowserPalette::forScheme (bool dark)
{
    const juce::Colour cyan (0xff62bfdc);
    const juce::Colour darkHeader (0xff202329);
    if (dark)
        return {
            // The translucent entries take on whatever lies beneath them: white at 0.075 over this
            // panel colour raises red from 23 to about 40.
            juce::Colour (0xff17191e), // panel
            white (0.075f),            // separator
            white (0.11f),             // panel outline
            cyan.withAlpha (0.22f),    // selection
            white (0.86f),             // primary text
            juce::Colours::white,      // title
            white (0.48f),             // muted text
            juce::Colour (0xff101216), // field
            white (0.11f),             // field outline
            cyan.withAlpha (0.92f),    // accent
            darkHeader,                // header
            darkHeader.withAlpha (0.65f),
            white (0.62f),                          // secondary text
            juce::Colours::black.withAlpha (0.72f), // shade
        };

    // Same field order as the dark list; the stripe is again the header colour with its alpha
    // lowered.
    return {
        juce::Colour (0xfff7f7f4),
        juce::Colour (0xffd8d8d2),
        juce::Colour (0xffbdbdb7),
        juce::Colour (0xffd8ded8),
        juce::Colour (0xff202020),
        juce::Colour (0xff4a4a46),
        juce::Colour (0xff74746f),
        juce::Colours::white,
        juce::Colour (0xffa8aca8),
        juce::Colour (0xff777d77),
        juce::Colour (0xffeeeeee),
        juce::Colour (0xffeeeeee).withAlpha (0.55f),
        juce::Colour (0xff2a2a2a),
        juce::Colours::black.withAlpha (0.28f),
    };
}
} // namespace torvel
