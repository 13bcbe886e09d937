// The vector knob's drawing: painted into images at four times its size and probed where its
// geometry puts each part; the value text inside it; and a sheet of knobs for a person to look at
// (knob-vector-sheet.png in the folder that CANTIFLORA_SNAPSHOT_DIR names).
#include "controls/KnobVectorPainter.h"

#include "PixelProbe.h"
#include "controls/TorvelLookAndFeel.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using torvel::KnobVectorPainter;
using torvel::KnobVectorStyle;

/** Image pixels per knob pixel, so that one-pixel lines cover whole image pixels. */
constexpr float zoom = 4.0f;
// With the zoom of 4 the painted image is 280 pixels square.
constexpr float knobSize = 70.0f;
/** The centre of a 70-pixel knob: one pixel of margin, then half of D = 68. */
constexpr float centre = 35.0f;

// A plain opaque colour for the accent, to tell it from the track and the body.
const juce::Colour red (0xffd02020u);

/** Every colour of a style, to change them all at once. */
void forEachColour (KnobVectorStyle& style, const std::function<void (juce::Colour&)>& change)
{
    // The pointers let change work on the style itself. A colour that the style gains belongs in
    // this list too, or the test of the disabled knob compares it at full alpha with its half.
    for (auto* colour : { &style.tickColour, &style.tickShadowColour, &style.endDotColour, &style.endDotShadowColour, &style.bodyShadowColour, &style.bodyLightColour, &style.bodyMidColour, &style.bodyDarkColour, &style.rimColour, &style.rimHighlightColour, &style.bodyOutlineColour, &style.bodyGlareColour, &style.trackColour, &style.accentColour, &style.capLightColour, &style.capMidColour, &style.capDarkColour, &style.capShadowColour, &style.capRingColour, &style.capOutlineColour, &style.capGlareColour, &style.textColour, &style.textShadowColour, &style.pointerColour, &style.pointerShadowColour, &style.pointerCoreColour, &style.centreDotColour, &style.centreDotLightColour, &style.centreDotDarkColour, &style.centreDotShadowColour, &style.centreDotOutlineColour })
        change (*colour);
}

struct KnobPainterFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    KnobVectorStyle style;

    /** The 70-pixel knob at proportion, painted at zoom. */
    juce::Image paint (float proportion, bool enabled = true) const
    {
        // The image starts cleared, so a pixel the knob does not reach stays 0; the probes for
        // gaps expect that value.
        juce::Image image (juce::Image::ARGB, juce::roundToInt (knobSize * zoom), juce::roundToInt (knobSize * zoom), true);
        juce::Graphics g (image);
        // The painter works in knob pixels, and this transform alone enlarges the result.
        g.addTransform (juce::AffineTransform::scale (zoom));
        KnobVectorPainter::drawKnob (g, style, enabled, { 0.0f, 0.0f, knobSize, knobSize }, proportion);
        return image;
    }

    /** The style angle at a fraction of the sweep. */
    float angleAt (float fraction) const { return style.startAngle + (style.endAngle - style.startAngle) * fraction; }

    /** Whether the image pixel under the knob point at radius and angle from the centre, moved
        sideways (clockwise positive) by across knob pixels, has the colour expected. */
    static testing::AssertionResult colourAt (const juce::Image& image, float radius, float angle, juce::uint32 expected, float across = 0.0f, int tolerance = 3)
    {
        // The y axis points down, so angles grow clockwise from the right. The sideways step goes
        // along (-sin, cos), a quarter turn clockwise from the radius: at angle 0, an across of
        // 1.4 lies 1.4 pixels below the line to the right.
        const auto x = centre + radius * std::cos (angle) - across * std::sin (angle);
        const auto y = centre + radius * std::sin (angle) + across * std::cos (angle);
        // Rounding down finds the image pixel that contains the point: knob point 35 lies in pixel
        // 140. The radius and angle are added to the message so that a failure names its probe.
        return pixelprobe::pixelIs (image, static_cast<int> (std::floor (x * zoom)), static_cast<int> (std::floor (y * zoom)), expected, tolerance)
               << " (radius " << radius << ", angle " << angle << ")";
    }

    /** The pointer and its shadow left out, to look at what lies under it. */
    void hidePointer()
    {
        // The parts are still drawn in the same places, but in a transparent colour.
        style.pointerColour = style.pointerShadowColour = style.pointerCoreColour = juce::Colours::transparentBlack;
    }
};

