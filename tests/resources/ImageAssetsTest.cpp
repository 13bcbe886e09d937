// The images, icons and fonts as the rest of the product relies on them: pixel sizes and
// film-strip frames, on and off pairs, SVG drawings in black, Open Sans.
#include "ResourceBytes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// JUCE picks the decoder from the bytes themselves. If none accepts them the image comes back
// invalid, so check isValid() before relying on its size.
juce::Image decode (const char* name)
{
    const auto bytes = resource (name);
    return juce::ImageFileFormat::loadFrom (bytes.data, static_cast<size_t> (bytes.size));
}

// For a strip, height must equal 129 x frameHeight, for example 129 x 118 = 15222. Frames need not
// be square: the flange knob's are 92 wide and 100 high.
struct ImageCase
{
    const char* name;
    int width;
    int height;
    int frameHeight; // 0: not a film strip
};

// Every image with its pixel size, and the frame of each knob strip.
const ImageCase imageCases[] = {
    { "lock_png", 64, 64, 0 },
    { "unlock_png", 64, 64, 0 },
    { "echo_png", 460, 290, 0 },
    { "echo_knob_png", 118, 15222, 118 },
    { "flange_png", 460, 290, 0 },
    { "flange_knob_png", 92, 12900, 100 },
    { "sync_on_png", 40, 40, 0 },
    { "sync_off_png", 40, 40, 0 },
    { "fx_off_png", 54, 128, 0 },
    { "fx_on_png", 54, 128, 0 },
    { "indent_png", 1410, 330, 0 },
    { "phase_knob_png", 119, 15222, 118 },
    { "phaser_png", 460, 290, 0 },
    { "stomp_off_png", 70, 51, 0 },
    { "stomp_on_png", 70, 51, 0 },
    { "bell_off_2x_png", 40, 40, 0 },
    { "bell_on_2x_png", 40, 40, 0 },
    { "bypass_off_2x_png", 40, 40, 0 },
    { "bypass_on_2x_png", 40, 40, 0 },
    { "delete_off_2x_png", 62, 50, 0 },
    { "delete_on_2x_png", 62, 50, 0 },
    { "more_off_2x_png", 40, 40, 0 },
    { "more_on_2x_png", 40, 40, 0 },
    { "next_off_2x_png", 42, 24, 0 },
    { "next_on_2x_png", 42, 24, 0 },
    { "prev_off_2x_png", 42, 24, 0 },
    { "prev_on_2x_png", 42, 24, 0 },
    { "random_off_2x_png", 62, 50, 0 },
    { "random_on_2x_png", 62, 50, 0 },
    { "save_off_2x_png", 62, 50, 0 },
    { "save_on_2x_png", 62, 50, 0 },
    { "logo_embossed_png", 140, 172, 0 },
    { "keys_on_png", 67, 112, 0 },
    { "keys_off_png", 67, 112, 0 },
    { "background_png", 1800, 1252, 0 },
    { "button_bottom_on_png", 128, 300, 0 },
    { "button_red_off_png", 98, 140, 0 },
    { "button_red_on_png", 98, 140, 0 },
    { "button_top_on_png", 128, 300, 0 },
    { "knob_bare_png", 100, 12900, 100 },
    { "knob_big_png", 214, 26574, 206 },
    { "knob_small_png", 130, 15996, 124 },
    { "small_knob3_png", 102, 14190, 110 },
    { "screw1_png", 24, 24, 0 },
    { "screw2_png", 24, 24, 0 },
    { "screw3_png", 24, 24, 0 },
    { "screw4_png", 24, 24, 0 },
    { "button_on_png", 68, 66, 0 },
    { "button_off_png", 68, 66, 0 },
    { "switch_on_png", 78, 44, 0 },
    { "switch_off_png", 78, 44, 0 },
    { "Cantiflora_512_png", 512, 512, 0 },
    { "Cantiflora_1024_png", 1024, 1024, 0 },
};

// An odd count gives the sweep an exact middle: frames run from 0 to 128, with 64 halfway.
constexpr int knobFrames = 129;

