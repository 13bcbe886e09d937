/*
 * Draws the effect section's artwork and the application icon from code, without reading any
 * picture. Surface textures are painted into separate square-cornered images first, because the
 * paint functions write opaque pixels straight into a bitmap; a rounded clip path then cuts them
 * to shape as they are drawn into the result. flowerEmblem supplies one unit-sized path that both
 * the embossed emblem and the icon scale to their needs. The functions that print text need the
 * typefaces loaded beforehand, while the tray and the icon do without. Fixed noise seeds make
 * repeated runs give the same textures.
 */
#include "PedalImages.h"

#include "PanelLayout.h"
#include "SkinCanvas.h"

namespace skin
{
namespace
{
// What sets one pedal apart from another; the rest of the drawing in renderPedal is shared. The
// seed differs per pedal so that the enclosures do not show the same grain.
struct PedalLook
{
    const char* name;
    const char* kind;
    juce::Colour body;
    juce::Colour print;
    std::uint32_t seed;
};

// The switch has no default, which lets a compiler warn when an enumerator is added without a
// look.
PedalLook lookOf (Pedal pedal)
{
    switch (pedal)
    {
        case Pedal::echo:
            return { "ECHO", "TAPE DELAY", juce::Colour (0xff34373d), juce::Colour (0xffc9cbd0), 201u };
        case Pedal::phaser:
            return { "PHASER", "PHASE SHIFTER", juce::Colour (0xff1f2b3e), juce::Colour (0xffb9c6d6), 211u };
        case Pedal::flanger:
            return { "FLANGER", "BUCKET BRIGADE", juce::Colour (0xff3b3a25), juce::Colour (0xffdedcaa), 223u };
    }
    // Reached only by a value outside the enumeration; it yields a black pedal with no text.
    return { "", "", juce::Colours::black, juce::Colours::white, 0u };
}

/** Tile coordinates of the routing page to picture pixels: the picture is shown at half size,
    centred in a 240-wide box, so it starts 5 tile pixels in. */
juce::Point<float> tileToPicture (float x, float y)
{
    return { (x - 5.0f) * 2.0f, y * 2.0f };
}
} // namespace

// Builds the emblem as a single fillable path within 0 to 1 on both axes, so callers only scale
// and translate it.
juce::Path flowerEmblem()
{
    // Six petals around a round heart, with a short stem and one leaf: a flower that sings.
    juce::Path emblem;
    const juce::Point<float> heart { 0.5f, 0.42f };
    for (int petal = 0; petal < 6; ++petal)
    {
        juce::Path leaf;
        // An upright petal above the origin, from 0.13 to 0.39 away from it. Turning it about the
        // origin in steps of 60 degrees and then moving it to the heart sets the ring; the other
        // order would swing the petals around the wrong point.
        leaf.addEllipse (-0.085f, -0.39f, 0.17f, 0.26f);
        emblem.addPath (leaf, juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * static_cast<float> (petal) / 6.0f).translated (heart));
    }
    emblem.addEllipse (heart.x - 0.085f, heart.y - 0.085f, 0.17f, 0.17f);

    juce::Path stem;
    // Starts at 0.78, inside the lowest petal that ends at 0.81, so flower and stem join without a
    // gap.
    stem.startNewSubPath (0.5f, 0.78f);
    stem.quadraticTo (0.52f, 0.88f, 0.47f, 0.98f);
    juce::Path stemStroke;
    // The line is converted to its outline, since the emblem is filled and an open line has no
    // area of its own.
    juce::PathStrokeType (0.035f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stemStroke, stem);
    emblem.addPath (stemStroke);
    emblem.addEllipse (0.52f, 0.85f, 0.16f, 0.07f);
    return emblem;
}

