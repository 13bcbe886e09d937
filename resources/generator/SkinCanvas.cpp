/*
 * Supplies the shared drawing tools: image creation and PNG encoding, the two typefaces,
 * repeatable noise, surface textures, shadows and hardware details, and text as paths. The noise
 * is layered: hashToUnit gives a value per lattice point, valueNoise blends four of them,
 * fractalNoise sums four scales, and the texture painters turn the results into pixel shades.
 * Textures write directly to an image's pixels, whereas the other painters work through a
 * Graphics. The typefaces are shared state: loadTypefaces comes first, openSans hands out fonts
 * from them, and releaseTypefaces ends their use.
 */
#include "SkinCanvas.h"

#include <cmath>
#include <mutex>

namespace skin
{
namespace
{
// Held by textPath and textWidth while they lay out or measure glyphs. Loading, releasing and
// openSans do not take it, so typefaces must be loaded before drawing threads start and released
// after they finish.
std::mutex glyphLock;
juce::Typeface::Ptr regularTypeface;
juce::Typeface::Ptr boldTypeface;

// Returns null for an unreadable or empty file, which loadTypefaces reports as failure.
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() == 0)
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Expects 0 to 1 and keeps both ends: 0.25 becomes about 0.156 and 0.5 stays 0.5. The slope is
// zero at the ends, so neighbouring noise cells join without visible creases.
float smooth (float t) noexcept
{
    return t * t * (3.0f - 2.0f * t);
}

// Adding 0.5 before the truncating cast rounds to nearest: 12.6 gives 13. The limit comes before
// the cast because converting an out-of-range float to a byte is undefined; shades beyond the
// range end at 0 or 255.
juce::uint8 toByte (float value) noexcept
{
    return static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, value + 0.5f));
}

/** Writes an opaque colour given as 0..255 floats. */
void setOpaque (juce::Image::BitmapData& bitmap, int x, int y, float red, float green, float blue) noexcept
{
    bitmap.setPixelColour (x, y, juce::Colour (toByte (red), toByte (green), toByte (blue)));
}
} // namespace

// Starts fully transparent. The software type keeps the pixels in ordinary memory, which the
// texture painters write through BitmapData.
juce::Image newImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    png.writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

// Tries both files even when the first fails, and succeeds only if both load. A failed file
// replaces its earlier typeface with null.
bool loadTypefaces (const juce::File& regularFile, const juce::File& boldFile)
{
    regularTypeface = loadTypeface (regularFile);
    boldTypeface = loadTypeface (boldFile);
    return regularTypeface != nullptr && boldTypeface != nullptr;
}

// Drops the references held by the globals, which would otherwise last until static destruction. A
// Font still in use keeps its typeface alive.
void releaseTypefaces()
{
    regularTypeface = nullptr;
    boldTypeface = nullptr;
}

// The height is in final image pixels, so callers working in design units scale it first. The
// assertion checks in debug builds that the typeface was loaded.
juce::Font openSans (bool isBold, float heightPixels)
{
    auto typeface = isBold ? boldTypeface : regularTypeface;
    jassert (typeface != nullptr);
    return juce::Font (typeface).withHeight (heightPixels);
}

