/*
 * Passes its size and public fields to the shared panel painter; a changed field shows at the next
 * repaint.
 */
#include "RoundedBox.h"

#include "TorvelTopBox.h"

namespace torvel
{
RoundedBox::RoundedBox()
{
    setInterceptsMouseClicks (false, false);
}

void RoundedBox::paint (juce::Graphics& g)
{
    TorvelTopBox::paintPanel (g, getWidth(), getHeight(), static_cast<float> (cornerSize), fillColour, outlineColour, shadowColour);
}
} // namespace torvel