TEST_F (KnobPainterFixture, TheSeventyPixelKnobPutsTicksEndDotsAndBodyWhereItsGeometrySays)
{
    const auto image = paint (0.0f);
    const auto tick = style.tickColour.getARGB();
    // Halfway between the tick's ends, at radius 31.688. The ends are 0.442 and 0.49 of D = 68.
    constexpr float tickMiddle = (30.056f + 33.32f) / 2.0f;

    // 25 ticks at 1/26 to 25/26 of the sweep, clear in between and next to the end dots.
    for (int i = 0; i < 25; ++i)
        EXPECT_TRUE (colourAt (image, tickMiddle, angleAt (static_cast<float> (i + 1) / 26.0f), tick)) << "tick " << i;
    // There are 26 gaps for 25 ticks: the first, at 0.5/26, lies between the start dot and the
    // first tick, and the last, at 25.5/26, before the end dot.
    for (int i = 0; i <= 25; ++i)
        EXPECT_TRUE (colourAt (image, tickMiddle, angleAt ((static_cast<float> (i) + 0.5f) / 26.0f), 0)) << "gap " << i;

    // The top tick runs from radius 30.056 to 33.32; its shadow shows 0.7 pixels below it.
    const auto top = angleAt (0.5f);
    // Just beyond the outer end at 33.32.
    EXPECT_TRUE (colourAt (image, 33.7f, top, 0));
    EXPECT_TRUE (colourAt (image, 33.0f, top, tick));
    EXPECT_TRUE (colourAt (image, 30.4f, top, tick));
    // The shadow's inner end is at 30.056 - 0.7 = 29.356, so 29.7 shows shadow without tick, and
    // 29.0 below lies past both.
    EXPECT_TRUE (colourAt (image, 29.7f, top, style.tickShadowColour.getARGB()));
    EXPECT_TRUE (colourAt (image, 29.0f, top, 0));

    // The end dots sit on the two limits of the sweep, their centres at radius 31.96.
    for (const auto angle : { style.startAngle, style.endAngle })
        EXPECT_TRUE (colourAt (image, 0.47f * 68.0f, angle, style.endDotColour.getARGB()));

    // The body's edge at radius 53.04 / 2 = 26.52, its outline half a pixel either side.
    for (const auto angle : { 0.0f, juce::MathConstants<float>::pi, top })
    {
        // The outline ends at 26.52 + 0.5 = 27.02, so 27.4 is clear of it.
        EXPECT_TRUE (colourAt (image, 27.4f, angle, 0)) << "outside";
        // The body is shaded, so there is no single colour to expect here; it is enough that the
        // pixel is opaque. Radius 25.6 lies within the outline's inner edge at 26.02.
        const auto inside = image.getPixelAt (static_cast<int> ((centre + 25.6f * std::cos (angle)) * zoom), static_cast<int> ((centre + 25.6f * std::sin (angle)) * zoom));
        EXPECT_EQ (inside.getAlpha(), 255) << "inside at angle " << angle;
    }

    // The centre dot's ring of accent between its shaded inner disc and its outline.
    for (const auto angle : { 0.0f, juce::MathConstants<float>::pi })
        EXPECT_TRUE (colourAt (image, 3.9f, angle, style.centreDotColour.getARGB()));
}

