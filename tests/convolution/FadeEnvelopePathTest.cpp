/*
 * Checks the fade outlines as pixel paths with y growing downwards: full level lies at y = 0 and
 * the silent end one pixel below the given height. The first test walks the path's elements, the
 * second reads its bounds.
 */
#include "convolution/FadeEnvelopePath.h"

#include <gtest/gtest.h>

TEST (FadeEnvelopePath, FadeInPathRunsFromSilenceToFullLevel)
{
    const auto path = torvel::FadeEnvelopePath::createFadeInPath (100, 50, 0.5f, 0.5f, 80.0f);
    juce::Path::Iterator it (path);
    int lines = 0;
    juce::Point<float> start, end;
    while (it.next())
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            start = { it.x1, it.y1 };
        else if (it.elementType == juce::Path::Iterator::lineTo)
        {
            ++lines;
            end = { it.x1, it.y1 };
        }
    }
    EXPECT_EQ (start, juce::Point<float> (0.0f, 51.0f));
    // Half of 100 pixels gives 50 lines, the last of them ending at x = 49, not 50.
    EXPECT_EQ (lines, 50);
    EXPECT_FLOAT_EQ (end.x, 49.0f);
    EXPECT_NEAR (end.y, 0.0f, 1e-4);
}

TEST (FadeEnvelopePath, FadeOutPathStartsAtTheRightEdgeAndIsEmptyWithoutAFade)
{
    // A fade-out point of 1.0 and a fade-in point of 0.0 both mean no fade.
    EXPECT_TRUE (torvel::FadeEnvelopePath::createFadeOutPath (100, 50, 1.0f, 0.5f, 80.0f).isEmpty());
    EXPECT_TRUE (torvel::FadeEnvelopePath::createFadeInPath (100, 50, 0.0f, 0.5f, 80.0f).isEmpty());

    const auto path = torvel::FadeEnvelopePath::createFadeOutPath (100, 50, 0.8f, 0.5f, 80.0f);
    const auto bounds = path.getBounds();
    EXPECT_FLOAT_EQ (bounds.getRight(), 100.0f);
    EXPECT_NEAR (bounds.getX(), 81.0f, 1e-4); // 20 points: x = 100 down to 81
    EXPECT_NEAR (bounds.getY(), 0.0f, 1e-4);
    EXPECT_FLOAT_EQ (bounds.getBottom(), 51.0f);
}