// Depends on nothing but its arguments, so a texture comes out the same on each run. Negative
// coordinates wrap to unsigned values, which is well defined.
float hashToUnit (int x, int y, std::uint32_t seed) noexcept
{
    // A 32-bit integer mix (after Wang and Jenkins); plenty for texture noise.
    auto h = static_cast<std::uint32_t> (x) * 0x8da6b343u ^ static_cast<std::uint32_t> (y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    // Keeps 24 bits, which a float holds exactly. Dividing by the largest such value makes both 0
    // and 1 possible results.
    return static_cast<float> (h & 0xffffffu) / static_cast<float> (0xffffff);
}

float valueNoise (float x, float y, std::uint32_t seed) noexcept
{
    // floor rather than a plain cast: -0.25 has to belong to cell -1, as truncation towards 0
    // would merge the cells on either side of the origin.
    const auto x0 = static_cast<int> (std::floor (x));
    const auto y0 = static_cast<int> (std::floor (y));
    const auto fx = smooth (x - static_cast<float> (x0));
    const auto fy = smooth (y - static_cast<float> (y0));

    const auto top = juce::jmap (fx, hashToUnit (x0, y0, seed), hashToUnit (x0 + 1, y0, seed));
    const auto bottom = juce::jmap (fx, hashToUnit (x0, y0 + 1, seed), hashToUnit (x0 + 1, y0 + 1, seed));
    return juce::jmap (fy, top, bottom);
}

// The weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375; dividing by that sum brings the result
// back to 0 to 1. Each octave has its own seed, so the scales do not repeat one pattern.
float fractalNoise (float x, float y, std::uint32_t seed) noexcept
{
    float sum = 0.0f;
    float amplitude = 0.5f;
    float norm = 0.0f;

    for (std::uint32_t octave = 0; octave < 4; ++octave)
    {
        sum += amplitude * valueNoise (x, y, seed + octave * 101u);
        norm += amplitude;
        // Slightly more than 2, so that the lattice lines of successive octaves do not fall on top
        // of each other.
        x *= 2.03f;
        y *= 2.03f;
        amplitude *= 0.5f;
    }

    return sum / norm;
}

void paintWood (juce::Image& image, juce::Rectangle<int> area, bool isGrainHorizontal, std::uint32_t seed)
{
    // Restricts the loops to existing pixels; an area wholly outside the image paints nothing.
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    // Oiled walnut: a warm dark brown with lighter late-wood bands and fine pores.
    constexpr float dark[] = { 52.0f, 29.0f, 17.0f };
    constexpr float light[] = { 112.0f, 66.0f, 38.0f };

    for (int py = area.getY(); py < area.getBottom(); ++py)
    {
        for (int px = area.getX(); px < area.getRight(); ++px)
        {
            // along runs with the grain, across over it.
            const auto along = static_cast<float> (isGrainHorizontal ? px : py);
            const auto across = static_cast<float> (isGrainHorizontal ? py : px);

            // Much slower along the grain than across it, which stretches the noise into long
            // fibres. It bends the rings by up to 5 units, or two and a half bands.
            const auto warp = fractalNoise (along * 0.0016f, across * 0.01f, seed) * 5.0f;
            const auto rings = across * 0.11f + warp;
            // One light band per 2 units of rings, so without the warp a band recurs about every
            // 18 pixels across the grain.
            const auto band = 0.5f + 0.5f * std::sin (rings * juce::MathConstants<float>::twoPi * 0.5f);
            const auto figure = fractalNoise (along * 0.004f, across * 0.05f, seed + 7u);
            const auto pores = valueNoise (along * 0.35f, across * 2.2f, seed + 13u);

            // The cube narrows the light bands: a band value of 0.5 contributes 0.05, a value of 1
            // the full 0.42.
            auto t = 0.18f + 0.42f * std::pow (band, 3.0f) + 0.32f * figure;
            // The sixth power leaves dark pores just where the noise is near 1; at 0.5 it takes
            // away less than 0.002.
            t -= 0.10f * std::pow (pores, 6.0f);
            t = juce::jlimit (0.0f, 1.0f, t);

            setOpaque (bitmap,
                       px,
                       py,
                       juce::jmap (t, dark[0], light[0]),
                       juce::jmap (t, dark[1], light[1]),
                       juce::jmap (t, dark[2], light[2]));
        }
    }
}

// Shades a flat colour with a streak per row and a faint cloud. The streak stays within
// streakDepth either way and the cloud within 0.4 of it, so a depth of 5 changes red and green by
// at most 7. Blue follows at nine tenths.
void paintBrushedPlate (juce::Image& image, juce::Rectangle<int> area, juce::Colour base, float streakDepth, std::uint32_t seed)
{
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    const float red = base.getRed();
    const float green = base.getGreen();
    const float blue = base.getBlue();

    for (int py = area.getY(); py < area.getBottom(); ++py)
    {
        // Brushing marks run the full width, so a row varies only slowly: the PNG stays small.
        const auto streak = (hashToUnit (0, py, seed) - 0.5f) * streakDepth + (valueNoise (0.5f, static_cast<float> (py) * 0.08f, seed + 3u) - 0.5f) * streakDepth;

        for (int px = area.getX(); px < area.getRight(); ++px)
        {
            const auto cloud = (valueNoise (static_cast<float> (px) * 0.004f, static_cast<float> (py) * 0.006f, seed + 5u) - 0.5f) * streakDepth * 0.8f;
            const auto shade = streak + cloud;
            setOpaque (bitmap, px, py, red + shade, green + shade, blue + shade * 0.9f);
        }
    }
}

// Adds fine and broad noise, each within half of depth, so a depth of 10 moves a channel by at
// most 10. The same shade goes to all three channels, and the base's alpha is ignored.
void paintGrain (juce::Image& image, juce::Rectangle<int> area, juce::Colour base, float depth, std::uint32_t seed)
{
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int py = area.getY(); py < area.getBottom(); ++py)
    {
        for (int px = area.getX(); px < area.getRight(); ++px)
        {
            const auto fibre = (valueNoise (static_cast<float> (px) * 0.7f, static_cast<float> (py) * 0.7f, seed) - 0.5f) * depth;
            const auto cloud = (valueNoise (static_cast<float> (px) * 0.01f, static_cast<float> (py) * 0.01f, seed + 1u) - 0.5f) * depth;
            const auto shade = fibre + cloud;
            setOpaque (bitmap, px, py, base.getRed() + shade, base.getGreen() + shade, base.getBlue() + shade);
        }
    }
}