TEST_F (KnobPainterFixture, ThePointerFollowsTheProportion)
{
    // Both limits of the sweep, the middle and a value on either side of it.
    for (const auto proportion : { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f })
    {
        const auto image = paint (proportion);
        const auto angle = angleAt (proportion);
        EXPECT_TRUE (colourAt (image, 18.0f, angle, style.pointerCoreColour.getARGB())) << proportion;
        // The core is a narrow line along the middle of the pointer; 1.4 pixels to either side of
        // it the pointer's own colour shows.
        for (const auto side : { -1.4f, 1.4f })
            EXPECT_TRUE (colourAt (image, 18.0f, angle, style.pointerColour.getARGB(), side)) << proportion;
        // The pointer reaches out from the centre on one side, so the opposite point must not
        // match. The wide tolerance of 20 makes this check stricter, since a colour merely near
        // the core's would fail it too.
        EXPECT_FALSE (colourAt (image, 18.0f, angle + juce::MathConstants<float>::pi, style.pointerCoreColour.getARGB(), 0.0f, 20)) << proportion;
    }
}

TEST_F (KnobPainterFixture, TheValueArcRunsOverTheTrackFromTheStartOrTheMiddle)
{
    // Each case lists fractions of the sweep where the accent must show and where the track must.
    // A bipolar arc runs between the middle and the value: at 0.75 it covers 0.55 and 0.7 but not
    // 0.4 or 0.85. At 0.5 exactly, a short piece of accent remains at the middle, gone again by
    // 0.46 and 0.54. The other kind runs from the start, and at 0 has no accent at all.
    struct Case
    {
        bool bipolar;
        float proportion;
        std::vector<float> accentAt, trackAt;
    } const cases[] = {
        { true, 0.5f, { 0.5f }, { 0.1f, 0.46f, 0.54f, 0.9f } },
        { true, 0.75f, { 0.55f, 0.7f }, { 0.4f, 0.85f } },
        { true, 0.2f, { 0.3f, 0.45f }, { 0.1f, 0.6f } },
        { false, 0.5f, { 0.02f, 0.3f, 0.45f }, { 0.6f, 0.9f } },
        { false, 0.0f, {}, { 0.01f, 0.5f, 0.99f } },
        { false, 1.0f, { 0.01f, 0.5f, 0.99f }, {} },
    };
    style.showTrack = true;
    style.accentColour = red;
    // The first case probes the accent at the value's own angle, where the pointer stands.
    hidePointer();
    // The body's diameter of 53.04 less 0.19 of D on each side leaves 27.2, which gives a radius
    // of 13.6.
    constexpr float arcRadius = (53.04f - 2.0f * 0.19f * 68.0f) / 2.0f;

    for (const auto& c : cases)
    {
        // The style is shared by the cases, so each one sets the kind of arc anew.
        style.bipolar = c.bipolar;
        const auto image = paint (c.proportion);
        for (const auto f : c.accentAt)
            EXPECT_TRUE (colourAt (image, arcRadius, angleAt (f), red.getARGB())) << "bipolar " << c.bipolar << ", p " << c.proportion << ", at " << f;
        for (const auto f : c.trackAt)
            EXPECT_TRUE (colourAt (image, arcRadius, angleAt (f), style.trackColour.getARGB())) << "bipolar " << c.bipolar << ", p " << c.proportion << ", at " << f;
    }
}

// The probes go round the whole circle in 16 steps of 22.5 degrees, not just along the sweep,
// because without the track the ring is closed and does not depend on the value.
TEST_F (KnobPainterFixture, WithoutTheTrackTheAccentRingIsFullWhateverTheValue)
{
    style.accentColour = red;
    hidePointer();
    constexpr float arcRadius = (53.04f - 2.0f * 0.19f * 68.0f) / 2.0f;
    for (const auto proportion : { 0.0f, 0.3f, 1.0f })
    {
        const auto image = paint (proportion);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE (colourAt (image, arcRadius, juce::MathConstants<float>::twoPi * static_cast<float> (i) / 16.0f, red.getARGB())) << proportion << ", " << i;
    }
}

