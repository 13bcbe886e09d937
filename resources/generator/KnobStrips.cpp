/*
 * Draws rotary knobs with JUCE vector graphics and stacks their frames in one tall image.
 * renderKnobStrip moves the clip and origin to each frame and calls paintKnobFrame, which turns
 * the frame's proportion into one angle and runs the painters from back to front, so their order
 * decides what covers what. Painters that take the angle draw the turning parts; the others draw
 * the same pixels in every frame. The style functions at the end supply only data, starting from
 * the KnobStyle defaults, or in one case from another style.
 */
#include "KnobStrips.h"

#include "SkinCanvas.h"

#include <cmath>

namespace skin
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Maps 0..1 linearly onto the sweep in radians, centred on 12 o'clock: with 300 degrees, 0 gives
// -150, 0.5 gives 0 and 1 gives +150 degrees. It does not clamp, so callers pass a proportion
// already in range.
float sweepAngle (float proportion) noexcept
{
    const auto halfSweep = juce::degreesToRadians (knobSweepDegrees * 0.5f);
    return -halfSweep + proportion * 2.0f * halfSweep;
}

/** Point at radius r and angle a, with angle 0 at 12 o'clock growing clockwise. */
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle) noexcept
{
    // Image y grows downwards, so the cosine is subtracted: angle 0 lands straight above the
    // centre and a quarter turn lands to its right.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

/** How much a surface facing the given direction catches the light from the upper left, 0..1. */
float lightOn (float angle) noexcept
{
    // The light comes from 10:30; angle is clockwise from 12 o'clock.
    return 0.5f + 0.5f * std::cos (angle + pi * 0.25f);
}

void paintScale (juce::Graphics& g, const KnobStyle& style)
{
    if (style.scale == KnobScale::none)
        return;

    constexpr int marks = 11; // 0 to 10
    for (int mark = 0; mark < marks; ++mark)
    {
        // Dividing by marks - 1 puts the first and last marks on the ends of the sweep, 30 degrees
        // apart; mark 5 gives 0.5 and so sits at 12 o'clock.
        const auto angle = sweepAngle (static_cast<float> (mark) / static_cast<float> (marks - 1));
        const bool isMajor = mark == 0 || mark == marks - 1 || mark == (marks - 1) / 2;

        if (style.scale == KnobScale::dots)
        {
            const auto dot = isMajor ? 3.4f : 2.4f;
            // Dots sit midway between the two scale radii: 40 and 46 put them at radius 43. The
            // dot size above is a radius, hence the doubling below.
            const auto where = polar (style.centre, (style.scaleInnerRadius + style.scaleOuterRadius) * 0.5f, angle);
            g.setColour (style.scaleColour);
            g.fillEllipse (juce::Rectangle<float> (dot * 2.0f, dot * 2.0f).withCentre (where));
            continue;
        }

        const auto inner = polar (style.centre, style.scaleInnerRadius, angle);
        const auto outer = polar (style.centre, isMajor ? style.scaleOuterRadius + 2.0f : style.scaleOuterRadius, angle);
        g.setColour (style.scaleColour);
        g.drawLine ({ inner, outer }, isMajor ? 3.0f : 2.2f);

        // Numbers stay upright because only their centre follows the angle. For the big knob the
        // centre radius is 76 + 11 = 87, so the "5" box spans y 4 to 22 and stays inside the
        // frame; a larger scale radius needs a larger frame. The fill reuses the scale colour set
        // for the tick.
        const auto numberCentre = polar (style.centre, style.scaleOuterRadius + 11.0f, angle);
        g.fillPath (textPath (juce::String (mark), openSans (true, 15.0f), juce::Rectangle<float> (26.0f, 18.0f).withCentre (numberCentre), juce::Justification::centred));
    }
}

void paintShadow (juce::Graphics& g, const KnobStyle& style)
{
    // Without a skirt the body is the widest part and casts the shadow. Size and offset scale with
    // this radius, and the offset points down and right, away from the light.
    const auto outerRadius = juce::jmax (style.skirtRadius, style.bodyRadius);
    juce::Path footprint;
    footprint.addEllipse (juce::Rectangle<float> (outerRadius * 2.0f, outerRadius * 2.0f).withCentre (style.centre));
    paintSoftShadow (g, footprint, outerRadius * 0.22f, { outerRadius * 0.06f, outerRadius * 0.14f }, 0.7f);
}

void paintSkirt (juce::Graphics& g, const KnobStyle& style, float angle)
{
    // A radius of 0 means no skirt, which also drops the index line; the body then sits directly
    // on the panel.
    if (style.skirtRadius <= 0.0f)
        return;

    const auto c = style.centre;
    const auto r = style.skirtRadius;
    const auto disc = juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c);

    // A shallow cone of satin aluminium: bright towards the light, grey away from it.
    juce::ColourGradient cone (style.skirtColour.brighter (0.35f), c.x - r * 0.7f, c.y - r * 0.7f, style.skirtColour.darker (0.55f), c.x + r * 0.75f, c.y + r * 0.75f, false);
    cone.addColour (0.5, style.skirtColour);
    g.setGradientFill (cone);
    g.fillEllipse (disc);

    // Fine concentric turning marks.
    for (float ring = style.bodyRadius + 2.0f; ring < r - 1.5f; ring += 2.0f)
    {
        // The rings start outside the body, which would hide them, and stop before the rim: the
        // big knob gets radii 49, 51 and so on up to 61.
        g.setColour (juce::Colours::black.withAlpha (0.05f));
        g.drawEllipse (juce::Rectangle<float> (ring * 2.0f, ring * 2.0f).withCentre (c), 0.7f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (disc.reduced (0.5f), 1.2f);

    // Engraved index line on the skirt, turning with the knob.
    const auto from = polar (c, style.bodyRadius + 1.0f, angle);
    const auto to = polar (c, r - 2.5f, angle);
    g.setColour (juce::Colour (0xff141414));
    // The width follows the skirt radius but never falls below 2.5 px: radius 64 gives about 4.2
    // px.
    g.drawLine ({ from, to }, juce::jmax (2.5f, r * 0.065f));
}

void paintBody (juce::Graphics& g, const KnobStyle& style, float angle)
{
    const auto c = style.centre;
    const auto r = style.bodyRadius;
    const auto disc = juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c);

    // The fill covers the whole disc, including the middle that paintCap later hides, so no gap
    // can show between flank and cap.
    g.setColour (style.bodyColour);
    g.fillEllipse (disc);

    // Knurled flank: each ridge catches the light according to where it faces, and turns with the knob.
    const auto ridgeStep = 2.0f * pi / static_cast<float> (style.ridgeCount);
    for (int ridge = 0; ridge < style.ridgeCount; ++ridge)
    {
        // Adding the knob angle turns the knurl. With 36 ridges the pattern repeats every 10
        // degrees while a frame advances about 2.3, less than half a ridge, so the knurl appears
        // to turn the right way.
        const auto a = angle + static_cast<float> (ridge) * ridgeStep;
        const auto lit = lightOn (a);
        const auto from = polar (c, style.capRadius + 0.5f, a);
        const auto to = polar (c, r - 0.8f, a);
        // The light is taken at the ridge's current angle, so the highlight stays at the upper
        // left while ridges pass through it. Squaring narrows it: opacity is 0.37 facing the
        // light, 0.13 at a right angle to it and 0.05 facing away.
        g.setColour (juce::Colours::white.withAlpha (0.05f + 0.32f * lit * lit));
        g.drawLine ({ from, to }, juce::jmax (1.2f, r * 0.05f));
        // The groove lies half a step further round, midway between two ridges, and has the same
        // darkness all the way round.
        const auto shadowFrom = polar (c, style.capRadius + 0.5f, a + ridgeStep * 0.5f);
        const auto shadowTo = polar (c, r - 0.8f, a + ridgeStep * 0.5f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawLine ({ shadowFrom, shadowTo }, juce::jmax (1.0f, r * 0.04f));
    }

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (disc.reduced (0.4f), 1.0f);
}

void paintCap (juce::Graphics& g, const KnobStyle& style)
{
    const auto c = style.centre;
    const auto r = style.capRadius;
    const auto disc = juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c);

    // Bevel where the flank meets the top face.
    juce::ColourGradient bevel (juce::Colours::white.withAlpha (0.45f), c.x - r, c.y - r, juce::Colours::black.withAlpha (0.6f), c.x + r, c.y + r, false);
    g.setGradientFill (bevel);
    // The bevel disc is 1.6 px larger than the cap and must come before the face, which covers its
    // middle and leaves a thin ring.
    g.fillEllipse (disc.expanded (1.6f));

    if (style.isCapMetal)
    {
        juce::ColourGradient face (style.capColour.brighter (0.3f), c.x - r * 0.6f, c.y - r * 0.6f, style.capColour.darker (0.4f), c.x + r * 0.8f, c.y + r * 0.8f, false);
        g.setGradientFill (face);
        g.fillEllipse (disc);

        // Spun finish: concentric rings, brightest across the light's diagonal.
        for (float ring = 1.5f; ring < r; ring += 1.5f)
        {
            // The sine swings the opacity between 0 and 0.1, so it cannot go negative. It depends
            // on the ring radius alone, which keeps the rings identical from frame to frame.
            const auto alpha = 0.05f + 0.05f * std::sin (ring * 1.7f);
            g.setColour (juce::Colours::white.withAlpha (alpha));
            g.drawEllipse (juce::Rectangle<float> (ring * 2.0f, ring * 2.0f).withCentre (c), 0.6f);
        }

        // A radial gradient's second point sets its radius: here the highlight starts at the upper
        // left and has faded out at the distance of the knob's centre.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.35f), c.x - r * 0.6f, c.y - r * 0.6f, juce::Colours::transparentWhite, c.x, c.y, true);
        g.setGradientFill (sheen);
        g.fillEllipse (disc);
    }
    else
    {
        // Glossy dome with a soft specular highlight towards the light.
        juce::ColourGradient face (style.capColour.brighter (0.25f), c.x - r * 0.35f, c.y - r * 0.45f, style.capColour.darker (0.5f), c.x + r * 0.9f, c.y + r * 0.9f, true);
        g.setGradientFill (face);
        g.fillEllipse (disc);

        // The second point is shifted sideways by 0.75 r only to set the radius of the highlight;
        // its direction has no effect in a radial gradient.
        juce::ColourGradient highlight (juce::Colours::white.withAlpha (0.28f), c.x - r * 0.35f, c.y - r * 0.5f, juce::Colours::transparentWhite, c.x - r * 0.35f + r * 0.75f, c.y - r * 0.5f, true);
        g.setGradientFill (highlight);
        g.fillEllipse (disc.reduced (r * 0.08f));
    }

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (disc, 0.8f);
}

void paintPointer (juce::Graphics& g, const KnobStyle& style, float angle)
{
    const auto c = style.centre;
    const auto width = juce::jmax (2.6f, style.capRadius * 0.14f);
    const auto from = polar (c, style.capRadius * 0.28f, angle);
    // The rounded end adds half a width beyond this point. For the big knob, 5.18 px wide, the tip
    // therefore reaches about 0.5 px past the cap radius, still within the bevel.
    const auto to = polar (c, style.capRadius - width * 0.4f, angle);

    juce::Path line;
    line.startNewSubPath (from);
    line.lineTo (to);

    juce::Path stroke;
    // Turning the line into an outline lets the same shape be both stroked and filled.
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroke, line);

    // Inlaid line: a dark rim around it keeps it readable on light caps.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The rim straddles the outline and the fill drawn afterwards hides its inner half, leaving
    // 0.6 px visible. In the reverse order the rim would eat into the pointer.
    g.strokePath (stroke, juce::PathStrokeType (1.2f));
    g.setColour (style.pointerColour);
    g.fillPath (stroke);
}
} // namespace

