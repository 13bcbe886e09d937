// The save panel's own widgets: the five-dot rating selector and the rounded combo box.
#include "PresetSaveWindow.h"

namespace torvel
{
namespace
{
// A dot is 5 wide and a new one starts every 10 units from 3, so the first covers 3 to 8 and the
// second 13 to 18.
constexpr float dotSize = 5.0f;
constexpr float dotLeft = 3.0f;
constexpr float dotPitch = 10.0f;
constexpr float emptyDotAlpha = 0.45f;
constexpr float boxCorner = 5.0f;
constexpr juce::uint32 boxOutline = 0xffa8aca8;
constexpr juce::uint32 boxFocusedOutline = 0xff777d77;
} // namespace

// Values outside 0 to 5 are clamped before the comparison, so 7 on a rating of 5 changes nothing
// and costs no repaint.
void PresetSaveWindow::RatingSelector::setRating (int newRating)
{
    newRating = juce::jlimit (0, 5, newRating);
    if (newRating == rating)
        return;
    rating = newRating;
    repaint();
}

// Turns a position into a rating from 0 to 5. Left of the first dot is 0, 10.4 is still 1, 10.5 is
// already 2, and from 40.5 on it is 5, however far right.
int PresetSaveWindow::RatingSelector::hitValue (float x) noexcept
{
    if (x < dotLeft)
        return 0;
    // Each dot's area ends halfway to the next one: 10.5, 20.5, 30.5, 40.5.
    for (int value = 1; value < 5; ++value)
        if (x < dotPitch * static_cast<float> (value) + 0.5f)
            return value;
    return 5;
}

void PresetSaveWindow::RatingSelector::mouseDown (const juce::MouseEvent& event)
{
    const int value = hitValue (event.position.x);
    // A click on the current rating clears it.
    setRating (value == rating ? 0 : value);
}

// A drag takes the value under the pointer without the click's clearing rule. Pulling left past
// the first dot therefore gives 0.
void PresetSaveWindow::RatingSelector::mouseDrag (const juce::MouseEvent& event)
{
    setRating (hitValue (event.position.x));
}

void PresetSaveWindow::RatingSelector::paint (juce::Graphics& g)
{
    // Centres the dots vertically: a height of 16 puts their top at 5.5.
    const float top = static_cast<float> (getHeight()) / 2.0f - dotSize / 2.0f;
    for (int i = 0; i < 5; ++i)
    {
        const juce::Rectangle<float> dot (dotLeft + dotPitch * static_cast<float> (i), top, dotSize, dotSize);
        if (i < rating)
        {
            g.setColour (filledColour);
            g.fillEllipse (dot);
        }
        else
        {
            g.setColour (emptyColour.withAlpha (emptyDotAlpha));
            g.drawEllipse (dot, 1.0f);
        }
    }
}

void PresetSaveWindow::RoundedComboBox::paint (juce::Graphics& g)
{
    // The half-pixel inset matches the outline drawn later, whose 1-pixel line is centred on that
    // edge. The limit at 0 keeps an empty component from giving a negative size.
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (0.5f, 0.5f, static_cast<float> (juce::jmax (0, getWidth() - 1)), static_cast<float> (juce::jmax (0, getHeight() - 1)), boxCorner);
}

void PresetSaveWindow::RoundedComboBox::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children so that the text label cannot cover the outline. Focus held by a
    // child counts as the box's own.
    g.setColour (juce::Colour (hasKeyboardFocus (true) ? boxFocusedOutline : boxOutline));
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (juce::jmax (0, getWidth() - 1)), static_cast<float> (juce::jmax (0, getHeight() - 1)), boxCorner, 1.0f);

    const auto w = static_cast<float> (getWidth());
    const auto middle = static_cast<float> (getHeight()) / 2.0f;
    juce::Path chevron;
    // The arrow is 10 wide and 4.5 high and is measured from the right edge, so it keeps its place
    // when the box is widened.
    chevron.startNewSubPath (w - 17.0f, middle - 2.0f);
    chevron.lineTo (w - 12.0f, middle + 2.5f);
    chevron.lineTo (w - 7.0f, middle - 2.0f);
    g.setColour (arrowColour);
    g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace torvel