TEST_F (KnobPainterFixture, ADisabledKnobDrawsEveryColourAtHalfItsAlpha)
{
    // With the track shown, its colour and the value arc take part in the comparison as well.
    style.showTrack = true;
    // Must be painted before the style's colours are halved below, or the alpha would be halved
    // twice.
    const auto disabled = paint (0.6f, false);

    // The halving is done colour by colour because the parts overlap: a half-transparent part lets
    // the one below show through, which fading the finished knob as a whole would not do.
    forEachColour (style, [] (juce::Colour& colour) { colour = colour.withMultipliedAlpha (0.5f); });
    // Painted as enabled, so that the style's own halving is the only one.
    const auto halved = paint (0.6f, true);

    // Differences are counted and checked once, so that a mistake gives one failure instead of up
    // to 78,400.
    int different = 0;
    for (int y = 0; y < disabled.getHeight(); ++y)
        for (int x = 0; x < disabled.getWidth(); ++x)
            different += disabled.getPixelAt (x, y) == halved.getPixelAt (x, y) ? 0 : 1;
    EXPECT_EQ (different, 0);
}

TEST_F (KnobPainterFixture, TicksUpToTheValueMoveTowardsTheAccentAlsoWhenDisabled)
{
    style.tickActiveMix = 0.5f;
    // The colour halfway between the tick's and the accent's.
    const auto active = style.tickColour.interpolatedWith (style.accentColour, 0.5f);
    // The probed tick is the 13th of 25, at 13/26 = 0.5 of the sweep. A value of exactly 0.5
    // already reaches it and 0.45 does not. When the knob is disabled, the mix comes first and
    // then the half alpha.
    struct Case
    {
        float proportion;
        bool enabled;
        juce::Colour top;
    } const cases[] = {
        { 0.6f, true, active },
        { 0.5f, true, active },
        { 0.45f, true, style.tickColour },
        { 0.6f, false, active.withAlpha (0.5f) },
        { 0.45f, false, style.tickColour.withAlpha (0.5f) },
    };
    // The upper end of the top tick, clear of its shadow.
    for (const auto& c : cases)
        EXPECT_TRUE (colourAt (paint (c.proportion, c.enabled), 33.0f, angleAt (0.5f), c.top.getARGB())) << c.proportion << ", enabled " << c.enabled;
}

