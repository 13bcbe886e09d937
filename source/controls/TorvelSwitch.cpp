/*
 * Draws a two-state sliding switch from plain shapes, while handing its base class transparent
 * images of the same size in place of artwork. The requested size is kept unscaled, and the bounds
 * set here are that size divided by imageScale. Both setup methods store the size first, because
 * the blank images are made from it, and then call the base class. The colour and lip setters just
 * store a value and repaint; paintButton reads them together with the toggle state.
 */
#include "TorvelSwitch.h"

namespace torvel
{
namespace
{
constexpr int minimumSide = 12;

// Keeps the divisor usable: 1 to 3 pass, anything else, including 0, becomes 1.
int correctedScale (int scale)
{
    return scale >= 1 && scale <= 3 ? scale : 1;
}

juce::Image blankImage (int width, int height)
{
    // The last argument clears the pixels, so the image starts fully transparent.
    return juce::Image (juce::Image::ARGB, width, height, true);
}
} // namespace

TorvelSwitch::TorvelSwitch()
{
    setClickingTogglesState (true);
    naturalWidth = switchWidth;
    naturalHeight = switchHeight;
}

void TorvelSwitch::setup (juce::RangedAudioParameter* parameterToUse, int x, int y, int width, int height)
{
    setSwitchSize (width, height, false);
    TorvelButton::setup (parameterToUse, blankImage (switchWidth, switchHeight), blankImage (switchWidth, switchHeight), x, y);
    // Set again after the base setup, so the switch toggles on a click whatever that call left
    // behind.
    setClickingTogglesState (true);
}

void TorvelSwitch::setupImages (int x, int y, juce::Button::Listener* listener, int width, int height)
{
    setSwitchSize (width, height, false);
    TorvelButton::setupImages (blankImage (switchWidth, switchHeight), blankImage (switchWidth, switchHeight), x, y, listener);
    setClickingTogglesState (true);
    imageScale = correctedScale (imageScale);
    // Size 40 by 24 at scale 2 gives bounds of 20 by 12.
    setBounds (x, y, naturalWidth / imageScale, naturalHeight / imageScale);
}

void TorvelSwitch::setSwitchSize (int width, int height, bool resizeNow)
{
    // Sides below 12 are raised to 12, so a zero or negative size still gives a usable switch.
    switchWidth = naturalWidth = juce::jmax (width, minimumSide);
    switchHeight = naturalHeight = juce::jmax (height, minimumSide);

    if (resizeNow)
    {
        imageScale = correctedScale (imageScale);
        setBounds (getX(), getY(), naturalWidth / imageScale, naturalHeight / imageScale);
    }
    else if (getWidth() > 0 && getHeight() > 0)
    {
        const auto scale = correctedScale (imageScale);
        setBounds (getX(), getY(), naturalWidth / scale, naturalHeight / scale);
    }
    repaint();
}

void TorvelSwitch::setColours (juce::Colour thumbOff, juce::Colour thumbOn, juce::Colour track)
{
    thumbOffColour = thumbOff;
    thumbOnColour = thumbOn;
    trackColour = track;
    repaint();
}

void TorvelSwitch::setThumbOffColour (juce::Colour colour)
{
    thumbOffColour = colour;
    repaint();
}

void TorvelSwitch::setThumbOnColour (juce::Colour colour)
{
    thumbOnColour = colour;
    repaint();
}

void TorvelSwitch::setTrackColour (juce::Colour colour)
{
    trackColour = colour;
    repaint();
}

void TorvelSwitch::setOuterTrackColour (juce::Colour colour)
{
    outerTrackColour = colour;
    repaint();
}

void TorvelSwitch::setLipVisible (bool shouldBeVisible)
{
    lipVisible = shouldBeVisible;
    repaint();
}

void TorvelSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto a = isEnabled() ? 1.0f : 0.5f;
    const auto lit = getToggleState();

    // The two pixels trimmed at the bottom leave room for the lip. At 40 by 22 the outer track is
    // 39 by 19 and the inner one 36.6 by 16.6.
    const auto outer = getLocalBounds().toFloat().reduced (0.5f).withTrimmedBottom (2.0f);
    const auto inner = outer.reduced (1.2f);
    const auto innerHeight = inner.getHeight();

    if (lipVisible)
    {
        // Drawn before the track, which then covers all but a thin strip along the bottom edge.
        g.setColour (trackColour.withMultipliedAlpha (a).brighter (0.15f));
        g.fillRoundedRectangle (inner.getX() - 1.0f, inner.getY() + 2.0f, inner.getWidth() + 2.0f, innerHeight, innerHeight / 2.0f);
    }

    g.setColour (outerTrackColour.withMultipliedAlpha (a));
    g.fillRoundedRectangle (outer, outer.getHeight() / 2.0f);
    g.setColour (trackColour.withMultipliedAlpha (a));
    g.fillRoundedRectangle (inner, innerHeight / 2.0f);

    // The thumb is a circle with a one-pixel gap to the inner track. With an inner height of 16.6,
    // k is 14.6. The lower limit of 0 matters when scaling makes the switch so small that the
    // insets use up its height.
    const auto k = juce::jmax (0.0f, innerHeight - 2.0f);
    const auto thumbX = lit ? inner.getRight() - 1.0f - k : inner.getX() + 1.0f;
    const juce::Rectangle<float> thumb (thumbX, inner.getY() + 1.0f, k, k);

    auto thumbColour = (lit ? thumbOnColour : thumbOffColour).withMultipliedAlpha (a);
    if (shouldDrawButtonAsHighlighted)
        thumbColour = thumbColour.brighter (0.02f);
    g.setColour (thumbColour);
    g.fillEllipse (thumb);

    g.setColour (outerTrackColour.withAlpha (0.1f * a));
    g.drawEllipse (thumb, 0.8f);

    g.setColour (juce::Colours::white.withAlpha (0.045f * a));
    // A faint gloss near the top of the thumb, centred because 0.22 + 0.56 + 0.22 makes the full
    // width.
    g.fillEllipse (thumb.getX() + 0.22f * k, thumb.getY() + 0.13f * k, 0.56f * k, 0.14f * k);
}
} // namespace torvel