void paintKnobFrame (juce::Graphics& g, const KnobStyle& style, float proportion)
{
    // Clamping keeps the pointer within the sweep even if a caller passes a proportion outside
    // 0..1.
    const auto angle = sweepAngle (juce::jlimit (0.0f, 1.0f, proportion));
    paintScale (g, style);
    paintShadow (g, style);
    paintSkirt (g, style, angle);
    paintBody (g, style, angle);
    paintCap (g, style);
    paintPointer (g, style, angle);
}

juce::Image renderKnobStrip (const KnobStyle& style)
{
    auto strip = newImage (style.frameWidth, style.frameHeight * knobFrameCount);
    juce::Graphics g (strip);

    for (int frame = 0; frame < knobFrameCount; ++frame)
    {
        // Restores clip and origin after each frame; otherwise the offsets would add up from frame
        // to frame.
        juce::Graphics::ScopedSaveState state (g);
        // The clip is given in strip coordinates, so it must be set before the origin moves. It
        // stops shadows and numbers from spilling into the neighbouring frames.
        g.reduceClipRegion (0, frame * style.frameHeight, style.frameWidth, style.frameHeight);
        g.setOrigin (0, frame * style.frameHeight);
        // Dividing by the count minus one makes the last frame exactly 1; frame 64 of 0..128 gives
        // 0.5, with the pointer at 12 o'clock.
        paintKnobFrame (g, style, static_cast<float> (frame) / static_cast<float> (knobFrameCount - 1));
    }

    return strip;
}

