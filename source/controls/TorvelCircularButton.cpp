/*
 * Draws a round button entirely from vector shapes and inherits its behaviour from TorvelButton.
 * Blank images of the right size are handed to the base class, which takes its layout size from
 * them, while paintButton is overridden so that they are never drawn. The path functions build
 * each icon as fractions of an IconBox, and paintButton fills or strokes the chosen one over the
 * face. All measurements there derive from one scaled diameter, so the drawing keeps its
 * proportions at any size.
 */
#include "TorvelCircularButton.h"

namespace torvel
{
namespace
{
constexpr int minimumDiameter = 18;
const juce::Colour defaultAccent (0xfff6b36du);

int correctedScale (int scale)
{
    return scale >= 1 && scale <= 3 ? scale : 1;
}

juce::Image blankImage (int side)
{
    // Cleared to transparent; it serves only to carry a size to the base class.
    return juce::Image (juce::Image::ARGB, side, side, true);
}

/** The box the icon is laid out in. */
struct IconBox
{
    float left, top, width, height;
    float centreX() const { return left + width / 2.0f; }
    float centreY() const { return top + height / 2.0f; }
    // Maps a fraction of the box to a coordinate: with left 5 and width 20, x (0.16) is 8.2.
    float x (float fraction) const { return left + fraction * width; }
    float y (float fraction) const { return top + fraction * height; }
};

void fillWithShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, juce::Colour shadowColour)
{
    // The shadow goes first and 0.45 pixels lower, so only a thin edge of it shows below the
    // shape.
    g.setColour (shadowColour);
    g.fillPath (path, juce::AffineTransform::translation (0.0f, 0.45f));
    g.setColour (colour);
    g.fillPath (path);
}

juce::Path powerPath (const IconBox& box)
{
    // The clamp keeps the radius from turning negative in a tiny box.
    const auto radius = juce::jmax (0.41f * juce::jmin (box.width, box.height) - 0.5f, 0.0f);
    const auto pi = juce::MathConstants<float>::pi;
    juce::Path path;
    // Angles run clockwise from the top, so the arc leaves a gap of 0.44 pi, about 79 degrees,
    // centred on twelve o'clock. The vertical bar added next passes through that gap.
    path.addCentredArc (box.centreX(), box.centreY() + 0.02f * box.height, radius, radius, 0.0f, 0.22f * pi, 1.78f * pi, true);
    path.startNewSubPath (box.centreX(), box.y (0.05f) + 1.0f);
    path.lineTo (box.centreX(), box.y (0.31f) + 1.0f);
    return path;
}

juce::Path notePath (const IconBox& box)
{
    juce::Path head;
    head.addEllipse (box.x (0.205f), box.y (0.57f), 0.27f * box.width, 0.34f * box.height);

    juce::Path path;
    // The pivot is the ellipse's own centre (0.205 + 0.27 / 2 = 0.34 and 0.57 + 0.34 / 2 = 0.74),
    // so the head tilts by about 47 degrees without moving. Change the ellipse and the pivot
    // together.
    path.addPath (head, juce::AffineTransform::rotation (0.82f, box.x (0.34f), box.y (0.74f)));
    path.addRoundedRectangle (box.x (0.462f), box.y (0.05f), 0.058f * box.width, 0.71f * box.height, 0.36f * 0.058f * box.width);

    // The flag starts at the box's centre, which lies within the stem (0.462 to 0.52 of the
    // width), so the two join without a gap.
    path.startNewSubPath (box.centreX(), box.y (0.07f));
    path.cubicTo (box.x (0.69f), box.y (0.10f), box.x (0.83f), box.y (0.17f), box.x (0.74f), box.y (0.41f));
    path.cubicTo (box.x (0.69f), box.y (0.33f), box.x (0.59f), box.y (0.27f), box.centreX(), box.y (0.24f));
    path.closeSubPath();

    // Head, stem and flag are not symmetrical, so the finished outline is centred by its bounds
    // and then moved 0.55 pixels to the right.
    path.applyTransform (juce::AffineTransform::translation (box.centreX() - path.getBounds().getCentreX() + 0.55f, 0.0f));
    return path;
}

juce::Path curvePath (const IconBox& box)
{
    constexpr int points = 21;
    constexpr float steepness = 2.65f;
    // Dividing by the tanh of the end value makes the curve reach exactly 0.27 of the height above
    // and below the centre, whatever the steepness.
    const auto norm = std::tanh (steepness);
    juce::Path path;
    for (int i = 0; i < points; ++i)
    {
        // Runs from 0 to 1 in steps of 0.05. The first point is at the lower left, point 10 (t =
        // 0.5) at the centre and the last at the upper right.
        const auto t = static_cast<float> (i) / static_cast<float> (points - 1);
        const juce::Point<float> point (box.x (0.16f) + 0.68f * box.width * t, box.centreY() - 0.27f * box.height * std::tanh (steepness * (2.0f * t - 1.0f)) / norm);
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

juce::Path infoPath (const IconBox& box)
{
    const auto b = 0.18f * box.width;
    juce::Path path;
    // The dot takes its height from the box's width, so it stays a circle in a box that is not
    // square.
    path.addEllipse (box.centreX() - b / 2.0f, box.y (0.04f), b, b);
    path.addRoundedRectangle (box.centreX() - b / 2.0f, box.y (0.36f), b, 0.5f * box.height, 0.38f * b);
    return path;
}

juce::Path playStopPath (const IconBox& box, bool lit)
{
    juce::Path path;
    if (lit)
    {
        // While on, the icon is the stop square; its side follows the shorter side of the box.
        const auto q = 0.52f * juce::jmin (box.width, box.height);
        path.addRoundedRectangle (box.centreX() - q / 2.0f, box.centreY() - q / 2.0f, q, q, 0.12f * q);
    }
    else
    {
        const auto x = box.centreX() - 0.02f * box.width;
        const auto y = box.centreY();
        // The three horizontal offsets (-0.18, -0.18 and 0.36) add up to zero, so the triangle's
        // centre of gravity lies at x, although its bounding box reaches further to the right.
        path.addTriangle (x - 0.18f * box.width, y - 0.35f * box.height, x + 0.36f * box.width, y, x - 0.18f * box.width, y + 0.35f * box.height);
    }
    return path;
}
} // namespace

TorvelCircularButton::TorvelCircularButton()
{
    setClickingTogglesState (true);
    naturalWidth = diameter;
    naturalHeight = diameter;
}

void TorvelCircularButton::setup (juce::RangedAudioParameter* parameterToUse, int x, int y, int iconToUse, int diameterToUse)
{
    setIcon (iconToUse);
    // Must come before the base setup: it fixes naturalWidth, from which the blank images are
    // made, and the base class then reads the natural size back from those images.
    setDiameter (diameterToUse, false);
    TorvelButton::setup (parameterToUse, blankImage (naturalWidth), blankImage (naturalWidth), x, y);
    setClickingTogglesState (true);
}

void TorvelCircularButton::setupImages (int x, int y, int iconToUse, juce::Button::Listener* listener, int diameterToUse)
{
    setIcon (iconToUse);
    setDiameter (diameterToUse, false);
    TorvelButton::setupImages (blankImage (naturalWidth), blankImage (naturalWidth), x, y, listener);
    // With toggling on, the base class's lighting on press and its timed switch-off do not apply;
    // the click itself changes the state.
    setClickingTogglesState (true);
    imageScale = correctedScale (imageScale);
    // The base setupImages leaves the button at the full image size, so the scale is applied here.
    setBounds (x, y, naturalWidth / imageScale, naturalHeight / imageScale);
}

void TorvelCircularButton::setDiameter (int diameterToUse, bool resizeNow)
{
    diameter = juce::jmax (diameterToUse, minimumDiameter);
    // An even diameter gets one more pixel so that the button has a middle pixel: 24 gives 25,
    // while 25 stays 25. A request for 10 is first raised to 18 and then gives 19.
    naturalWidth = naturalHeight = diameter % 2 == 0 ? diameter + 1 : diameter;

    // The bounds change either way; resizeNow only decides whether the corrected scale is also
    // stored.
    if (resizeNow)
        imageScale = correctedScale (imageScale);
    const auto scale = correctedScale (imageScale);
    setBounds (getX(), getY(), naturalWidth / scale, naturalHeight / scale);
    repaint();
}

void TorvelCircularButton::setIcon (int iconToUse)
{
    if (icon == iconToUse)
        return;
    icon = iconToUse;
    repaint();
}

void TorvelCircularButton::setButtonColour (juce::Colour colour)
{
    buttonColour = colour;
    hasButtonColour = true;
    repaint();
}

void TorvelCircularButton::clearButtonColour()
{
    // The colour itself is kept; paintButton goes back to the default accent because of the flag
    // alone.
    hasButtonColour = false;
    repaint();
}

void TorvelCircularButton::strokeWithShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, juce::Colour shadowColour, float thickness)
{
    // Curved joints and rounded ends suit the open strokes of the power and curve icons.
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (shadowColour);
    g.strokePath (path, stroke, juce::AffineTransform::translation (0.0f, 0.45f));
    g.setColour (colour);
    g.strokePath (path, stroke);
}

void TorvelCircularButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto a = isEnabled() ? 1.0f : 0.45f;
    const auto lit = getToggleState();

