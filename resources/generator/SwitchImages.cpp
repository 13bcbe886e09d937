/*
 * Renders the on and off states of switches, buttons and lamps, plus a screw and a padlock, as
 * transparent images of fixed pixel size. Both rockers go through renderTab(); the other functions
 * paint their own image with the local glow and chrome ring and the helpers of SkinCanvas.
 * Painting runs from back to front, so the place of a glow in the sequence decides whether it lies
 * under or over a part. Outside renderTab() the layouts are mostly absolute pixel numbers, so
 * changing an image size means moving the parts too. No state is kept between calls.
 */
#include "SwitchImages.h"

#include "SkinCanvas.h"

namespace skin
{
namespace
{
const juce::Colour ivory { 0xfff3ead6 };
const juce::Colour bezelBlack { 0xff141312 };
const juce::Colour amberLit { 0xffffa726 };

/** A lamp's glow: a radial fade of the colour around the centre. */
void paintGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float opacity)
{
    // Both stops carry the same colour and differ in alpha alone. In a radial gradient the second
    // point sets the radius, so the fade reaches zero exactly at the rim of the ellipse filled
    // below and leaves no visible edge.
    juce::ColourGradient glow (colour.withAlpha (opacity), centre, colour.withAlpha (0.0f), centre.translated (radius, 0.0f), true);
    g.setGradientFill (glow);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}

/** Chrome ring of a bezel, lit from the upper left. */
void paintChromeRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, float thickness)
{
    juce::ColourGradient chrome (juce::Colour (0xfff4f6f8), area.getX(), area.getY(), juce::Colour (0xff4b4f55), area.getRight(), area.getBottom(), false);
    // Two close stops around the middle make a quick change of tone halfway along the diagonal,
    // which reads as a reflection on metal rather than an even fade.
    chrome.addColour (0.45, juce::Colour (0xffa7adb4));
    chrome.addColour (0.55, juce::Colour (0xff80868d));
    g.setGradientFill (chrome);
    juce::Path ring;
    ring.addRoundedRectangle (area, cornerSize);
    // Even-odd filling turns the inner rectangle into a hole. A thickness of half the size shrinks
    // that hole to nothing and gives a solid chrome shape, which the slide lever (34 wide, 17
    // thick) and the toggle's nut (24 and 12) rely on.
    ring.setUsingNonZeroWinding (false);
    // The inner corner shrinks with the inset so that the ring keeps an even width. The clamp
    // matters for the slide lever, where 8 - 17 would give a negative radius.
    ring.addRoundedRectangle (area.reduced (thickness), juce::jmax (0.0f, cornerSize - thickness));
    g.fillPath (ring);
}

/** A rocker tab in its bezel. The off tab rests on its upper half, so its face tilts towards the
    light and its lower end stands out; the on tab is the mirror case. */