// Draw the casting shape afterwards, since the shadow also lies beneath it. Radius and offset are
// rounded to whole pixels: a 13 pixel screw asks for 2.275 and gets 2.
void paintSoftShadow (juce::Graphics& g, const juce::Path& path, float radius, juce::Point<float> offset, float opacity)
{
    juce::DropShadow shadow (juce::Colours::black.withAlpha (opacity),
                             juce::roundToInt (radius),
                             offset.roundToInt());
    shadow.drawForPath (g, path);
}

// Layers a light lip, a dark rim and the floor, in that order, so that each covers all but the
// edge of the one before.
void paintRecess (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour floor)
{
    // Light lip along the lower edge where the plate turns down into the slot.
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.5f).expanded (0.5f), cornerSize);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (area.expanded (0.5f), cornerSize);
    g.setColour (floor);
    g.fillRoundedRectangle (area, cornerSize);

    // Inner shadow: the upper wall shades the floor.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path slot;
    slot.addRoundedRectangle (area, cornerSize);
    g.reduceClipRegion (slot);
    // Both points share the same x, so the shade runs straight down. It fades over a fixed 10
    // pixels whatever the height of the slot.
    juce::ColourGradient shade (juce::Colours::black.withAlpha (0.6f), area.getX(), area.getY(), juce::Colours::transparentBlack, area.getX(), area.getY() + 10.0f, false);
    g.setGradientFill (shade);
    g.fillRect (area);
}

// Apart from a few minimum line widths, all parts scale with diameter. The angle turns just the
// cross; the lighting stays fixed, so screws at different angles look lit from the same side.
void paintScrew (juce::Graphics& g, juce::Point<float> centre, float diameter, float angleRadians)
{
    const auto radius = diameter * 0.5f;
    const auto head = juce::Rectangle<float> (diameter, diameter).withCentre (centre);

    juce::Path outline;
    outline.addEllipse (head);
    paintSoftShadow (g, outline, radius * 0.35f, { radius * 0.12f, radius * 0.2f }, 0.55f);

    // Domed nickel head lit from the upper left.
    juce::ColourGradient dome (juce::Colour (0xffeef0f2), centre.x - radius * 0.45f, centre.y - radius * 0.5f, juce::Colour (0xff5d6166), centre.x + radius * 0.7f, centre.y + radius * 0.8f, true);
    dome.addColour (0.55, juce::Colour (0xffa5a9ae));
    g.setGradientFill (dome);
    g.fillEllipse (head);
    g.setColour (juce::Colour (0xff3a3c40));
    g.drawEllipse (head.reduced (0.4f), juce::jmax (0.8f, diameter * 0.045f));

    // Cross recess: two dark slots, their lower edges catching a little light.
    const auto slotLength = diameter * 0.6f;
    // The lower limit keeps the slots visible on small screws: a diameter of 10 would give 1.2 and
    // gets 1.3, a diameter of 13 gives 1.56.
    const auto slotWidth = juce::jmax (1.3f, diameter * 0.12f);
    juce::Path cross;
    for (int arm = 0; arm < 2; ++arm)
    {
        juce::Path slot;
        // Centred on the origin so that the rotation turns it about its own middle; the finished
        // cross is moved to the screw afterwards.
        slot.addRectangle (-slotLength * 0.5f, -slotWidth * 0.5f, slotLength, slotWidth);
        cross.addPath (slot, juce::AffineTransform::rotation (angleRadians + static_cast<float> (arm) * juce::MathConstants<float>::halfPi));
    }
    cross.applyTransform (juce::AffineTransform::translation (centre));
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillPath (cross, juce::AffineTransform::translation (0.0f, juce::jmax (0.6f, diameter * 0.03f)));
    g.setColour (juce::Colour (0xff26282b));
    g.fillPath (cross);
}

// Returns the glyph outlines already placed in area, ready to fill, shift or rotate.
juce::Path textPath (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, juce::Justification justification)
{
    const std::scoped_lock lock (glyphLock);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // Moves the line laid out at the origin into area. With the centred and left or right
    // placements it does not shrink the text, so a long line extends beyond the area.
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    const std::scoped_lock lock (glyphLock);
    return font.getStringWidthFloat (text);
}

// Lays the text out once and fills it twice: a faint white copy 1 pixel lower, then the colour on
// top, which makes the print look slightly pressed in.
void paintPrintedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font, juce::Colour colour, juce::Justification justification)
{
    const auto shape = textPath (text, font, area, justification);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillPath (shape, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (colour);
    g.fillPath (shape);
}
} // namespace skin