    const auto bounds = getLocalBounds().toFloat();
    const auto natural = static_cast<float> (juce::jmax (naturalWidth, naturalHeight));
    // Ratio of the laid-out size to the natural size. Diameter 24 has natural size 25; at image
    // scale 2 the button is 12 wide, so s is 0.48 and d is 23 * 0.48 = 11.04.
    const auto s = natural > 0.0f ? juce::jmin (bounds.getWidth(), bounds.getHeight()) / natural : 1.0f;
    const auto d = juce::jmax (static_cast<float> (diameter - 1) * s, 1.0f);
    const auto cx = bounds.getCentreX();
    const auto cy = bounds.getCentreY();
    // The face below starts 0.08 d further in and is 0.81 d wide, so its centre falls at left +
    // 0.485 d, exactly cx. Vertically the face sits a little above the middle, which leaves room
    // for the shadow beneath.
    const auto left = cx - 0.485f * d;
    const auto top = cy - 0.515f * d - 0.5f;

    // The drop shadow belongs to the off state; while on, the button appears without it.
    if (! lit)
    {
        g.setColour (juce::Colour (0xff202121u).withAlpha (0.45f));
        g.fillEllipse (left, top + 0.05f * d, 0.97f * d, 0.97f * d);
    }

    g.setColour (juce::Colour (lit ? 0xff14110fu : 0xff171717u).withMultipliedAlpha (a));
    g.fillEllipse (left + 0.01f * d, top + 0.01f * d, 0.95f * d, 0.95f * d);