/** Mean absolute difference per channel (0..255) between two areas of the same size. */
double meanDifference (const juce::Image& a, juce::Rectangle<int> areaA, const juce::Image& b, juce::Rectangle<int> areaB)
{
    // The loops take their bounds from areaA alone, so areaB must be at least as large and both
    // areas must lie inside their images. An empty area would divide by zero. If one channel
    // differs by 8 in every pixel and the other three match, the result is 8 / 4 = 2.0.
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = 0; y < areaA.getHeight(); ++y)
    {
        for (int x = 0; x < areaA.getWidth(); ++x)
        {
            const auto p = first.getPixelColour (areaA.getX() + x, areaA.getY() + y);
            const auto q = second.getPixelColour (areaB.getX() + x, areaB.getY() + y);
            // The channel values are unsigned bytes, but they are promoted to int before the
            // subtraction, so a negative difference reaches std::abs intact.
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue()) + std::abs (p.getAlpha() - q.getAlpha());
        }
    }
    return sum / (4.0 * areaA.getWidth() * areaA.getHeight());
}

} // namespace

TEST (ImageAssets, EveryImageDecodesAtItsPixelSize)
{
    // Catches a row dropped from the table, which the loop alone would not notice.
    ASSERT_EQ (std::size (imageCases), 53u);
    for (const auto& c : imageCases)
    {
        const auto image = decode (c.name);
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
    }
}

TEST (ImageAssets, EveryKnobStripIs129EqualFramesThatTurnFromFirstToLast)
{
    for (const auto& c : imageCases)
    {
        // A frame height of 0 marks a single image, which has no frames to compare.
        if (c.frameHeight == 0)
            continue;

        SCOPED_TRACE (c.name);
        const auto strip = decode (c.name);
        // The remainder is checked first, because the integer division below would hide leftover
        // rows.
        ASSERT_EQ (strip.getHeight() % knobFrames, 0);
        ASSERT_EQ (strip.getHeight() / knobFrames, c.frameHeight);

        // Frames are stacked from top to bottom at full width. With a frame height of 118, frame 2
        // starts at y = 236.
        const auto frame = [&] (int index) { return juce::Rectangle<int> (0, index * c.frameHeight, c.width, c.frameHeight); };

        // Each frame moves on from the previous one, and the quarter points of the sweep all show
        // different positions.
        for (int index = 1; index < knobFrames; ++index)
            EXPECT_GT (meanDifference (strip, frame (index - 1), strip, frame (index)), 0.0) << "frame " << index << " repeats its predecessor";

        // Steps of 32 frames from the first to the last, both ends included.
        const int quarters[] = { 0, 32, 64, 96, 128 };
        for (const auto a : quarters)
        {
            for (const auto b : quarters)
            {
                // Takes each pair once, ten in all, and keeps a frame from being compared with
                // itself, which would give 0.
                if (a < b)
                {
                    // Stricter than the check on neighbours, where a difference above 0 is enough.
                    // Frames a quarter of the sweep apart have to differ by more than a stray
                    // pixel.
                    EXPECT_GT (meanDifference (strip, frame (a), strip, frame (b)), 0.3) << "frames " << a << " and " << b;
                }
            }
        }

        // Frames are drawn with transparent corners, so the strip sits on any panel.
        const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
        // Reads the top left pixel of frame 0, where an opaque background would show.
        EXPECT_EQ (pixels.getPixelColour (0, 0).getAlpha(), 0);
    }
}

TEST (ImageAssets, OnAndOffImagesDifferVisibly)
{
    // Each pair must share one size, as the comparison below lays one image over the other. The
    // first pair sets two "on" images against each other; the rest are opposite states of one
    // control.
    const std::pair<const char*, const char*> pairs[] = {
        { "button_bottom_on_png", "button_top_on_png" },
        { "button_red_on_png", "button_red_off_png" },
        { "switch_on_png", "switch_off_png" },
        { "button_on_png", "button_off_png" },
        { "sync_on_png", "sync_off_png" },
        { "stomp_on_png", "stomp_off_png" },
        { "fx_on_png", "fx_off_png" },
        { "keys_on_png", "keys_off_png" },
        { "lock_png", "unlock_png" },
        { "bell_on_2x_png", "bell_off_2x_png" },
        { "bypass_on_2x_png", "bypass_off_2x_png" },
        { "delete_on_2x_png", "delete_off_2x_png" },
        { "more_on_2x_png", "more_off_2x_png" },
        { "next_on_2x_png", "next_off_2x_png" },
        { "prev_on_2x_png", "prev_off_2x_png" },
        { "random_on_2x_png", "random_off_2x_png" },
        { "save_on_2x_png", "save_off_2x_png" },
    };

    for (const auto& [on, off] : pairs)
    {
        const auto onImage = decode (on);
        const auto offImage = decode (off);
        // Must hold before meanDifference runs, because that walks the first image's area and
        // reads the same positions in the second.
        ASSERT_EQ (onImage.getBounds(), offImage.getBounds()) << on;
        // The mean runs over the whole area and all four channels, so unchanged pixels and equal
        // alpha pull it down. A small change in a large image can therefore stay below 4.0.
        EXPECT_GT (meanDifference (onImage, onImage.getBounds(), offImage, offImage.getBounds()), 4.0) << on << " and " << off << " look alike";
    }
}

