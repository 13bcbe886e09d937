// The skin's brightness and contrast transform against values computed here from its formula, and
// the row-by-row image pass against reading and writing every pixel's colour.
#include "controls/SkinAdjustment.h"
#include "SkinImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/** The transform of one channel, written out as the formula reads, in 32-bit floats. */
int expectedChannel (int v, float brightness, float contrast)
{
    // At brightness 0.1 and contrast 0.3, b is 12.8, c is 30 and f is 285 * 259 / (229 * 255),
    // about 1.264. Channel 64 then gives -64 * 1.264 + 128 + 12.8, about 59.9, which is cut to 59.
    const float b = brightness * 128.0f;
    const float c = contrast * 100.0f;
    // Contrast 0 makes f exactly 1. The divisor stays above 0 as long as c is below 259; the
    // settings used here keep c between -50 and 50.
    const float f = ((c + 255.0f) * 259.0f) / ((259.0f - c) * 255.0f);
    // The grouping matters: the result is truncated, so adding in another order could round
    // differently and move a value by one.
    const float adjusted = ((static_cast<float> (v) - 128.0f) * f + 128.0f) + b;
    // Clamping comes before the conversion, so the result always fits the juce::uint8 that the
    // callers cast it to. Exactly 255 passes through the last line.
    if (adjusted <= 0.0f)
        return 0;
    if (adjusted > 255.0f)
        return 255;
    return static_cast<int> (adjusted);
}

/** The pass as reading each pixel's colour, transforming its channels and writing it back. */
void adjustPixelByPixel (juce::Image& image, float brightness, float contrast)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            // For ARGB, getPixelColour undoes the premultiplication and setPixelColour applies it
            // again, so the formula works on plain channel values and the rounding of both
            // conversions is part of the reference.
            const auto colour = data.getPixelColour (x, y);
            data.setPixelColour (x, y, juce::Colour::fromRGBA (static_cast<juce::uint8> (expectedChannel (colour.getRed(), brightness, contrast)), static_cast<juce::uint8> (expectedChannel (colour.getGreen(), brightness, contrast)), static_cast<juce::uint8> (expectedChannel (colour.getBlue(), brightness, contrast)), colour.getAlpha()));
        }
}

/** Every channel value and every alpha, with colours spread over the whole range. */
juce::Image makeTestImage (juce::Image::PixelFormat format)
{
    juce::Image image (format, 256, 256, true);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    // x gives red and inverted blue, y gives alpha. The pixel at x 10, y 20 is red 10, green 130,
    // blue 245, alpha 20. As 7 is odd, green also takes all 256 values within each row.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            data.setPixelColour (x, y, juce::Colour::fromRGBA (static_cast<juce::uint8> (x), static_cast<juce::uint8> ((x * 7 + y * 3) & 0xff), static_cast<juce::uint8> (255 - x), static_cast<juce::uint8> (y)));
    return image;
}

using skinimages::sameBytes;

// Both signs and 0, used as brightness and as contrast: 49 pairs where a test crosses the list
// with itself.
const float settings[] = { -0.5f, -0.3f, -0.05f, 0.0f, 0.1f, 0.3f, 0.5f };
} // namespace

TEST (SkinAdjustment, ReferenceChannelValues)
{
    // Contrast 0.3 and brightness 0.1.
    const SkinAdjustment adjustment (0.1f, 0.3f);
    // These results are fixed numbers, not taken from expectedChannel, so an error in that helper
    // cannot hide one in the class. The outer two are clamped: 0 comes to about -21 and 255 to
    // about 301.
    const int in[] = { 0, 64, 128, 200, 255 };
    const int out[] = { 0, 59, 140, 231, 255 };
    for (size_t i = 0; i < std::size (in); ++i)
        EXPECT_EQ (adjustment (static_cast<juce::uint8> (in[i])), out[i]) << in[i];
}

TEST (SkinAdjustment, EveryChannelValueFollowsTheFormula)
{
    for (float brightness : settings)
        for (float contrast : settings)
        {
            const SkinAdjustment adjustment (brightness, contrast);
            // The comparison has no tolerance: a rounding difference that crosses a whole number
            // fails, and the first one ends the test.
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ (adjustment (static_cast<juce::uint8> (v)), expectedChannel (v, brightness, contrast))
                    << "value " << v << ", brightness " << brightness << ", contrast " << contrast;
        }
}

// At 128 the contrast factor multiplies 0, so it drops out. Brightness -0.05 gives 121.6, cut to
// 121; the extremes give 64 and 192, so nothing is clamped.
TEST (SkinAdjustment, MiddleGreyMovesOnlyWithBrightness)
{
    for (float brightness : settings)
        for (float contrast : settings)
            EXPECT_EQ (SkinAdjustment (brightness, contrast) (128), static_cast<int> (128.0f + 128.0f * brightness))
                << brightness << ", " << contrast;
}