    const juce::Rectangle<float> face (left + 0.08f * d, top + 0.08f * d, 0.81f * d, 0.81f * d);
    const auto faceSize = face.getWidth();
    const auto accent = hasButtonColour ? buttonColour : defaultAccent;
    juce::ColourGradient gradient (lit ? accent.brighter (0.3f) : juce::Colour (0xffb8b4aeu), face.getCentreX(), face.getY(), lit ? accent.darker (0.24f) : juce::Colour (0xff87837eu), face.getCentreX(), face.getBottom(), false);
    // The middle stop lies just below half height, between the lighter top and the darker bottom.
    gradient.addColour (0.55, lit ? accent : juce::Colour (0xffa19c96u));
    g.setGradientFill (gradient);
    g.fillEllipse (face);

    g.setColour (juce::Colours::white.withAlpha ((lit ? 0.05f : 0.035f) * a));
    g.fillEllipse (face.getX() + 0.27f * faceSize, face.getY() + 0.15f * faceSize, 0.46f * faceSize, 0.11f * faceSize);

    const auto e = 0.012f * d;
    g.setColour (juce::Colours::white.withAlpha ((lit ? 0.05f : 0.07f) * a));
    // Both rims have a minimum thickness so that they remain visible on small buttons; the 0.75
    // here applies up to a d of about 68.
    g.drawEllipse (face.reduced (e), juce::jmax (0.011f * d, 0.75f));

    g.setColour (juce::Colours::black.withAlpha ((lit ? 0.14f : 0.18f) * a));
    g.drawEllipse (face, juce::jmax (0.015f * d, 0.85f));

    const auto ink = juce::Colour (lit ? 0xff1c1610u : 0xff232323u).withMultipliedAlpha (a);
    const auto shadow = juce::Colours::black.withAlpha (0.11f * a);
    // The insets are taken twice from the size, so the box stays centred on the face: with d = 23
    // it is 16.79 by 16.56. The clamps rule out negative sizes.
    const IconBox box { face.getX() + 0.04f * d, face.getY() + 0.045f * d, juce::jmax (0.0f, faceSize - 0.08f * d), juce::jmax (0.0f, faceSize - 0.09f * d) };
    const auto strokeThickness = juce::jmax (0.054f * d, 1.15f);

    switch (icon)
    {
        case powerIcon:
            strokeWithShadow (g, powerPath (box), ink, shadow, strokeThickness);
            break;
        case noteIcon:
            fillWithShadow (g, notePath (box), ink, shadow);
            break;
        case curveIcon:
            strokeWithShadow (g, curvePath (box), ink, shadow, strokeThickness);
            break;
        case infoIcon:
            fillWithShadow (g, infoPath (box), ink, shadow);
            break;
        case playStopIcon:
            fillWithShadow (g, playStopPath (box, lit), ink, shadow);
            break;
        // Any other icon number leaves the face without a symbol.
        default:
            break;
    }
}
} // namespace torvel
