// The box's chevron arrows: their layout and their fades on hover.
#include "TorvelBox.h"

#include "../core/EmbeddedResources.h"

namespace torvel
{
namespace
{
/** With an arrow size of -1 the arrows fill the box height but for this much. */
constexpr int fullHeightInset = 8;
// The same opacity that the arrowFlash timer restores, so arrows look alike after a fade-in and
// after a step.
constexpr float hoverArrowAlpha = 0.42f;
constexpr int arrowFadeMs = 70;
} // namespace

// Builds new arrows from the box's present size, and resized() does not lay them out again, so the
// bounds must be set before this is called.
void TorvelBox::setShowArrows (bool show, bool edgeZonesOnly, int sizeOfArrows)
{
    arrowsEnabled = show;
    edgeZones = edgeZonesOnly;
    arrowSize = sizeOfArrows;

    if (! show)
    {
        arrowAnimator.cancelAllAnimations (false);
        leftArrow.reset();
        rightArrow.reset();
        repaint();
        return;
    }

    const int h = getHeight();
    // A side under one pixel would give the arrows a transform without an inverse.
    const int side = juce::jmax (1, arrowSize == -1 ? h - fullHeightInset : arrowSize);
    // In a box 30 high, a size of -1 gives side 22 at y 4, and a size of 20 gives side 20 at y 5.
    const int y = arrowSize == -1 ? fullHeightInset / 2 : (h - side) / 2;
    const auto colour = findColour (juce::ComboBox::arrowColourId);

    // Drops fades still running on the old arrows, which the next lines replace with hidden ones.
    arrowAnimator.cancelAllAnimations (false);
    leftArrow = createArrow (EmbeddedResources::chevronleft_svg, EmbeddedResources::chevronleft_svgSize, { arrowMargin, y, side, side }, colour);
    rightArrow = createArrow (EmbeddedResources::chevronright_svg, EmbeddedResources::chevronright_svgSize, { getWidth() - side - arrowMargin, y, side, side }, colour);
}

void TorvelBox::setArrowMargin (int margin)
{
    arrowMargin = margin;
    // Rebuilds both arrows with the stored settings; while arrows are off this only clears them.
    setShowArrows (arrowsEnabled, edgeZones, arrowSize);
}

void TorvelBox::setArrowsAlpha (float alpha)
{
    for (auto* arrow : { leftArrow.get(), rightArrow.get() })
        if (arrow != nullptr)
        {
            arrow->setVisible (alpha > 0.0f);
            arrow->setAlpha (alpha);
        }
}

std::unique_ptr<juce::Drawable> TorvelBox::createArrow (const char* data, int size, juce::Rectangle<int> area, juce::Colour colour)
{
    auto arrow = juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
    // Data that cannot be read as an image leaves the arrow null, which is why the hover handlers
    // test both.
    if (arrow == nullptr)
        return arrow;

    addChildComponent (*arrow);
    arrow->setTransformToFit (area.toFloat(), juce::RectanglePlacement::centred);
    arrow->replaceColour (juce::Colours::black, colour);
    // Clicks must reach the box, whose mouseDown() decides by x which way to step.
    arrow->setInterceptsMouseClicks (false, false);
    arrow->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    arrow->setAlpha (0.0f);
    // Starts hidden, as the hover handlers fade in only an arrow that is not visible.
    arrow->setVisible (false);
    return arrow;
}

// Both arrows must exist, as they are dereferenced unchecked. The target bounds are the present
// ones, so only the opacity changes.
void TorvelBox::fadeArrows (float alpha)
{
    // The proxy fades a snapshot; each arrow ends visible at a non-zero opacity, hidden at 0.
    for (auto* arrow : { leftArrow.get(), rightArrow.get() })
        arrowAnimator.animateComponent (arrow, arrow->getBounds(), alpha, arrowFadeMs, true, 1.0, 1.0);
}

void TorvelBox::mouseMove (const juce::MouseEvent& event)
{
    juce::ComboBox::mouseMove (event);
    // The proxy hides the real arrow during a fade, so visibility alone would restart the fade on
    // each move. Testing here as well as in mouseEnter() catches a pointer that came back during a
    // fade-out.
    if (leftArrow != nullptr && rightArrow != nullptr && arrowsEnabled && ! leftArrow->isVisible() && ! arrowAnimator.isAnimating())
        fadeArrows (hoverArrowAlpha);
}

void TorvelBox::mouseEnter (const juce::MouseEvent& event)
{
    juce::ComboBox::mouseEnter (event);
    if (leftArrow != nullptr && rightArrow != nullptr && arrowsEnabled && ! leftArrow->isVisible() && ! arrowAnimator.isAnimating())
        fadeArrows (hoverArrowAlpha);
}

void TorvelBox::mouseExit (const juce::MouseEvent& event)
{
    juce::ComboBox::mouseExit (event);
    // No test for a running fade here: leaving during the fade-in must turn it into a fade-out.
    if (leftArrow != nullptr && rightArrow != nullptr && arrowsEnabled)
        fadeArrows (0.0f);
}
} // namespace torvel