TEST (ImageAssets, BackgroundIsOpaqueEverywhere)
{
    const auto background = decode ("background_png");
    const juce::Image::BitmapData pixels (background, juce::Image::BitmapData::readOnly);
    // Tests each seventh pixel in both directions, 258 x 179 positions for 1800 x 1252. ASSERT
    // stops at the first transparent one, so a bad image does not produce thousands of failures.
    for (int y = 0; y < background.getHeight(); y += 7)
        for (int x = 0; x < background.getWidth(); x += 7)
            ASSERT_EQ (pixels.getPixelColour (x, y).getAlpha(), 255) << x << ", " << y;
}

TEST (ImageAssets, IconsAreSvgDrawingsInBlack)
{
    const char* const icons[] = { "quillmoorelogo_svg", "chevronleft_svg", "chevronright_svg", "corner_svg", "discord_svg", "download_svg", "envelope_svg", "facebook_svg", "instagram_svg", "key_svg", "locksolid_svg", "mehblank_svg", "newspaper_svg", "settings_svg", "twitter_svg", "unlocksolid_svg", "youtube_svg" };

    for (const auto* name : icons)
    {
        SCOPED_TRACE (name);
        const auto bytes = resource (name);
        // Returns null when the data can be read neither as a bitmap nor as SVG, so the pointer is
        // checked before use.
        auto drawable = juce::Drawable::createFromImageData (bytes.data, static_cast<size_t> (bytes.size));
        ASSERT_NE (drawable, nullptr);
        // An SVG can parse and still draw nothing, which shows up as empty bounds.
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());
        // The code recolours pure black; an icon drawn in anything else would keep its colour.
        EXPECT_TRUE (drawable->replaceColour (juce::Colours::black, juce::Colours::red));
    }

    // The resize corner: a 512 x 512 drawing of one path without a fill attribute.
    const auto corner = resource ("corner_svg");
    // The length is passed along so that the text ends with the resource and does not depend on a
    // terminating zero.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (corner.data, corner.size));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 512 512");
    // Stops the test unless there is exactly one child, because the next lines dereference child
    // 0.
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("path"));
    // SVG fills a path in black when no fill is given, so the drawing still counts as black for
    // recolouring.
    EXPECT_FALSE (xml->getChildElement (0)->hasAttribute ("fill"));

    // Both padlocks need the same viewBox, so that swapping one for the other changes neither
    // scale nor position.
    for (const auto* padlock : { "locksolid_svg", "unlocksolid_svg" })
    {
        const auto bytes = resource (padlock);
        const auto padlockXml = juce::parseXML (juce::String::fromUTF8 (bytes.data, bytes.size));
        ASSERT_NE (padlockXml, nullptr);
        EXPECT_EQ (padlockXml->getStringAttribute ("viewBox"), "0 0 448 512") << padlock;
    }
}

TEST (ImageAssets, FontsAreOpenSansRegularAndBold)
{
    // Declared before the typefaces, so JUCE is still initialised when they are released.
    const juce::ScopedJuceInitialiser_GUI juceLifetime;
    const std::pair<const char*, const char*> fonts[] = { { "OpenSansRegular_ttf", "Regular" }, { "OpenSansBold_ttf", "Bold" } };
    for (const auto& [name, style] : fonts)
    {
        const auto bytes = resource (name);
        const auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.data, static_cast<size_t> (bytes.size));
        ASSERT_NE (typeface, nullptr) << name;
        // Name and style are read from the created typeface, so swapped font data under the two
        // resource names would fail here.
        EXPECT_EQ (typeface->getName(), "Open Sans") << name;
        EXPECT_EQ (typeface->getStyle(), style) << name;
    }
}
