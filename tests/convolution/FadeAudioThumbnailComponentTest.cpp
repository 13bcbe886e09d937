/*
 * Drives the fade view with wheel events and buffers, then checks zoom, scroll position, painted
 * pixels and marker bounds. The fixture gives each test a fresh 400 by 120 view and hands wheel
 * events straight to its handler. The painting tests load a sine from tone, set the fades and
 * count colours in a snapshot. Fade points are fractions of the width, so 0.25 falls at x = 100
 * and 0.75 at x = 300.
 */
#include "convolution/FadeAudioThumbnailComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int viewWidth = 400;
constexpr int viewHeight = 120;

class FadeView : public testing::Test
{
protected:
    FadeView()
    {
        view.setBounds (0, 0, viewWidth, viewHeight);
    }

    /** A wheel move at x with the given modifiers, delivered as the window would. */
    void wheel (float deltaY, juce::ModifierKeys mods, float x = 100.0f)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> at (x, 50.0f);
        // Both component arguments are the view, so x is in its own coordinates and is the point
        // the zoom must hold still.
        const juce::MouseEvent event (source, at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 0, false);
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view.mouseWheelMove (event, details);
    }

    // Matches the colour exactly, so blended edge pixels are not counted; toX is exclusive.
    int countPixels (const juce::Image& image, juce::Colour colour, int fromX, int toX)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = fromX; x < toX; ++x)
                if (image.getPixelAt (x, y) == colour)
                    ++count;
        return count;
    }

    // Declared before the view so that JUCE is initialised before the component is built and shut
    // down after it is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    torvel::FadeAudioThumbnailComponent view { 64 };
};

// A mono sine of peak 0.8 with a period of about 126 samples (2 pi / 0.05). Its first sample is 0,
// so tone (1) is a single silent sample.
juce::AudioBuffer<float> tone (int length)
{
    juce::AudioBuffer<float> buffer (1, length);
    for (int i = 0; i < length; ++i)
        buffer.setSample (0, i, 0.8f * std::sin (0.05f * static_cast<float> (i)));
    return buffer;
}
} // namespace

