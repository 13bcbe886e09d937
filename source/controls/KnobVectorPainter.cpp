/*
 * Draws a knob as a stack of vector layers. drawKnob turns the area into one KnobGeometry, holding
 * the centre, the circles and the shared lengths already scaled to pixels, and hands it with the
 * style to one helper per part. The helpers depend on that geometry alone and not on each other,
 * but the order of the calls is the stacking order, so moving one changes what covers what. The
 * value text is a separate pass with its own fade and a font cache that belongs to the caller; it
 * has to follow drawKnob to lie on top.
 */
#include "KnobVectorPainter.h"

#include "TorvelLookAndFeel.h"

namespace torvel
{
namespace
{
// The quarter turn between the two angle conventions: the style counts from 3 o'clock, juce::Path
// arcs from 12 o'clock, both clockwise.
constexpr float halfPi = juce::MathConstants<float>::halfPi;

/** The geometry shared by every part of one knob drawing. */
struct KnobGeometry
{
    // Alpha factor of the whole drawing. It reaches the screen only through colour(), so a part
    // that sets a style colour directly would not fade on a disabled knob.
    float a = 1.0f;
    float diameter = 0.0f;
    float cx = 0.0f, cy = 0.0f;
    juce::Rectangle<float> body, arc, cap;
    float tickInner = 0.0f, tickOuter = 0.0f, tickThickness = 1.0f, pointerThickness = 2.0f;