juce::Image renderTab (int width, int height, juce::Colour face, bool isOn, bool isLit)
{
    auto image = newImage (width, height);
    juce::Graphics g (image);
    const auto bounds = image.getBounds().toFloat();

    // Bezel: a black moulding with a faint top highlight.
    g.setColour (bezelBlack);
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawHorizontalLine (1, 4.0f, bounds.getRight() - 4.0f);

    // The lip and everything on it scale with the tab. A 128 x 300 image gives a tab of 114 x 284
    // and a lip of about 25.6 pixels; 98 x 140 gives 84 x 124 and about 11.2.
    const auto tab = bounds.reduced (7.0f, 8.0f);
    const auto lipHeight = tab.getHeight() * 0.09f;

    // Face of the tab.
    const auto faceTop = isOn ? face.darker (0.02f) : face.brighter (0.08f);
    const auto faceBottom = isOn ? face.darker (0.2f) : face.darker (0.06f);
    juce::ColourGradient faceShade (faceTop, tab.getX(), tab.getY(), faceBottom, tab.getX(), tab.getBottom(), false);
    g.setGradientFill (faceShade);
    g.fillRoundedRectangle (tab, 4.0f);

    // Side light: the left edge catches the light, the right edge falls away.
    juce::ColourGradient sides (juce::Colours::white.withAlpha (0.22f), tab.getX(), 0.0f, juce::Colours::black.withAlpha (0.16f), tab.getRight(), 0.0f, false);
    // Alpha is zero at both inner stops, so the middle 70 percent of the width keeps the face
    // shading untouched and just the outer 15 percent on either side is tinted.
    sides.addColour (0.15, juce::Colours::transparentWhite);
    sides.addColour (0.85, juce::Colours::transparentBlack);
    g.setGradientFill (sides);
    g.fillRoundedRectangle (tab, 4.0f);

    // The raised end shows its end face; the sunk end lies in the bezel's shadow.
    const auto raisedLip = isOn ? tab.withHeight (lipHeight) : tab.withTrimmedTop (tab.getHeight() - lipHeight);
    const auto sunkEnd = isOn ? tab.withTrimmedTop (tab.getHeight() - lipHeight * 1.6f) : tab.withHeight (lipHeight * 1.6f);

    // A lip at the top faces the light and starts brighter than the face; one at the bottom faces
    // down and gets darker towards its lower edge.
    juce::ColourGradient lip (isOn ? face.brighter (0.25f) : face.darker (0.25f), 0.0f, raisedLip.getY(), isOn ? face.darker (0.05f) : face.darker (0.55f), 0.0f, raisedLip.getBottom(), false);
    g.setGradientFill (lip);
    g.fillRoundedRectangle (raisedLip, 4.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // This line marks the fold between lip and face, so it sits on the lip's inner edge: the
    // bottom when on, the top when off. For the 300 pixel rocker that is row 34 or row 266.
    g.drawHorizontalLine (juce::roundToInt (isOn ? raisedLip.getBottom() : raisedLip.getY()), tab.getX() + 2.0f, tab.getRight() - 2.0f);

    // The shadow is strongest at the outer end, next to the bezel, and fades towards the middle of
    // the tab. The two alphas therefore trade places with the state.
    juce::ColourGradient sunk (juce::Colours::black.withAlpha (isOn ? 0.0f : 0.5f), 0.0f, sunkEnd.getY(), juce::Colours::black.withAlpha (isOn ? 0.5f : 0.0f), 0.0f, sunkEnd.getBottom(), false);
    g.setGradientFill (sunk);
    g.fillRoundedRectangle (sunkEnd, 4.0f);

    // A lit tell-tale on the raised end of an on tab.
    if (isLit && isOn)
    {
        const auto window = juce::Rectangle<float> (tab.getWidth() * 0.44f, lipHeight * 0.38f).withCentre ({ tab.getCentreX(), raisedLip.getCentreY() + lipHeight * 0.05f });
        // The glow goes down first, so the solid window stays crisp on top of it. The highlight
        // then covers the middle 40 percent of the window in each direction.
        paintGlow (g, window.getCentre(), tab.getWidth() * 0.35f, amberLit, 0.35f);
        g.setColour (amberLit);
        g.fillRoundedRectangle (window, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.fillRoundedRectangle (window.reduced (window.getWidth() * 0.3f, window.getHeight() * 0.3f), 1.0f);
    }

    // The outline comes last to cover the edges where the separately filled gradients meet the
    // bezel.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (tab, 4.0f, 1.2f);
    return image;
}
} // namespace

// The tell-tale is enabled for both states, but renderTab() paints it for the on state alone.
juce::Image renderRocker (bool isOn)
{
    return renderTab (128, 300, ivory, isOn, true);
}

// The moulding itself changes colour between the states and the tell-tale is switched off. The
// lamp is added afterwards on the finished tab, so it tints the face shading too. Its centre is 8
// pixels above the middle of the 140 pixel image, towards the raised end, and its radius of 40
// keeps it within the tab's width.
juce::Image renderRedRocker (bool isOn)
{
    auto image = renderTab (98, 140, isOn ? juce::Colour (0xffe0352a) : juce::Colour (0xff9c2620), isOn, false);
    if (isOn)
    {
        // The switch lamp shines through the red moulding.
        juce::Graphics g (image);
        paintGlow (g, { 49.0f, 62.0f }, 40.0f, juce::Colour (0xffff6a4d), 0.45f);
    }
    return image;
}

juce::Image renderSlideSwitch (bool isOn)
{
    auto image = newImage (78, 44);
    juce::Graphics g (image);

    // The corner size is half the slot's height, which gives it semicircular ends.
    const auto slot = juce::Rectangle<float> (3.0f, 11.0f, 72.0f, 22.0f);
    paintRecess (g, slot, 11.0f, juce::Colour (0xff101011));
    if (isOn)
    {
        g.setColour (amberLit.withAlpha (0.85f));
        // The lit bar spans x 8 to 40, while the on lever covers 39 to 73. It thus fills the
        // stretch the lever has left and ends just under the lever, without a gap.
        g.fillRoundedRectangle (slot.reduced (5.0f, 7.0f).withTrimmedRight (30.0f), 4.0f);
    }

    // The two positions lie 17 pixels either side of the image's middle at x 39. The lever is 34
    // wide, so off covers 5 to 39 and on covers 39 to 73. It must be painted after the slot and
    // the bar, which it hides in part.
    const auto leverCentre = juce::Point<float> (isOn ? 56.0f : 22.0f, 22.0f);
    const auto lever = juce::Rectangle<float> (34.0f, 34.0f).withCentre (leverCentre);
    juce::Path leverPath;
    leverPath.addRoundedRectangle (lever, 8.0f);
    paintSoftShadow (g, leverPath, 4.0f, { 1.0f, 2.0f }, 0.6f);
    paintChromeRing (g, lever, 8.0f, 17.0f);

    // Grip ridges across the lever.
    for (int ridge = -2; ridge <= 2; ++ridge)
    {
        const auto x = leverCentre.x + static_cast<float> (ridge) * 4.5f;
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.drawLine (x, lever.getY() + 7.0f, x, lever.getBottom() - 7.0f, 1.2f);
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        g.drawLine (x + 1.2f, lever.getY() + 7.0f, x + 1.2f, lever.getBottom() - 7.0f, 0.8f);
    }

    return image;
}

juce::Image renderPushButton (bool isOn)
{
    auto image = newImage (68, 66);
    juce::Graphics g (image);
    const juce::Point<float> centre { 34.0f, 33.0f };

    juce::Path outline;
    outline.addEllipse (juce::Rectangle<float> (60.0f, 60.0f).withCentre (centre));
    // The shadow has to come before the ring, which then covers all but the soft rim around the
    // button.
    paintSoftShadow (g, outline, 4.0f, { 1.0f, 2.0f }, 0.6f);
    paintChromeRing (g, juce::Rectangle<float> (60.0f, 60.0f).withCentre (centre), 30.0f, 6.0f);

    // The well fills the ring's opening exactly: 60 less 6 on both sides is 48. Its colour remains
    // visible as a thin band around the smaller cap, so the amber fill looks like light escaping
    // from below.
    const auto well = juce::Rectangle<float> (48.0f, 48.0f).withCentre (centre);
    g.setColour (isOn ? amberLit : juce::Colour (0xff0d0d0e));
    g.fillEllipse (well);

    // The cap sinks a little and darkens when pressed.
    const auto cap = juce::Rectangle<float> (isOn ? 40.0f : 42.0f, isOn ? 40.0f : 42.0f).withCentre (centre.translated (0.0f, isOn ? 1.0f : 0.0f));
    const auto capColour = juce::Colour (isOn ? 0xff2c2d30 : 0xff3a3c40);
    // A radial gradient whose bright centre is off towards the upper left and which reaches full
    // dark at the lower right, so that the flat circle looks domed.
    juce::ColourGradient dome (capColour.brighter (0.5f), cap.getX() + 8.0f, cap.getY() + 6.0f, capColour.darker (0.6f), cap.getRight(), cap.getBottom(), true);
    g.setGradientFill (dome);
    g.fillEllipse (cap);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (cap, 1.0f);

    // Painted after the cap, so the light also washes faintly over its surface.
    if (isOn)
        paintGlow (g, centre, 32.0f, amberLit, 0.25f);

    return image;
}

juce::Image renderSyncButton (bool isOn)
{
    auto image = newImage (40, 40);
    juce::Graphics g (image);

    const auto body = juce::Rectangle<float> (3.0f, 3.0f, 34.0f, 34.0f);
    juce::Path outline;
    outline.addRoundedRectangle (body, 6.0f);
    paintSoftShadow (g, outline, 3.0f, { 0.5f, 1.5f }, 0.6f);

    juce::ColourGradient face (juce::Colour (isOn ? 0xff2a2b2e : 0xff3b3d41), body.getX(), body.getY(), juce::Colour (0xff151517), body.getRight(), body.getBottom(), false);
    g.setGradientFill (face);
    g.fillRoundedRectangle (body, 6.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (body, 6.0f, 1.2f);

    const juce::Point<float> led { 20.0f, 20.0f };
    const auto ledColour = juce::Colour (isOn ? 0xff6dff8a : 0xff1d3a22);
    // The glow lies above the button face but below the LED. Its radius of 16 keeps it inside the
    // 34 pixel body, from 4 to 36.
    if (isOn)
        paintGlow (g, led, 16.0f, ledColour, 0.55f);
    g.setColour (ledColour);
    g.fillEllipse (juce::Rectangle<float> (11.0f, 11.0f).withCentre (led));
    g.setColour (juce::Colours::white.withAlpha (isOn ? 0.8f : 0.25f));
    // A small reflection shifted to the upper left, the side the light comes from. It stays in the
    // off state at lower opacity, so that the unlit lens still looks like glass.
    g.fillEllipse (juce::Rectangle<float> (4.0f, 3.0f).withCentre (led.translated (-1.5f, -2.0f)));
    return image;
}

juce::Image renderStompToggle (bool isOn)
{
    auto image = newImage (70, 51);
    juce::Graphics g (image);

    // Black plate carrying an LED and a bat toggle.
    const auto plate = juce::Rectangle<float> (2.0f, 4.0f, 66.0f, 43.0f);
    juce::Path outline;
    outline.addRoundedRectangle (plate, 7.0f);
    paintSoftShadow (g, outline, 3.0f, { 0.5f, 1.5f }, 0.55f);
    g.setColour (juce::Colour (0xff111113));
    g.fillRoundedRectangle (plate, 7.0f);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.drawRoundedRectangle (plate.reduced (1.0f), 6.0f, 1.0f);

    const juce::Point<float> led { 19.0f, 25.5f };
    const auto ledColour = juce::Colour (isOn ? 0xffff3b2f : 0xff3d1512);
    // The opaque dark socket of radius 9 is painted over this, so the glow shows just as a halo
    // between radii 9 and 18.
    if (isOn)
        paintGlow (g, led, 18.0f, ledColour, 0.6f);
    g.setColour (juce::Colour (0xff050505));
    g.fillEllipse (juce::Rectangle<float> (18.0f, 18.0f).withCentre (led));
    g.setColour (ledColour);
    g.fillEllipse (juce::Rectangle<float> (13.0f, 13.0f).withCentre (led));
    g.setColour (juce::Colours::white.withAlpha (isOn ? 0.85f : 0.3f));
    g.fillEllipse (juce::Rectangle<float> (5.0f, 4.0f).withCentre (led.translated (-2.0f, -2.5f)));

    // Hex nut and bat; the bat points up when off, down when on.
    const juce::Point<float> pivot { 48.0f, 25.5f };
    paintChromeRing (g, juce::Rectangle<float> (24.0f, 24.0f).withCentre (pivot), 12.0f, 12.0f);
    // The tip lies 15 pixels from the pivot, at y 10.5 or 40.5, which keeps the bat within the
    // plate.
    const auto tip = pivot.translated (0.0f, isOn ? 15.0f : -15.0f);
    juce::Path bat;
    bat.startNewSubPath (pivot);
    bat.lineTo (tip);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow is the same line, stroked wider and shifted down to the right. It has to precede
    // the bat so that just its offset edge shows.
    g.strokePath (bat, juce::PathStrokeType (7.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), juce::AffineTransform::translation (1.0f, 1.5f));
    // The gradient runs across the bat, 3 pixels either side of the pivot, matching the stroke
    // width of 6. This gives a rounded look and holds for both directions, since the bat is
    // vertical either way.
    juce::ColourGradient batShade (juce::Colour (0xfff2f4f6), pivot.x - 3.0f, 0.0f, juce::Colour (0xff6c7077), pivot.x + 3.0f, 0.0f, false);
    g.setGradientFill (batShade);
    g.strokePath (bat, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

juce::Image renderFxLamp (bool isOn)
{
    auto image = newImage (54, 128);
    juce::Graphics g (image);

    const auto bezel = juce::Rectangle<float> (3.0f, 3.0f, 48.0f, 122.0f);
    juce::Path outline;
    outline.addRoundedRectangle (bezel, 24.0f);
    paintSoftShadow (g, outline, 4.0f, { 1.0f, 2.0f }, 0.6f);
    // Bezel, black gap and jewel are concentric capsules. The black fill uses the ring's inset of
    // 6 and corner of 18, so it fits the opening, and the jewel's inset of 9 leaves 3 pixels of
    // black around it.
    paintChromeRing (g, bezel, 24.0f, 6.0f);
    g.setColour (juce::Colour (0xff0b0b0b));
    g.fillRoundedRectangle (bezel.reduced (6.0f), 18.0f);

    // Faceted amber jewel.
    const auto jewel = bezel.reduced (9.0f);
    const juce::Colour amber (isOn ? 0xffffb13b : 0xff5a3510);
    juce::ColourGradient body (amber.brighter (isOn ? 0.6f : 0.25f), jewel.getCentreX() - 6.0f, jewel.getY() + 18.0f, amber.darker (0.6f), jewel.getRight(), jewel.getBottom(), true);
    g.setGradientFill (body);
    g.fillRoundedRectangle (jewel, 15.0f);

    for (int facet = 1; facet < 6; ++facet)
    {
        // Five lines divide the 104 pixel jewel into six bands of about 17.3 pixels, the first
        // line at y 29.3. A light line directly below each dark one gives the edge of a facet.
        const auto y = jewel.getY() + jewel.getHeight() * static_cast<float> (facet) / 6.0f;
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.drawLine (jewel.getX() + 3.0f, y, jewel.getRight() - 3.0f, y, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (isOn ? 0.3f : 0.12f));
        g.drawLine (jewel.getX() + 3.0f, y + 1.0f, jewel.getRight() - 3.0f, y + 1.0f, 0.8f);
    }

    g.setColour (juce::Colours::white.withAlpha (isOn ? 0.75f : 0.35f));
    g.fillEllipse (jewel.getX() + 7.0f, jewel.getY() + 8.0f, 8.0f, 20.0f);
    // Added last, so it brightens the facets and the reflection as well, as if the light came from
    // inside the jewel.
    if (isOn)
        paintGlow (g, jewel.getCentre(), 30.0f, juce::Colour (0xffffd27a), 0.35f);

    return image;
}

juce::Image renderPageTab (bool isOn)
{
    auto image = newImage (67, 112);
    juce::Graphics g (image);

    const auto tab = juce::Rectangle<float> (5.0f, 3.0f, 57.0f, 106.0f);
    juce::Path outline;
    outline.addRoundedRectangle (tab, 8.0f);
    paintSoftShadow (g, outline, 4.0f, { 1.0f, 2.0f }, 0.65f);

    const juce::Colour face (isOn ? 0xff3a3b3e : 0xff232426);
    juce::ColourGradient shade (face.brighter (0.25f), tab.getX(), tab.getY(), face.darker (0.4f), tab.getRight(), tab.getBottom(), false);
    g.setGradientFill (shade);
    g.fillRoundedRectangle (tab, 8.0f);
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.drawRoundedRectangle (tab.reduced (1.5f), 7.0f, 1.2f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (tab, 8.0f, 1.4f);

    // Indicator strip along the inner edge: lit on the selected page.
    const auto strip = juce::Rectangle<float> (tab.getRight() - 11.0f, tab.getY() + 16.0f, 4.0f, tab.getHeight() - 32.0f);
    // The glow is a circle around the strip's centre, painted first so that the strip itself keeps
    // its full colour.
    if (isOn)
        paintGlow (g, strip.getCentre(), 28.0f, juce::Colour (0xffffac5c), 0.25f);
    g.setColour (isOn ? juce::Colour (0xffffac5c) : juce::Colour (0xff141414));
    g.fillRoundedRectangle (strip, 2.0f);
    return image;
}

// The variant just turns the slots, so that screws side by side need not look identical: 0, 1 and
// 2 give 0.3, 0.75 and 1.2 radians. The centre is half a pixel up and left of the middle, leaving
// a little more room at the lower right.
juce::Image renderScrew (int variant)
{
    auto image = newImage (24, 24);
    juce::Graphics g (image);
    const auto angle = 0.3f + 0.45f * static_cast<float> (variant);
    paintScrew (g, { 11.5f, 11.5f }, 19.0f, angle);
    return image;
}

juce::Image renderPadlock (bool isClosed)
{
    auto image = newImage (64, 64);
    juce::Graphics g (image);

    juce::Path shackle;
    const auto left = 19.0f;
    const auto right = 45.0f;
    const auto top = 8.0f;
    const auto bodyTop = 30.0f;
    shackle.startNewSubPath (left, bodyTop);
    shackle.lineTo (left, top + 13.0f);
    shackle.quadraticTo (left, top, 32.0f, top);
    shackle.quadraticTo (right, top, right, top + 13.0f);
    // Closed, the right leg reaches the body at y 30. Open, it ends at y 25, and the lift of 5
    // below brings it to 20, clear of the body.
    shackle.lineTo (right, isClosed ? bodyTop : top + 17.0f);

    const auto transform = isClosed ? juce::AffineTransform() : juce::AffineTransform::translation (0.0f, -5.0f);
    const auto body = juce::Rectangle<float> (12.0f, bodyTop, 40.0f, 28.0f);

    g.setColour (juce::Colour (0xff151515));
    // Shackle and body are first painted dark and slightly larger, then light, which leaves a rim
    // of 2 pixels. Both dark shapes must come before the light ones, or the rim of one part would
    // cut across the other. The lift applies to the shackle alone; the body stays where it is.
    g.strokePath (shackle, juce::PathStrokeType (9.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), transform);
    g.fillRoundedRectangle (body.expanded (2.0f), 6.0f);

    g.setColour (juce::Colour (0xffe9e9e9));
    g.strokePath (shackle, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), transform);
    g.fillRoundedRectangle (body, 5.0f);

    g.setColour (juce::Colour (0xff151515));
    g.fillEllipse (28.5f, 38.0f, 7.0f, 7.0f);
    // The slot starts at y 43, 2 pixels above the bottom of the round hole, so the two join
    // without a gap. Both are centred on x 32, the middle of the body.
    g.fillRect (30.5f, 43.0f, 3.0f, 7.0f);
    return image;
}
} // namespace skin
