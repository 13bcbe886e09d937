/*
 * Paints the veil, the caption with its dots and the dashed frame from the current size on every
 * repaint. The timer changes only the dots and asks for a repaint, so the animation stands still
 * unless the timer runs.
 */
#include "LoadingOverlay.h"

#include "../core/ScrambledText.h"
#include "EmbeddedTypefaces.h"

namespace torvel
{
namespace
{
constexpr float captionHeight = 50.0f;
/** The caption ends, and the dots begin, this far right of the centre. */
constexpr int captionEndPastCentre = 50;
constexpr int maxDots = 3;
/** The dashed frame: its inset from the edges, its dash and gap lengths and its thickness. */
constexpr float frameInset = 7.0f;
constexpr float frameDashes[] = { 12.0f, 12.0f };
constexpr float frameThickness = 5.0f;
} // namespace

const juce::Colour LoadingOverlay::veilColour = juce::Colour (0xffd2d2d2).darker (0.04f).withAlpha (0.55f);
const juce::Colour LoadingOverlay::inkColour = juce::Colour (0xff202020).brighter (0.15f);

const juce::String& LoadingOverlay::caption()
{
    // The text is unscrambled once, on the first call; later calls return the same string.
    static constexpr ScrambledText scrambled ("Repainting the panel");
    static const juce::String text = scrambled.text();
    return text;
}

void LoadingOverlay::timerCallback()
{
    // The tick after "..." makes four dots, which exceeds maxDots and clears them.
    dots += ".";
    if (dots.length() > maxDots)
        dots.clear();
    repaint();
}

void LoadingOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int textTop = h / 2 - static_cast<int> (captionHeight / 2);
    const int textHeight = static_cast<int> (captionHeight);

    g.fillAll (veilColour);
    g.setFont (EmbeddedTypefaces::atSansSize (captionHeight));
    g.setColour (inkColour);
    // The caption is right-aligned to a fixed edge where the dots begin, so it does not shift as
    // they grow.
    g.drawText (caption(), 0, textTop, w / 2 + captionEndPastCentre, textHeight, juce::Justification::right, true);
    g.drawText (dots, w / 2 + captionEndPastCentre, textTop, w / 2, textHeight, juce::Justification::left, true);

    const auto left = frameInset;
    const auto top = frameInset;
    const auto right = static_cast<float> (w) - frameInset;
    const auto bottom = static_cast<float> (h) - frameInset;
    // Each side is dashed on its own, so the pattern starts afresh at every corner.
    const juce::Line<float> sides[] = { { left, top, right, top }, { right, top, right, bottom }, { right, bottom, left, bottom }, { left, bottom, left, top } };
    for (const auto& side : sides)
        g.drawDashedLine (side, frameDashes, juce::numElementsInArray (frameDashes), frameThickness);
}
} // namespace torvel