    juce::Colour colour (juce::Colour c) const { return c.withMultipliedAlpha (a); }
    // With y pointing down, a growing angle moves clockwise, so the plain cosine and sine need no
    // sign change.
    juce::Point<float> polar (float radius, float angle) const { return { cx + radius * std::cos (angle), cy + radius * std::sin (angle) }; }
};

// A negative side becomes 0, which leaves an empty square on the centre; large insets in a style
// can therefore not turn a circle inside out.
juce::Rectangle<float> square (float centreX, float centreY, float side)
{
    side = juce::jmax (0.0f, side);
    return { centreX - side / 2.0f, centreY - side / 2.0f, side, side };
}

/** A disc filled with a linear gradient; nothing for an empty disc, whose gradient would have no
    length. */
void fillGradientDisc (juce::Graphics& g, juce::Rectangle<float> disc, juce::ColourGradient gradient)
{
    if (disc.isEmpty())
        return;
    g.setGradientFill (gradient);
    g.fillEllipse (disc);
}

/** An arc of the arc circle between two style angles (clockwise from 3 o'clock). */
void strokeArc (juce::Graphics& g, const KnobGeometry& k, const juce::PathStrokeType& stroke, float from, float to)
{
    // The stroke uses the colour already set on g. The last argument of addCentredArc starts a new
    // sub-path, so no line joins the arc to the centre.
    juce::Path path;
    const auto radius = k.arc.getWidth() / 2.0f;
    path.addCentredArc (k.cx, k.cy, radius, radius, 0.0f, from + halfPi, to + halfPi, true);
    g.strokePath (path, stroke);
}

void drawEndDots (juce::Graphics& g, const KnobVectorStyle& style, const KnobGeometry& k)
{
    // endDotSize is a radius, hence the factor 2: 0.028 at a diameter of 68 gives a dot 3.8 pixels
    // across.
    const auto side = 2.0f * style.endDotSize * k.diameter;
    for (const auto angle : { style.startAngle, style.endAngle })
    {
        const auto centre = k.polar (style.endDotDistance * k.diameter, angle);
        g.setColour (k.colour (style.endDotShadowColour));
        g.fillEllipse (square (centre.x, centre.y + 0.8f, side));
        g.setColour (k.colour (style.endDotColour));
        g.fillEllipse (square (centre.x, centre.y, side));
    }
}

void drawTicks (juce::Graphics& g, const KnobVectorStyle& style, const KnobGeometry& k, float proportion)
{
    const int n = style.tickCount;
    if (n <= 0)
        return;

    // The ticks span the fractions s0 to s1 of the sweep, the whole of it unless end dots need
    // room.
    float s0 = 0.0f, s1 = 1.0f;
    if (style.showEndDots && style.insetTicks)
    {
        // One tick spacing is left free at each end. With 25 ticks and no tickInset this is 1/26,
        // so the ticks run from about 0.038 to 0.962 of the sweep.
        const auto inset = 1.0f / static_cast<float> (n + 1) + juce::jmax (0.0f, style.tickInset);
        s0 = inset;
        s1 = 1.0f - inset;
    }

    for (int i = 0; i < n; ++i)
    {
        // A single tick sits in the middle of the range; the general formula would divide by n - 1
        // = 0.
        const auto f = n == 1 ? (s0 + s1) / 2.0f : s0 + (s1 - s0) * (static_cast<float> (i) / static_cast<float> (n - 1));
        const auto angle = style.startAngle + (style.endAngle - style.startAngle) * f;
        const juce::Line<float> line (k.polar (k.tickInner, angle), k.polar (k.tickOuter, angle));

        g.setColour (k.colour (style.tickShadowColour));
        g.drawLine (line.getStartX(), line.getStartY() + 0.7f, line.getEndX(), line.getEndY() + 0.7f, k.tickThickness);

        auto colour = style.tickColour;
        // f is a fraction of the full sweep, like proportion, so inset ticks still light up
        // exactly where the pointer passes them. Without an inset the first tick has f = 0 and is
        // lit even at the minimum.
        if (style.tickActiveMix > 0.0f && proportion >= f)
            colour = colour.interpolatedWith (style.accentColour, style.tickActiveMix);
        g.setColour (k.colour (colour));
        g.drawLine (line, k.tickThickness);
    }
}

void drawBody (juce::Graphics& g, const KnobVectorStyle& style, const KnobGeometry& k)
{
    const auto& body = k.body;
    const auto b = body.getWidth();
    const auto d = k.diameter;

    g.setColour (k.colour (style.bodyShadowColour));
    g.fillEllipse (body.translated (0.0f, 0.022f * d));

    // The light falls from the upper left: the gradient starts inside the disc near that side and
    // ends at the lower right corner of its bounding square.
    juce::ColourGradient gradient (k.colour (style.bodyLightColour), body.getX() + 0.24f * b, body.getY() + 0.14f * b, k.colour (style.bodyDarkColour), body.getX() + b, body.getY() + b, false);
    gradient.addColour (0.5, k.colour (style.bodyMidColour));
    fillGradientDisc (g, body, gradient);

    const auto rim = body.reduced (style.rimInset * d);
    g.setColour (k.colour (style.rimColour));
    g.drawEllipse (rim, style.rimThickness * d);
    g.setColour (k.colour (style.rimHighlightColour));
    // A thinner line, raised by 0.4 pixels, lights the upper edge of the rim just drawn.
    g.drawEllipse (rim.translated (0.0f, -0.4f), 0.38f * style.rimThickness * d);

    g.setColour (k.colour (style.bodyGlareColour));
    g.fillEllipse (body.getX() + 0.18f * b, body.getY() + 0.09f * b, juce::jmax (0.0f, 0.64f * b), 0.14f * b);

    g.setColour (k.colour (style.bodyOutlineColour));
    g.drawEllipse (body, 1.0f);
}

void drawArc (juce::Graphics& g, const KnobVectorStyle& style, const KnobGeometry& k, float proportion)
{
    const auto thickness = juce::jmax (style.arcThickness * k.diameter, 1.0f);
    // Without a track the ring is complete and ignores the value. Both rings have the same circle
    // and thickness, so an opaque accent covers the track, while at the half alpha of a disabled
    // knob the track shows through.
    if (! style.showTrack)
    {
        g.setColour (k.colour (style.trackColour));
        g.drawEllipse (k.arc, thickness);
        g.setColour (k.colour (style.accentColour));
        g.drawEllipse (k.arc, thickness);
        return;
    }

    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, style.roundArcEnds ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt);
    const auto start = style.startAngle;
    const auto sweep = style.endAngle - style.startAngle;
    const auto value = start + sweep * proportion;

    g.setColour (k.colour (style.trackColour));
    strokeArc (g, k, stroke, start, style.endAngle);

    g.setColour (k.colour (style.accentColour));
    if (! style.bipolar)
    {
        // At the minimum no value arc is drawn, so rounded ends cannot leave an accent spot there.
        if (proportion > 0.0f)
            strokeArc (g, k, stroke, start, value);
        return;
    }