juce::Image renderPedal (Pedal pedal)
{
    const auto look = lookOf (pedal);
    auto image = newImage (460, 290);
    juce::Graphics g (image);

    // The enclosure covers the tile's dimming layer (14, 15, 214, 124 in tile pixels).
    const auto topLeft = tileToPicture (14.0f, 15.0f);
    // (14, 15) in the tile becomes (18, 30) here, and 214 x 124 doubles to 428 x 248. That leaves
    // 14 pixels to the right and 12 below for the shadow.
    const auto body = juce::Rectangle<float> (topLeft.x, topLeft.y, 428.0f, 248.0f);
    juce::Path outline;
    outline.addRoundedRectangle (body, 20.0f);
    paintSoftShadow (g, outline, 10.0f, { 3.0f, 6.0f }, 0.65f);

    auto coat = newImage (image.getWidth(), image.getHeight());
    paintGrain (coat, body.toNearestInt(), look.body, 10.0f, look.seed);
    {
        juce::Graphics::ScopedSaveState state (g);
        // Rounds the corners of the coat and of everything painted in this block. The block ends
        // before the edge lines, because half of the black outline lies outside the path and would
        // be cut off.
        g.reduceClipRegion (outline);
        g.drawImageAt (coat, 0, 0);

        juce::ColourGradient light (juce::Colours::white.withAlpha (0.12f), body.getX(), body.getY(), juce::Colours::black.withAlpha (0.25f), body.getRight(), body.getBottom(), false);
        g.setGradientFill (light);
        g.fillRect (body);

        // Foot strip along the front edge, where the footswitch side turns down.
        const auto foot = body.withTrimmedTop (body.getHeight() - 26.0f);
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.fillRect (foot);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawHorizontalLine (juce::roundToInt (foot.getY()), foot.getX(), foot.getRight());
        g.setColour (look.print.withAlpha (0.55f));
        g.fillPath (textPath ("CANTIFLORA", openSans (true, 13.0f).withExtraKerningFactor (0.3f), foot.reduced (24.0f, 0.0f), juce::Justification::centredRight));
    }

    g.setColour (juce::Colours::white.withAlpha (0.25f));
    // A light inner line suggests a bevel; its radius is 2 smaller, matching the inset, so it runs
    // parallel to the outer edge.
    g.drawRoundedRectangle (body.reduced (2.0f), 18.0f, 1.5f);
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.drawRoundedRectangle (body, 20.0f, 2.0f);

    // Name plate: upper right, clear of the toggle and the knobs.
    const auto nameArea = juce::Rectangle<float> (body.getX() + 110.0f, body.getY() + 12.0f, body.getWidth() - 148.0f, 46.0f);
    const auto name = textPath (look.name, openSans (true, 40.0f).withExtraKerningFactor (0.08f), nameArea, juce::Justification::centredRight);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillPath (name, juce::AffineTransform::translation (1.5f, 2.0f));
    g.setColour (look.print);
    g.fillPath (name);
    g.setColour (look.print.withAlpha (0.7f));
    // Uses the same right edge as the name, at x 408, and starts 2 pixels above the bottom of the
    // name's area to sit close beneath it.
    g.fillPath (textPath (look.kind, openSans (false, 13.0f).withExtraKerningFactor (0.25f), nameArea.withY (nameArea.getBottom() - 2.0f).withHeight (18.0f), juce::Justification::centredRight));

    // Corner screws.
    for (const auto& corner : { body.getTopLeft().translated (16.0f, 16.0f), body.getTopRight().translated (-16.0f, 16.0f), body.getBottomLeft().translated (16.0f, -16.0f), body.getBottomRight().translated (-16.0f, -16.0f) })
        paintScrew (g, corner, 13.0f, 0.4f + corner.x * 0.01f);

    return image;
}

// Needs no outside input: the felt is grain on a near-black base, and the depth comes from the rim
// and two gradients.
juce::Image renderPedalTray()
{
    auto image = newImage (1410, 330);
    const auto tray = image.getBounds().toFloat().reduced (4.0f);

    auto felt = newImage (image.getWidth(), image.getHeight());
    paintGrain (felt, felt.getBounds(), juce::Colour (0xff151516), 8.0f, 307u);

    juce::Graphics g (image);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    // Moved down by 3 and then covered by the black shape, which reaches 1 pixel out, so about 2
    // pixels of light remain visible along the lower edge.
    g.fillRoundedRectangle (tray.translated (0.0f, 3.0f), 26.0f);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (tray.expanded (1.0f), 26.0f);

    juce::Path floor;
    // Inset by 3, so a black ring about 4 pixels wide stays between the felt and the outside. The
    // clip holds for the shadows too, up to the end of the function.
    floor.addRoundedRectangle (tray.reduced (3.0f), 24.0f);
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (floor);
    g.drawImageAt (felt, 0, 0);

    // The tray is sunk: its upper wall throws a deep shadow, the sides a lighter one.
    juce::ColourGradient top (juce::Colours::black.withAlpha (0.85f), 0.0f, tray.getY(), juce::Colours::transparentBlack, 0.0f, tray.getY() + 40.0f, false);
    g.setGradientFill (top);
    g.fillRect (tray);
    juce::ColourGradient sides (juce::Colours::black.withAlpha (0.5f), tray.getX(), 0.0f, juce::Colours::black.withAlpha (0.5f), tray.getRight(), 0.0f, false);
    // Places the fade to nothing 3 percent in from either side, about 42 of the tray's 1402
    // pixels; between the two stops the layer is transparent.
    sides.addColour (0.03, juce::Colours::transparentBlack);
    sides.addColour (0.97, juce::Colours::transparentBlack);
    g.setGradientFill (sides);
    g.fillRect (tray);
    return image;
}