KnobStyle bigKnobStyle()
{
    // The four main knobs: black knurled knob on a satin aluminium skirt, numbered 0..10.
    KnobStyle style;
    style.frameWidth = 214;
    style.frameHeight = 206;
    style.centre = { 107.0f, 100.0f };
    style.skirtRadius = 64.0f;
    style.bodyRadius = 47.0f;
    style.capRadius = 37.0f;
    style.ridgeCount = 36;
    style.scale = KnobScale::numbered;
    style.scaleColour = juce::Colour (0xff2d2c2b);
    style.scaleInnerRadius = 69.0f;
    style.scaleOuterRadius = 76.0f;
    return style;
}

KnobStyle smallKnobStyle()
{
    // The scale kind keeps its default, dots, which land at radius 50, clear of the skirt at 40.
    KnobStyle style;
    style.frameWidth = 130;
    style.frameHeight = 124;
    style.centre = { 65.0f, 60.0f };
    style.skirtRadius = 40.0f;
    style.bodyRadius = 30.0f;
    style.capRadius = 23.5f;
    style.ridgeCount = 28;
    style.scaleColour = juce::Colour (0xff7d7b78);
    style.scaleInnerRadius = 48.0f;
    style.scaleOuterRadius = 52.0f;
    return style;
}

KnobStyle bareKnobStyle()
{
    // Envelope and tuning knobs on dark plates: no skirt, spun aluminium cap.
    KnobStyle style;
    style.frameWidth = 100;
    style.frameHeight = 100;
    style.centre = { 50.0f, 49.0f };
    style.bodyRadius = 30.0f;
    style.capRadius = 23.0f;
    style.ridgeCount = 24;
    // Selects the spun-metal branch in paintCap; the light cap needs the dark pointer set below.
    style.isCapMetal = true;
    style.capColour = juce::Colour (0xffaeb1b5);
    style.pointerColour = juce::Colour (0xff18181a);
    style.scaleColour = juce::Colour (0xffb8b8b8);
    style.scaleInnerRadius = 39.0f;
    style.scaleOuterRadius = 44.0f;
    return style;
}