TEST (SkinAdjustment, HalfBrightnessRaisesEveryChannelBy64)
{
    // Contrast 0 leaves the factor at 1, and brightness 0.5 adds 64: 191 just reaches 255, and 200
    // would be 264 and is clamped.
    const SkinAdjustment adjustment (0.5f, 0.0f);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ (adjustment (static_cast<juce::uint8> (v)), std::min (v + 64, 255)) << v;
}

TEST (SkinAdjustment, ZeroOrNotANumberChangesNothing)
{
    // NaN compares unequal to everything, itself included, so a plain comparison with 0 would not
    // recognise it as no change.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float brightness, contrast;
    } const cases[] = { { 0.0f, 0.0f }, { nan, 0.0f }, { 0.0f, nan }, { nan, nan } };

    for (const auto& c : cases)
    {
        const SkinAdjustment adjustment (c.brightness, c.contrast);
        EXPECT_TRUE (adjustment.isIdentity());
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ (adjustment (static_cast<juce::uint8> (v)), v);
    }

    // Not a number counts as 0 for that setting only.
    const SkinAdjustment brightOnly (0.3f, nan);
    EXPECT_FALSE (brightOnly.isIdentity());
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (brightOnly (static_cast<juce::uint8> (v)), expectedChannel (v, 0.3f, 0.0f));
}

TEST (SkinAdjustment, ImagePassEqualsThePixelByPixelPass)
{
    // No contrast in the list is 0, so even brightness 0 leaves the pass with real work to do.
    for (auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (float brightness : { -0.3f, 0.0f, 0.3f, 0.5f })
            for (float contrast : { -0.3f, 0.3f, 0.5f })
            {
                auto fast = makeTestImage (format);
                // Copying a juce::Image shares its pixels; createCopy gives the reference its own,
                // taken before the fast pass changes them.
                auto reference = fast.createCopy();
                SkinAdjustment (brightness, contrast).apply (fast);
                adjustPixelByPixel (reference, brightness, contrast);
                EXPECT_TRUE (sameBytes (fast, reference)) << "format " << format << ", brightness " << brightness << ", contrast " << contrast;
            }
}

TEST (SkinAdjustment, AlphaNeverChangesAndTransparentPixelsStayTransparent)
{
    auto image = makeTestImage (juce::Image::ARGB);
    const auto original = image.createCopy();
    SkinAdjustment (0.5f, 0.5f).apply (image);

    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; x += 5)
        {
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), original.getPixelAt (x, y).getAlpha());
            // Alpha equals y in the test image, so row 0 is the fully transparent one. At these
            // settings the formula turns channel 0 into 2, so writing transformed colours there
            // would leave bytes other than 0.
            if (y == 0)
            {
                ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (0x00000000));
            }
        }
}

TEST (SkinAdjustment, OpaquePixelsTakeTheFormulasValues)
{
    // At alpha 255 premultiplied and plain values are the same, so getPixelAt returns the
    // transformed channels with no rounding in between.
    juce::Image image (juce::Image::ARGB, 3, 1, true);
    image.setPixelAt (0, 0, juce::Colour (0xff0040c8));
    image.setPixelAt (1, 0, juce::Colour (0xff80ff10));
    image.setPixelAt (2, 0, juce::Colour (0xffffffff));
    SkinAdjustment (-0.3f, 0.3f).apply (image);

    // With these settings 0x40 becomes 8, 0xc8 becomes 180 and 0xff becomes 250, while 0x00 and
    // 0x10 are clamped to 0.
    const auto expect = [] (int r, int g, int b) {
        return juce::Colour::fromRGB (static_cast<juce::uint8> (expectedChannel (r, -0.3f, 0.3f)),
                                      static_cast<juce::uint8> (expectedChannel (g, -0.3f, 0.3f)),
                                      static_cast<juce::uint8> (expectedChannel (b, -0.3f, 0.3f)));
    };
    EXPECT_EQ (image.getPixelAt (0, 0), expect (0x00, 0x40, 0xc8));
    EXPECT_EQ (image.getPixelAt (1, 0), expect (0x80, 0xff, 0x10));
    EXPECT_EQ (image.getPixelAt (2, 0), expect (0xff, 0xff, 0xff));
}

TEST (SkinAdjustment, SingleChannelImagesAndEmptyImagesStayAsTheyAre)
{
    juce::Image mask (juce::Image::SingleChannel, 4, 4, true);
    // A single-channel image stores just the alpha, here 0x80 in one pixel and 0 elsewhere, so a
    // pass that treated these bytes as colour would show up.
    mask.setPixelAt (1, 1, juce::Colour (0x80ffffff));
    const auto original = mask.createCopy();
    SkinAdjustment (0.5f, 0.5f).apply (mask);
    EXPECT_TRUE (sameBytes (mask, original));

    // A default-constructed image has no pixel data; apply must accept it and leave it invalid.
    juce::Image empty;
    SkinAdjustment (0.5f, 0.5f).apply (empty);
    EXPECT_FALSE (empty.isValid());
}