juce::Image renderEmbossedEmblem()
{
    auto image = newImage (140, 172);
    juce::Graphics g (image);

    const auto flower = flowerEmblem();
    // The unit square lands on x 14 to 126 and y 6 to 118, centred in the 140 pixel width and
    // clear of the text area that begins at 134.
    const auto toFlower = juce::AffineTransform::scale (112.0f).translated (14.0f, 6.0f);
    const auto font = openSans (true, 15.5f).withExtraKerningFactor (0.12f);
    const auto textArea = juce::Rectangle<float> (0.0f, 134.0f, 140.0f, 24.0f);

    const auto text = textPath ("CANTIFLORA", font, textArea, juce::Justification::centred);

    juce::Path shape (flower);
    shape.applyTransform (toFlower);
    // Flower and lettering become one shape so that both receive the same rim and shadow.
    shape.addPath (text);

    // Stamped into the dark well: a rim of light below, shadow above, a face barely lighter.
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    // The light copy is shifted down and right, the dark one up and left. The face drawn last
    // covers their middle and leaves just the thin edges showing.
    g.fillPath (shape, juce::AffineTransform::translation (1.2f, 1.6f));
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    g.fillPath (shape, juce::AffineTransform::translation (-1.0f, -1.2f));
    g.setColour (juce::Colour (0xff38383b));
    g.fillPath (shape);
    return image;
}

// Measures are given for a 512 pixel icon and multiplied by unit; at 256 pixels the corner radius
// of 96 becomes 48. The wood and plate textures are sampled per pixel instead, so their pattern
// does not shrink with the icon.
juce::Image renderAppIcon (int size)
{
    auto image = newImage (size, size);
    const auto unit = static_cast<float> (size) / 512.0f;
    const auto bounds = image.getBounds().toFloat();
    const auto corner = 96.0f * unit;

    auto wood = newImage (size, size);
    paintWood (wood, wood.getBounds(), true, 401u);
    auto plate = newImage (size, size);
    const auto face = bounds.reduced (52.0f * unit);
    paintBrushedPlate (plate, face.toNearestInt(), juce::Colour (0xffddd7cb), 5.0f, 409u);

    juce::Graphics g (image);
    juce::Path outline;
    outline.addRoundedRectangle (bounds, corner);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outline);
        g.drawImageAt (wood, 0, 0);

        juce::Path facePath;
        facePath.addRoundedRectangle (face, corner * 0.5f);
        // Has to come before the clip to facePath, which would cut away the part of the shadow
        // that falls on the wood.
        paintSoftShadow (g, facePath, 14.0f * unit, { 0.0f, 6.0f * unit }, 0.7f);
        juce::Graphics::ScopedSaveState faceState (g);
        g.reduceClipRegion (facePath);
        g.drawImageAt (plate, 0, 0);
    }

    // The emblem, and three ivory tabs as on the instrument.
    const auto flower = flowerEmblem();
    g.setColour (juce::Colour (0xff2c2a28));
    // 250 wide from x 131, so the flower is centred on 256; it ends at y 310, 20 above the tabs.
    g.fillPath (flower, juce::AffineTransform::scale (250.0f * unit).translated (131.0f * unit, 60.0f * unit));

    for (int tab = 0; tab < 3; ++tab)
    {
        // The tabs start at 150, 224 and 298 with gaps of 10 and end at 362, which centres the
        // group on 256 as well.
        const auto area = juce::Rectangle<float> ((150.0f + 74.0f * static_cast<float> (tab)) * unit, 330.0f * unit, 64.0f * unit, 110.0f * unit);
        g.setColour (juce::Colour (0xff141312));
        g.fillRoundedRectangle (area, 6.0f * unit);
        juce::ColourGradient ivory (juce::Colour (0xfff8f0de), 0.0f, area.getY(), juce::Colour (0xffcdbfa3), 0.0f, area.getBottom(), false);
        g.setGradientFill (ivory);
        g.fillRoundedRectangle (area.reduced (5.0f * unit), 4.0f * unit);
    }

    return image;
}
} // namespace skin