TEST_F (KnobPainterFixture, AnEmptyAreaDrawsNothing)
{
    // One area has no width and the other a negative height; either one is enough for nothing to
    // be drawn.
    for (const auto area : { juce::Rectangle<float> (5.0f, 5.0f, 0.0f, 40.0f), juce::Rectangle<float> (5.0f, 5.0f, 40.0f, -1.0f) })
    {
        juce::Image image (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (image);
        KnobVectorPainter::drawKnob (g, style, true, area, 0.5f);
        EXPECT_TRUE (pixelprobe::isBlank (image)) << area.toString();
    }
}

// Adds the font and the height that the painter keeps between calls through its caller; the tests
// read from them whether it made a new font.
struct ValueTextFixture : KnobPainterFixture
{
    // Lower than the smallest height the painter chooses, 6, so that a font still at 3 is known to
    // be untouched.
    juce::Font valueFont { 3.0f };
    // A negative height matches no font, so the first text drawn makes one.
    float valueFontHeight = -1.0f;

    juce::Image paintText (const juce::String& text, juce::Rectangle<float> area, bool enabled = true)
    {
        // Text is painted without zoom: one knob pixel is one image pixel, and the largest area
        // used, 200 wide, fits.
        juce::Image image (juce::Image::ARGB, 240, 240, true);
        juce::Graphics g (image);
        KnobVectorPainter::drawValueText (g, style, enabled, area, text, valueFont, valueFontHeight);
        return image;
    }
};

TEST_F (ValueTextFixture, NoTextIsDrawnForAnEmptyTextNaOrABoxOfSixPixelsOrLess)
{
    // The text box is 0.6 of the area, so a size of 10 gives 6 pixels and no text, and 11 gives
    // 6.6 and text. The text must be exactly "na" to be left out: "nan" is drawn.
    struct Case
    {
        const char* text;
        float size;
        bool drawn;
    } const cases[] = { { "", 70.0f, false }, { "na", 70.0f, false }, { "12.5", 10.0f, false }, { "12.5", 11.0f, true }, { "12.5", 70.0f, true }, { "nan", 70.0f, true } };
    for (const auto& c : cases)
    {
        // Put back for each case, so that a positive height afterwards shows that this very text
        // made a font.
        valueFontHeight = -1.0f;
        const auto image = paintText (c.text, { 0.0f, 0.0f, c.size, c.size });
        EXPECT_EQ (! pixelprobe::isBlank (image), c.drawn) << '"' << c.text << "\" in " << c.size;
        EXPECT_EQ (valueFontHeight > 0.0f, c.drawn) << '"' << c.text << "\" in " << c.size;
    }
}

TEST_F (ValueTextFixture, TheFontHeightFollowsTheAreaWithinTheBoxAndIsTheBoldKnobFont)
{
    // The height is textHeight times the area's height, held between 6 and 14 and to what the box
    // allows. For 20 by 20, 4.8 is raised to 6. For 20 by 100, 24 is far too much and the 12-pixel
    // box width brings it to 6.96. For 200 by 12, the box is 7.2 high. A textHeight of 0 gives 14
    // here, not the lower limit.
    struct Case
    {
        float width, height, textHeight, fontHeight;
    } const cases[] = {
        { 70.0f, 70.0f, 0.24f, 14.0f },  // 16.8 is above 14
        { 40.0f, 40.0f, 0.24f, 9.6f },   // the share of the height
        { 20.0f, 20.0f, 0.24f, 6.0f },   // never below 6
        { 20.0f, 100.0f, 0.24f, 6.96f }, // 0.58 of the 12-pixel box width
        { 200.0f, 30.0f, 0.24f, 7.2f },
        { 200.0f, 12.0f, 0.9f, 7.2f }, // 10.8 is taller than the box
        { 70.0f, 70.0f, 0.0f, 14.0f },
    };
    for (const auto& c : cases)
    {
        style.textHeight = c.textHeight;
        // Without this, a case whose height is close to the one before would keep the earlier
        // font.
        valueFontHeight = -1.0f;
        paintText ("42", { 0.0f, 0.0f, c.width, c.height });
        EXPECT_NEAR (valueFontHeight, c.fontHeight, 1.0e-4f) << c.width << " x " << c.height;
        EXPECT_NEAR (valueFont.getHeight(), c.fontHeight, 1.0e-4f) << c.width << " x " << c.height;
        // The same typeface object as the look and feel's, not merely one that looks alike.
        EXPECT_EQ (valueFont.getTypefacePtr(), torvel::TorvelLookAndFeel::boldTypeface());
    }
}

TEST_F (ValueTextFixture, TheFontIsRebuiltOnlyWhenItsHeightIsOffByMoreThanATwentiethOfAPixel)
{
    // This area calls for 14. The remembered height is 0.04 off, within the twentieth, so neither
    // the height nor the font of 3 is touched.
    valueFontHeight = 14.04f;
    paintText ("42", { 0.0f, 0.0f, 70.0f, 70.0f });
    EXPECT_FLOAT_EQ (valueFont.getHeight(), 3.0f);
    EXPECT_FLOAT_EQ (valueFontHeight, 14.04f);

    // At 0.06 off the font is made anew, and the remembered height becomes exactly 14.
    valueFontHeight = 14.06f;
    paintText ("42", { 0.0f, 0.0f, 70.0f, 70.0f });
    EXPECT_FLOAT_EQ (valueFont.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (valueFontHeight, 14.0f);
}

TEST_F (ValueTextFixture, ADisabledKnobsTextIsDrawnAtFiftyFivePercent)
{
    // Without the shadow, the alpha measured below is that of the text alone.
    style.textShadowColour = juce::Colours::transparentBlack;
    style.textColour = juce::Colour (0xff40e0a0u);
    const juce::Rectangle<float> area (0.0f, 0.0f, 70.0f, 70.0f);
    const auto enabled = paintText ("888", area);
    const auto disabled = paintText ("888", area, false);
    EXPECT_EQ (pixelprobe::maxAlpha (enabled, enabled.getBounds()), 255);
    // 0.55 of 255 is 140.25.
    EXPECT_NEAR (pixelprobe::maxAlpha (disabled, disabled.getBounds()), 140, 2);
    EXPECT_TRUE (pixelprobe::inkIsAll (enabled, 0x40e0a0u));
}

TEST_F (ValueTextFixture, TheShadowLiesOnePixelBelowTheTextInALargeKnob)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 60.0f, 60.0f);
    // The text is drawn without its shadow and then the shadow without its text, so that the two
    // outlines can be compared.
    style.textShadowColour = juce::Colours::transparentBlack;
    const auto text = pixelprobe::inkBounds (paintText ("42", area), { 0, 0, 240, 240 });
    style.textShadowColour = juce::Colours::black;
    style.textColour = juce::Colours::transparentBlack;
    const auto shadow = pixelprobe::inkBounds (paintText ("42", area), { 0, 0, 240, 240 });
    // Empty bounds would say nothing about the offset.
    ASSERT_FALSE (text.isEmpty());
    EXPECT_EQ (shadow, text.translated (0, 1));
}

