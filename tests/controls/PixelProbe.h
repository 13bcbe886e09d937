#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <optional>

/** Checks of the pixels that a drawing left in an ARGB image. */
namespace pixelprobe
{
inline juce::Image blankImage (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    return image;
}

/** A pixel whose colour channels lie within tolerance of expected; colours of pixels with no alpha
    are not compared. */
inline testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::uint32 expected, int tolerance = 3)
{
    const auto actual = image.getPixelAt (x, y);
    const juce::Colour wanted (expected);
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    const bool alphaMatches = near (actual.getAlpha(), wanted.getAlpha());
    const bool coloursMatch = wanted.getAlpha() == 0 || (near (actual.getRed(), wanted.getRed()) && near (actual.getGreen(), wanted.getGreen()) && near (actual.getBlue(), wanted.getBlue()));
    if (alphaMatches && coloursMatch)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true) << ", expected " << wanted.toDisplayString (true);
}

/** The smallest rectangle holding every pixel of region whose alpha reaches minAlpha; empty when
    there is none. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> region, int minAlpha = 40)
{
    std::optional<juce::Rectangle<int>> ink;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() >= minAlpha)
                ink = ink ? ink->getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
    return ink.value_or (juce::Rectangle<int>());
}

inline int maxAlpha (const juce::Image& image, juce::Rectangle<int> region)
{
    int most = 0;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            most = juce::jmax (most, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
    return most;
}

inline bool isBlank (const juce::Image& image)
{
    return maxAlpha (image, image.getBounds()) == 0;
}

/** Every well-covered pixel of the image has the colour rgb (its alpha aside). */
inline testing::AssertionResult inkIsAll (const juce::Image& image, juce::uint32 rgb, int tolerance = 8)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto alpha = image.getPixelAt (x, y).getAlpha();
            if (alpha <= 200)
                continue;
            if (auto result = pixelIs (image, x, y, juce::Colour (rgb).withAlpha (alpha).getARGB(), tolerance); ! result)
                return result;
        }
    return testing::AssertionSuccess();
}
/** How many pixels of two images differ; every pixel of both when their sizes differ. */
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight() + b.getWidth() * b.getHeight();
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace pixelprobe