TEST_F (FadeView, ZoomIsLimitedToOneAndTwoThousandAndNeedsCtrlOrAlt)
{
    wheel (5.0f, juce::ModifierKeys()); // no modifier: nothing
    EXPECT_FLOAT_EQ (view.getZoom(), 1.0f);

    wheel (5.0f, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_NEAR (view.getZoom(), 3.16228f, 1e-4f); // 10^0.5
    EXPECT_EQ (view.getInner().getWidth(), juce::roundToInt (3.16228f * viewWidth));

    // The wheel multiplies the zoom by 10^(deltaY / 10): 100 asks for a factor of 10^10 and stops
    // at the upper limit, and -200 below asks for 10^-20 and stops at 1.
    wheel (100.0f, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_FLOAT_EQ (view.getZoom(), 2000.0f);

    wheel (-200.0f, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_FLOAT_EQ (view.getZoom(), 1.0f);
    EXPECT_FLOAT_EQ (view.getScrollPosition(), 0.0f);
    EXPECT_EQ (view.getInner().getWidth(), viewWidth);
}

TEST_F (FadeView, ZoomKeepsTheSampleUnderTheMouseInPlace)
{
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    wheel (10.0f, ctrl, 100.0f); // zoom 10 about x = 100
    // The point under the mouse was at 100 / 400 of the buffer; it still is.
    const double fraction = (view.getViewport().getViewPositionX() + 100.0) / view.getInner().getWidth();
    // At zoom 10 the inner view is 4000 wide, so the view position should be near 900: (900 + 100)
    // / 4000 = 0.25. The tolerance leaves room for whole-pixel positions.
    EXPECT_NEAR (fraction, 0.25, 1.0 / view.getInner().getWidth() + 1e-3);

    wheel (5.0f, ctrl, 300.0f);
    const double fractionAfter = (view.getViewport().getViewPositionX() + 300.0) / view.getInner().getWidth();
    // The second anchor lies 200 pixels right of the first, which at zoom 10 is 200 / 4000 = 0.05
    // of the buffer, so the point at 0.30 must stay under x = 300.
    const double fractionBefore = 0.25 + (300.0 - 100.0) / (10.0 * viewWidth);
    EXPECT_NEAR (fractionAfter, fractionBefore, 2.0 / view.getInner().getWidth() + 1e-3);
}

TEST_F (FadeView, PaintsTheWaveformAndBothFadeOutlines)
{
    view.setBuffer (tone (4000), false, 48000.0, 1.0f);
    view.setFadeParameters (0.25f, 0.5f, 0.75f, 0.5f, 80.0f);
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);

    const juce::Colour waveform (torvel::InternalFadeAudioThumbnailComponent::waveformColour);
    EXPECT_GT (countPixels (image, waveform, 0, viewWidth), 100);
    EXPECT_EQ (view.getInner().fadeColour, juce::Colour (0xff9e4b1c));

    // Outlines: the fade-in over the left quarter, the fade-out over the right quarter, nothing
    // of them in the middle.
    const auto near = [] (juce::Colour a, juce::Colour b) { return std::abs (a.getRed() - b.getRed()) < 40 && std::abs (a.getGreen() - b.getGreen()) < 40 && std::abs (a.getBlue() - b.getBlue()) < 40; };
    // Columns 0 to 99 count as left, 300 to 399 as right and the rest as middle. The nested
    // conditional yields the counter itself, which ++ then raises.
    int left = 0, middle = 0, right = 0;
    for (int y = 0; y < viewHeight; ++y)
        for (int x = 0; x < viewWidth; ++x)
            if (near (image.getPixelAt (x, y), view.getInner().fadeColour))
                (x < viewWidth / 4 ? left : x >= viewWidth * 3 / 4 ? right
                                                                   : middle)++;
    EXPECT_GT (left, 50);
    EXPECT_GT (right, 50);
    EXPECT_EQ (middle, 0);
}

TEST_F (FadeView, OneSampleLeavesTheThumbnailEmptyButStillDrawsFades)
{
    view.setBuffer (tone (1), true, 48000.0, 1.0f);
    EXPECT_EQ (view.getInner().getThumbnail().getTotalLength(), 0.0);
    view.setFadeParameters (0.5f, 0.5f, 1.0f, 0.5f, 80.0f);

    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (countPixels (image, juce::Colour (torvel::InternalFadeAudioThumbnailComponent::waveformColour), 0, viewWidth), 0);
    int fadePixels = 0;
    for (int y = 0; y < viewHeight; ++y)
        for (int x = 0; x < viewWidth / 2; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++fadePixels;
    EXPECT_GT (fadePixels, 50);
}

TEST_F (FadeView, GainZeroShowsSilenceAndGainOneTheBufferAsItIs)
{
    const auto source = tone (1000);
    view.setBuffer (source, false, 48000.0, 1.0f);
    // Taken once and read again after the next setBuffer, so the view must keep the same buffer
    // object.
    const auto& shown = view.getInner().getShownBuffer();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (shown.getSample (0, i), source.getSample (0, i));

    view.setBuffer (source, false, 48000.0, 0.0f);
    EXPECT_EQ (shown.getMagnitude (0, 1000), 0.0f);
    EXPECT_LE (view.getInner().getThumbnail().getApproximatePeak(), 1.0f / 127.0f); // one step of its 8-bit levels

    view.showSilence();
    EXPECT_EQ (view.getInner().getShownBuffer().getNumSamples(), 500);
}

TEST_F (FadeView, MarkerIsPlacedAtThePositionOnTheTimer)
{
    view.setBuffer (tone (1000), false, 48000.0, 1.0f);
    EXPECT_FALSE (view.getPositionMarker().isVisible());

    view.setPosition (250.0);
    // Called by hand because the test runs no message loop to fire the timer.
    view.timerCallback();
    EXPECT_TRUE (view.getPositionMarker().isVisible());
    const auto bounds = view.getPositionMarker().getRectangle().getBoundingBox();
    // Sample 250 of 1000 lies at x = 100; the marker is 1.5 wide and centred there, so its left
    // edge is at 99.25.
    EXPECT_NEAR (bounds.getX(), viewWidth * 0.25f - 0.75f, 1e-3f);
    EXPECT_NEAR (bounds.getWidth(), 1.5f, 1e-3f);
    EXPECT_NEAR (bounds.getBottom(), viewHeight - 2.0f, 1e-3f);
}