KnobStyle smallKnob3Style()
{
    // The skirt radius stays at its default of 0, so this knob has no skirt, and the cap keeps the
    // glossy dark finish.
    KnobStyle style;
    style.frameWidth = 102;
    style.frameHeight = 110;
    style.centre = { 51.0f, 52.0f };
    style.bodyRadius = 31.0f;
    style.capRadius = 24.0f;
    style.ridgeCount = 24;
    style.scaleColour = juce::Colour (0xffb8b8b8);
    style.scaleInnerRadius = 40.0f;
    style.scaleOuterRadius = 45.0f;
    return style;
}

KnobStyle echoKnobStyle()
{
    // Pedal knobs: ribbed black knobs, the scale printed in each pedal's label colour.
    KnobStyle style;
    style.frameWidth = 118;
    style.frameHeight = 118;
    style.centre = { 59.0f, 58.0f };
    style.bodyRadius = 34.0f;
    style.capRadius = 26.0f;
    style.ridgeCount = 30;
    style.scaleColour = juce::Colour (0xff9c9ea4);
    style.scaleInnerRadius = 43.0f;
    style.scaleOuterRadius = 49.0f;
    return style;
}

KnobStyle phaseKnobStyle()
{
    // Copies the echo style, so later changes to its radii, ridges or scale radii carry over here.
    // The frame is one pixel wider, and the centre moves to 59.5 to stay in its middle.
    auto style = echoKnobStyle();
    style.frameWidth = 119;
    style.centre = { 59.5f, 58.0f };
    style.isCapMetal = true;
    style.capColour = juce::Colour (0xffa9b3bf);
    style.pointerColour = juce::Colour (0xff141820);
    style.scaleColour = juce::Colour (0xff9da9b8);
    return style;
}

KnobStyle flangeKnobStyle()
{
    KnobStyle style;
    style.frameWidth = 92;
    style.frameHeight = 100;
    style.centre = { 46.0f, 48.0f };
    style.bodyRadius = 28.0f;
    style.capRadius = 21.0f;
    style.ridgeCount = 24;
    style.capColour = juce::Colour (0xff2b2a24);
    style.pointerColour = juce::Colour (0xfff0e6b8);
    style.scaleColour = juce::Colour (0xffc6c696);
    // Dots sit at radius 38 and the major ones reach 41.4, inside the 46 px half-width of the
    // frame.
    style.scaleInnerRadius = 35.0f;
    style.scaleOuterRadius = 41.0f;
    return style;
}
} // namespace skin
