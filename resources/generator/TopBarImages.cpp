/*
 * Draws the button glyphs of the top bar, each into a fresh transparent image. renderTopBarImage
 * asks topBarImageSize for the pixel size, lays a soft halo down first when the button is on, and
 * hands the Graphics to one painter with the grey or the orange colour. The painters work in fixed
 * pixel coordinates and do not scale, so a change to a size there means moving the shapes here
 * too.
 */
#include "TopBarImages.h"

namespace skin
{
namespace
{
const juce::Colour offColour { 0xff8e9092 };
const juce::Colour onColour { 0xffffac5c };

// Both shapes are centred on x = 21, half of the 42-pixel image. The upward one spans y 5 to 18
// and the downward one 6 to 19, so each sits half a pixel off the middle, towards its tip.
juce::Path triangle (bool pointsUp)
{
    juce::Path path;
    if (pointsUp)
        path.addTriangle (21.0f, 5.0f, 31.0f, 18.0f, 11.0f, 18.0f);
    else
        path.addTriangle (11.0f, 6.0f, 31.0f, 6.0f, 21.0f, 19.0f);
    return path;
}

void paintSave (juce::Graphics& g, juce::Colour colour)
{
    // A diskette: body with a clipped corner, shutter and label.
    juce::Path body;
    body.startNewSubPath (18.0f, 10.0f);
    body.lineTo (39.0f, 10.0f);
    // This slanted edge, 6 pixels across and 6 down, is the clipped corner; the rounding below
    // then softens it with the others.
    body.lineTo (45.0f, 16.0f);
    body.lineTo (45.0f, 40.0f);
    body.lineTo (18.0f, 40.0f);
    body.closeSubPath();
    body = body.createPathWithRoundedCorners (2.5f);
    g.setColour (colour);
    g.fillPath (body);

    // The details are painted over the body in an opaque dark grey, not cut out, so they look the
    // same whether the glyph is lit or not.
    g.setColour (juce::Colour (0xff232323));
    g.fillRect (23.0f, 10.0f, 14.0f, 9.0f);
    g.fillRoundedRectangle (22.0f, 26.0f, 19.0f, 11.0f, 1.5f);
    // Back to the glyph's colour for the slot, which must come after the dark shutter it lies on
    // (x 32 to 35 inside 23 to 37).
    g.setColour (colour);
    g.fillRect (32.0f, 12.0f, 3.0f, 5.0f);
}

void paintRemove (juce::Graphics& g, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (20.0f, 11.0f, 22.0f, 3.5f, 1.5f);
    // The handle reaches down to y = 12 and so overlaps the lid, which starts at 11; the two read
    // as one piece.
    g.fillRoundedRectangle (27.5f, 8.0f, 7.0f, 4.0f, 1.5f);

    juce::Path can;
    // The can starts 2 pixels below the lid, which ends at 14.5, and narrows from 18 pixels at the
    // top to 15 at the bottom.
    can.startNewSubPath (22.0f, 16.5f);
    can.lineTo (40.0f, 16.5f);
    can.lineTo (38.5f, 41.0f);
    can.lineTo (23.5f, 41.0f);
    can.closeSubPath();
    g.fillPath (can.createPathWithRoundedCorners (2.0f));

    g.setColour (juce::Colour (0xff232323));
    // Each x is the middle of a slit 1.6 pixels wide: 27 gives 26.2 to 27.8.
    for (const auto x : { 27.0f, 31.0f, 35.0f })
        g.fillRoundedRectangle (x - 0.8f, 20.0f, 1.6f, 17.0f, 0.8f);
}

void paintDie (juce::Graphics& g, juce::Colour colour)
{
    const auto face = juce::Rectangle<float> (18.0f, 12.0f, 26.0f, 26.0f);
    g.setColour (colour);
    g.fillRoundedRectangle (face, 5.0f);
    g.setColour (juce::Colour (0xff232323));
    // Takes a pip's centre relative to the face, so the pips follow if the face is moved. The
    // middle one, (13, 13), lands on (31, 25), the centre of the 62 x 50 image.
    const auto pip = [&] (float x, float y) { g.fillEllipse (face.getX() + x - 2.6f, face.getY() + y - 2.6f, 5.2f, 5.2f); };
    pip (7.0f, 7.0f);
    pip (19.0f, 7.0f);
    pip (13.0f, 13.0f);
    pip (7.0f, 19.0f);
    pip (19.0f, 19.0f);
}

void paintBell (juce::Graphics& g, juce::Colour colour)
{
    juce::Path bell;
    // The outline mirrors about x = 20 (11 and 29, 13.5 and 26.5), so a point moved on one side
    // needs its partner moved too.
    bell.startNewSubPath (11.0f, 28.0f);
    bell.quadraticTo (13.5f, 25.0f, 13.5f, 19.0f);
    bell.cubicTo (13.5f, 12.0f, 16.5f, 9.0f, 20.0f, 9.0f);
    bell.cubicTo (23.5f, 9.0f, 26.5f, 12.0f, 26.5f, 19.0f);
    bell.quadraticTo (26.5f, 25.0f, 29.0f, 28.0f);
    bell.closeSubPath();
    g.setColour (colour);
    g.fillPath (bell);
    g.fillEllipse (17.0f, 29.0f, 6.0f, 5.0f);
    g.fillEllipse (18.5f, 6.5f, 3.0f, 3.0f);
}

void paintMore (juce::Graphics& g, juce::Colour colour)
{
    g.setColour (colour);
    for (const auto x : { 11.0f, 20.0f, 29.0f })
        g.fillEllipse (x - 3.0f, 17.0f, 6.0f, 6.0f);
}

void paintPower (juce::Graphics& g, juce::Colour colour)
{
    juce::Path arc;
    // Angles run clockwise from the top, in radians. Leaving out 0.62 on either side opens a gap
    // of about 71 degrees for the bar, and the final true starts a new sub-path so that no line
    // leads into the arc.
    arc.addCentredArc (20.0f, 21.0f, 10.5f, 10.5f, 0.0f, 0.62f, juce::MathConstants<float>::twoPi - 0.62f, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (3.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.drawLine (20.0f, 7.5f, 20.0f, 19.0f, 3.4f);
}
} // namespace

juce::Point<int> topBarImageSize (TopBarGlyph glyph)
{
    switch (glyph)
    {
        case TopBarGlyph::previous:
        case TopBarGlyph::next:
            return { 42, 24 };
        case TopBarGlyph::save:
        case TopBarGlyph::remove:
        case TopBarGlyph::randomise:
            return { 62, 50 };
        case TopBarGlyph::bell:
        case TopBarGlyph::more:
        case TopBarGlyph::bypass:
            return { 40, 40 };
    }
    // Reached for a value that no case names; renderTopBarImage then paints no glyph on the 40 x
    // 40 image.
    return { 40, 40 };
}

juce::Image renderTopBarImage (TopBarGlyph glyph, bool isOn)
{
    const auto size = topBarImageSize (glyph);
    // The true clears the pixels to transparent, which matters because the glyphs leave most of
    // the image uncovered.
    juce::Image image (juce::Image::ARGB, size.x, size.y, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto colour = isOn ? onColour : offColour;

    if (isOn)
    {
        // A faint halo behind the lit glyph.
        const auto centre = image.getBounds().toFloat().getCentre();
        // The radius is 0.55 of the height: 22 pixels for a 40 x 40 image, 27.5 for 62 x 50. It
        // fades to the same orange at zero alpha, so the rim does not darken.
        juce::ColourGradient halo (onColour.withAlpha (0.22f), centre, onColour.withAlpha (0.0f), centre.translated (static_cast<float> (size.y) * 0.55f, 0.0f), true);
        g.setGradientFill (halo);
        g.fillRect (image.getBounds());
    }

    switch (glyph)
    {
        case TopBarGlyph::previous:
        case TopBarGlyph::next:
            g.setColour (colour);
            g.fillPath (triangle (glyph == TopBarGlyph::previous).createPathWithRoundedCorners (1.5f));
            break;
        case TopBarGlyph::save:
            paintSave (g, colour);
            break;
        case TopBarGlyph::remove:
            paintRemove (g, colour);
            break;
        case TopBarGlyph::randomise:
            paintDie (g, colour);
            break;
        case TopBarGlyph::bell:
            paintBell (g, colour);
            break;
        case TopBarGlyph::more:
            paintMore (g, colour);
            break;
        case TopBarGlyph::bypass:
            paintPower (g, colour);
            break;
    }

    return image;
}
} // namespace skin