    // The bipolar arc grows from the middle to either side. With the default angles the middle is
    // 4.71 radians, straight up, and a proportion of 0.75 draws from there to 5.89. From 0.499 to
    // 0.501 a short mark, 0.004 of the sweep long, stands for the centre, so that the arc does not
    // vanish.
    const auto middle = start + sweep / 2.0f;
    if (proportion > 0.501f)
        strokeArc (g, k, stroke, middle, value);
    else if (proportion < 0.499f)
        strokeArc (g, k, stroke, value, middle);
    else
        strokeArc (g, k, stroke, middle - 0.002f * std::abs (sweep), middle + 0.002f * std::abs (sweep));
}

void drawCap (juce::Graphics& g, const KnobVectorStyle& style, const KnobGeometry& k)
{
    const auto& cap = k.cap;
    const auto size = cap.getWidth();
    const auto d = k.diameter;

    g.setColour (k.colour (style.capShadowColour));
    g.fillEllipse (cap.translated (0.0f, 0.012f * d));

    g.setColour (k.colour (style.capRingColour));
    // The outline is stroked half inwards and half outwards. Enlarging the circle by one stroke
    // thickness puts the ring's inner edge exactly on the cap's edge.
    g.drawEllipse (square (k.cx, k.cy, size + 0.02f * d), 0.02f * d);

    juce::ColourGradient gradient (k.colour (style.capLightColour), k.cx - 0.18f * size, cap.getY() + 0.18f * size, k.colour (style.capDarkColour), k.cx + 0.38f * size, cap.getY() + size, false);
    gradient.addColour (0.55, k.colour (style.capMidColour));
    fillGradientDisc (g, cap, gradient);

    g.setColour (k.colour (style.capGlareColour));
    g.fillEllipse (cap.getX() + 0.18f * size, cap.getY() + 0.13f * size, juce::jmax (0.0f, 0.64f * size), 0.18f * size);

    g.setColour (k.colour (style.capOutlineColour));
    g.drawEllipse (cap, 1.0f);
}

void drawPointer (juce::Graphics& g, const KnobVectorStyle& style, const KnobGeometry& k, float proportion)
{
    const auto d = k.diameter;
    const auto q = k.pointerThickness;
    const auto angle = style.startAngle + (style.endAngle - style.startAngle) * proportion;
    // At a diameter of 68 the default pointer runs from radius 8.16 to 27.2. The ticks begin at
    // 30.06, and less the gap this allows 28.56, so the length stands.
    const auto inner = style.pointerStart * d;
    auto outer = (style.pointerStart + style.pointerLength) * d;
    if (style.showTicks)
        outer = juce::jmin (outer, k.tickInner - style.pointerTickGap * d);
    // This comes after the tick limit and wins over it: the pointer stays at least as long as it
    // is thick, even where the ticks leave no room.
    outer = juce::jmax (outer, inner + q);

    juce::Path line;
    line.startNewSubPath (k.polar (inner, angle));
    line.lineTo (k.polar (outer, angle));

    // One path is stroked three times in the colour set just before each call: a wider, shifted
    // shadow, the pointer, then a thin core along its middle.
    const auto stroke = [&line, &g] (float thickness, const juce::AffineTransform& transform) { g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), transform); };
    g.setColour (k.colour (style.pointerShadowColour));
    stroke (q + 1.0f, juce::AffineTransform::translation (0.8f, 1.0f));
    g.setColour (k.colour (style.pointerColour));
    stroke (q, {});
    g.setColour (k.colour (style.pointerCoreColour));
    stroke (0.32f * q, {});
}

void drawCentreDot (juce::Graphics& g, const KnobVectorStyle& style, const KnobGeometry& k)
{
    const auto r = style.centreDotSize * k.diameter;
    const auto dot = square (k.cx, k.cy, 2.0f * r);

    g.setColour (k.colour (style.centreDotShadowColour));
    g.fillEllipse (dot.translated (0.0f, 0.8f));
    g.setColour (k.colour (style.centreDotColour));
    g.fillEllipse (dot);

    // The shaded inner disc is 1.36 r across, 68 % of the dot, which leaves a ring of
    // centreDotColour visible around it.
    const auto inner = square (k.cx, k.cy, 2.0f * r - 0.64f * r);
    const auto side = inner.getWidth();
    fillGradientDisc (g, inner, juce::ColourGradient (k.colour (style.centreDotLightColour), inner.getX() + 0.3f * side, inner.getY() + 0.2f * side, k.colour (style.centreDotDarkColour), inner.getX() + side, inner.getY() + side, false));

    g.setColour (k.colour (style.centreDotOutlineColour));
    g.drawEllipse (dot, 1.0f);
}
} // namespace

// Sets the three accent fields together, because the painter reads them separately and does not
// derive one from another.
KnobVectorStyle KnobVectorStyle::withAccent (juce::Colour accent)
{
    KnobVectorStyle style;
    style.accentColour = accent;
    style.pointerColour = accent;
    style.centreDotColour = accent;
    return style;
}

