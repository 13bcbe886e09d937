/*
 * Draws a positive count as centred text on a filled rounded box, and draws nothing for zero or a
 * negative count.
 */
#include "TorvelTopNotificationAmount.h"

#include "EmbeddedTypefaces.h"

namespace torvel
{
namespace
{
constexpr float textHeight = 12.0f;
} // namespace

TorvelTopNotificationAmount::TorvelTopNotificationAmount()
{
    setInterceptsMouseClicks (false, false);
}

void TorvelTopNotificationAmount::paint (juce::Graphics& g)
{
    if (amount <= 0)
        return;

    // The sizes stop at zero, so a component under two pixels wide gives an empty box, not a
    // negative one; 20 by 14 gives 18 by 12 at (1, 1).
    const auto box = juce::Rectangle<int> (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2));
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (box.toFloat(), static_cast<float> (cornerSize));

    const auto textArea = juce::Rectangle<int> (2, 2, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - 4));
    g.setColour (textColour);
    g.setFont (EmbeddedTypefaces::atSansSize (textHeight));
    g.drawText (juce::String (amount), textArea, juce::Justification::centred, true);
}
} // namespace torvel