TEST_F (ValueTextFixture, SheetOfKnobs)
{
    // A 70-pixel knob with 10 pixels of room on each side.
    constexpr int cell = 90;
    struct Column
    {
        const char* name;
        // Works on a style fresh from its defaults. The accent column replaces the whole style
        // first, so its other settings have to come after that.
        std::function<void (KnobVectorStyle&)> change;
    } const columns[] = {
        { "default", [] (KnobVectorStyle&) {} },
        { "track", [] (KnobVectorStyle& s) { s.showTrack = true; } },
        { "bipolar", [] (KnobVectorStyle& s) { s.showTrack = s.bipolar = true; } },
        { "accent + text", [] (KnobVectorStyle& s) { s = KnobVectorStyle::withAccent (juce::Colour (0xffd08a2cu)), s.showTrack = true, s.tickActiveMix = 0.8f, s.showValueText = true; } },
        { "flat, few ticks", [] (KnobVectorStyle& s) { s.showTrack = true, s.roundArcEnds = false, s.tickCount = 7, s.showEndDots = false, s.showCentreDot = false; } },
    };
    // Used twice in each column: rows 0 to 4 show the enabled knob and rows 5 to 9 the disabled
    // one.
    const float proportions[] = { 0.0f, 0.3f, 0.5f, 0.85f, 1.0f };

    // 900 by 1800 image pixels: five columns and ten rows of cells, at twice their size.
    juce::Image sheet (juce::Image::ARGB, cell * 5 * 2, cell * 10 * 2, true);
    juce::Graphics g (sheet);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    g.fillAll (juce::Colour (0xff2b2a28u));
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 10; ++row)
        {
            // Made anew for each cell, so that no column's settings carry over to the next.
            KnobVectorStyle s;
            columns[column].change (s);
            const bool enabled = row < 5;
            const auto proportion = proportions[row % 5];
            // The last column has a 36-pixel knob in every other row, to show how the parts hold
            // up when small.
            const auto size = column == 4 && row % 2 == 1 ? 36.0f : knobSize;
            const juce::Rectangle<float> area (static_cast<float> (column * cell + 10), static_cast<float> (row * cell + 10), size, size);
            KnobVectorPainter::drawKnob (g, s, enabled, area, proportion);
            // drawKnob leaves the value out, so it is drawn here, on top. The proportion is shown
            // on a scale of 10: 0.85 reads 8.5.
            if (s.showValueText)
                KnobVectorPainter::drawValueText (g, s, enabled, area, juce::String (proportion * 10.0f, 1), valueFont, valueFontHeight);
        }

    // Without the variable nothing is written, and the test merely paints the sheet in memory.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("CANTIFLORA_SNAPSHOT_DIR", {});
    if (folder.isNotEmpty())
    {
        juce::FileOutputStream stream (juce::File (folder).getChildFile ("knob-vector-sheet.png"));
        // JUCE opens an existing file at its end. The stream goes back to the start before
        // truncate, which cuts at the current position; otherwise the new picture would follow an
        // old one in the same file.
        stream.setPosition (0);
        stream.truncate();
        juce::PNGImageFormat().writeImageToStream (sheet, stream);
    }
    EXPECT_FALSE (pixelprobe::isBlank (sheet));
}
} // namespace