void KnobVectorPainter::drawKnob (juce::Graphics& g, const KnobVectorStyle& style, bool enabled, juce::Rectangle<float> area, float proportion)
{
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;

    KnobGeometry k;
    k.a = enabled ? 1.0f : 0.5f;
    // One pixel is kept free on each side, so an area of 70 by 70 gives a diameter of 68. An area
    // no more than 2 pixels across gives 0, and the circles collapse to empty squares.
    const auto d = juce::jmax (0.0f, juce::jmin (w - 2.0f, h - 2.0f));
    k.diameter = d;
    k.cx = area.getX() + 1.0f + juce::jmax (0.0f, w - 2.0f) / 2.0f;
    k.cy = area.getY() + 1.0f + juce::jmax (0.0f, h - 2.0f) / 2.0f;

    const auto b = style.bodySize * d;
    // The arc and cap insets count from the body's edge, so both follow a change of bodySize. At a
    // diameter of 68 the body is 53.04 across, the arc circle 27.2 and the cap 19.72.
    k.body = square (k.cx, k.cy, b);
    k.arc = square (k.cx, k.cy, b - 2.0f * style.arcInset * d);
    k.cap = square (k.cx, k.cy, b - 2.0f * style.capInset * d);
    k.tickInner = (style.tickOuterRadius - style.tickLength) * d;
    k.tickOuter = style.tickOuterRadius * d;
    k.tickThickness = juce::jmax (style.tickThickness * d, 1.0f);
    k.pointerThickness = juce::jmax (style.pointerThickness * d, 2.0f);

    // Dots and ticks go first, so the body covers whatever reaches under it.
    if (style.showEndDots)
        drawEndDots (g, style, k);
    if (style.showTicks)
        drawTicks (g, style, k, proportion);
    drawBody (g, style, k);
    if (style.showArc)
        drawArc (g, style, k, proportion);
    // Cap, pointer and centre dot follow the arc in this order, so the dot hides the pointer's
    // inner end where they overlap.
    drawCap (g, style, k);
    drawPointer (g, style, k, proportion);
    if (style.showCentreDot)
        drawCentreDot (g, style, k);
}

juce::Rectangle<float> KnobVectorPainter::valueTextBox (const KnobVectorStyle& style, juce::Rectangle<float> area)
{
    // The inset is taken from both sides: 0.2 of an area 70 wide removes 14 on each side and
    // leaves 42.
    return area.reduced (style.textInset * area.getWidth(), style.textInset * area.getHeight());
}

void KnobVectorPainter::drawValueText (juce::Graphics& g, const KnobVectorStyle& style, bool enabled, juce::Rectangle<float> area, const juce::String& text, juce::Font& valueFont, float& valueFontHeight)
{
    if (text.isEmpty() || text == "na")
        return;

    const auto box = valueTextBox (style, area);
    if (box.getWidth() <= 6.0f || box.getHeight() <= 6.0f)
        return;

    const auto h = area.getHeight();
    const auto preferred = style.textHeight * h;
    // 14 is the largest font height and also the fallback for a zero or negative textHeight. An
    // area of 40 by 40 prefers 9.6 and keeps it; one of 70 by 70 prefers 16.8 and gets 14.
    auto height = preferred > 0.0f && preferred < 14.0f ? preferred : 14.0f;
    height = juce::jmin (height, box.getHeight(), 0.58f * box.getWidth());
    height = juce::jmax (height, 6.0f);

    // The font and its height must stay together as one pair per caller. The height is at least 6
    // here, so a recorded height of 0 forces the font to be built on the first drawing.
    if (std::abs (height - valueFontHeight) > 0.05f)
    {
        // The knob's text family ("TorvelKnob") in bold: the look-and-feel answers it with the
        // embedded bold typeface.
        valueFont = juce::Font (TorvelLookAndFeel::boldTypeface()).withHeight (height);
        valueFontHeight = height;
    }

    const auto alpha = enabled ? 1.0f : 0.55f;
    const auto shadowOffset = h > 40.0f ? 1.0f : 0.6f;

    g.setFont (valueFont);
    g.setColour (style.textShadowColour.withMultipliedAlpha (alpha));
    // Rounding to whole pixels comes after the offset, so an offset of 0.6 moves the shadow by one
    // pixel or not at all.
    g.drawText (text, box.translated (0.0f, shadowOffset).toNearestInt(), juce::Justification::centred, true);
    g.setColour (style.textColour.withMultipliedAlpha (alpha));
    g.drawText (text, box.toNearestInt(), juce::Justification::centred, true);
}
} // namespace torvel
