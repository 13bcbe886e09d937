/*
 * Draws the preset library's button icons as vector shapes, chosen by iconKind each time the
 * button is painted. Plus and minus are plain strokes of fixed size. The tray, bin and folder
 * icons are built as paths from fractions of an IconBox, so they scale with the button, and import
 * and move are made by turning the shapes of the export icon. The sun and moon share one kind, and
 * the toggle state picks between them. The helpers set no colour: they fill and stroke with the
 * one the base class has put into the graphics context.
 */
#include "PresetBrowserIconButton.h"

#include <array>
#include <cmath>

namespace torvel
{
namespace
{
constexpr float hoverCorner = 4.0f;
constexpr float hoverAlpha = 0.72f;
// Pixels, not a fraction: plus and minus strokes are 10 pixels long whatever the button's size.
constexpr float plusHalfLength = 5.0f;
constexpr float plusThickness = 1.8f;
// The shaped icons need a box of more than five pixels each way; smaller buttons show none.
constexpr float smallestIconBox = 5.0f;
// The dark-mode icon sits in the painted area shrunk by another 3.5 pixels on every side.
constexpr float darkModeInset = 3.5f;
// For a 22 pixel button the area is 20 and the inset area 13 wide, so the sun radius is 0.42 * 13
// = 5.46.
constexpr float sunRadiusFraction = 0.42f;
// The disc reaches 0.58 radii from the centre and the rays start at 0.9, which leaves a visible
// gap between them.
constexpr float sunDiscDiameter = 1.16f; // in sun radii
constexpr float rayStart = 0.9f;         // in sun radii
constexpr float rayEnd = 1.22f;          // in sun radii
constexpr int rayCount = 8;
constexpr float rayThickness = 1.3f;
constexpr float moonDesignSize = 90.0f;

/** The icon box: a point (fx, fy) means that fraction of its width and height from its corner. */
struct IconBox
{
    juce::Rectangle<float> box;

    // Fractions are not clamped. On a 20 pixel button the box starts at 1.5 and is 17 wide, so fx
    // = 0.1 gives 1.5 + 1.7 = 3.2.
    juce::Point<float> at (float fx, float fy) const { return { box.getX() + fx * box.getWidth(), box.getY() + fy * box.getHeight() }; }
    float w (float fraction) const { return fraction * box.getWidth(); }
    float h (float fraction) const { return fraction * box.getHeight(); }
    juce::Point<float> centre() const { return at (0.5f, 0.5f); }

    // The corner size is a fraction of the width for both directions, so corners stay round when
    // the box is not square.
    void addRoundedBox (juce::Path& path, float fx, float fy, float fw, float fh, float cornerFraction) const
    {
        const auto corner = at (fx, fy);
        path.addRoundedRectangle (corner.x, corner.y, w (fw), h (fh), w (cornerFraction));
    }
};

// The tray covers 0.68 to 0.88 of the height. The arrow shaft ends at 0.62, so the two stay apart.
void addTray (juce::Path& path, const IconBox& icon)
{
    icon.addRoundedBox (path, 0.1f, 0.68f, 0.8f, 0.2f, 0.12f);
}

/** The arrow of the export icon: a shaft and a head pointing up. */
void addUpArrow (juce::Path& path, const IconBox& icon)
{
    icon.addRoundedBox (path, 0.42f, 0.2f, 0.16f, 0.42f, 0.072f);
    path.addTriangle (icon.at (0.5f, 0.08f), icon.at (0.74f, 0.3f), icon.at (0.26f, 0.3f));
}

juce::Path exportPath (const IconBox& icon)
{
    juce::Path path;
    addTray (path, icon);
    addUpArrow (path, icon);
    return path;
}

// The arrow is built in a path of its own because only it may turn; the tray stays at the bottom.
// Half a turn takes the tip from 0.08 to 0.92, and the lift by 0.3 brings it to 0.62, short of the
// tray at 0.68.
juce::Path importPath (const IconBox& icon)
{
    juce::Path path;
    addTray (path, icon);
    juce::Path arrow;
    addUpArrow (arrow, icon);
    const auto centre = icon.centre();
    // Turned over, the arrow points down; lifted, its tip lands just above the tray.
    arrow.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi, centre.x, centre.y).translated (0.0f, -icon.h (0.3f)));
    path.addPath (arrow);
    return path;
}

// With y running downwards a positive quarter turn is clockwise: the arrow that pointed up points
// right and the tray ends up on the left.
juce::Path movePath (const IconBox& icon)
{
    auto path = exportPath (icon);
    const auto centre = icon.centre();
    path.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, centre.x, centre.y));
    return path;
}

// The lid reaches down to 0.30 and the body starts at 0.28, so they overlap and no gap shows
// between them. The handle ends at 0.16, where the lid begins.
juce::Path deletePath (const IconBox& icon)
{
    juce::Path path;
    icon.addRoundedBox (path, 0.18f, 0.28f, 0.64f, 0.62f, 0.12f); // body
    icon.addRoundedBox (path, 0.12f, 0.16f, 0.76f, 0.14f, 0.08f); // lid
    icon.addRoundedBox (path, 0.38f, 0.06f, 0.24f, 0.1f, 0.08f);  // handle
    return path;
}

// Traces the outline clockwise from the left edge: up to the tab at 0.2, down its slope to the
// folder's top edge at 0.34, then round the body. Each curve starts where the step before it
// ended, so the steps can't be reordered.
juce::Path folderPath (const IconBox& icon)
{
    juce::Path path;
    const auto lineTo = [&path, &icon] (float fx, float fy) { path.lineTo (icon.at (fx, fy)); };
    const auto curveTo = [&path, &icon] (float cx, float cy, float fx, float fy) { path.quadraticTo (icon.at (cx, cy), icon.at (fx, fy)); };
    path.startNewSubPath (icon.at (0.1f, 0.4f));
    lineTo (0.1f, 0.29f);
    curveTo (0.1f, 0.2f, 0.19f, 0.2f);
    lineTo (0.36f, 0.2f);
    curveTo (0.42f, 0.2f, 0.45f, 0.25f);
    lineTo (0.51f, 0.34f);
    lineTo (0.81f, 0.34f);
    curveTo (0.9f, 0.34f, 0.9f, 0.43f);
    lineTo (0.9f, 0.77f);
    curveTo (0.9f, 0.86f, 0.81f, 0.86f);
    lineTo (0.19f, 0.86f);
    curveTo (0.1f, 0.86f, 0.1f, 0.77f);
    path.closeSubPath();
    return path;
}

/** The crescent moon in a 90 by 90 design square. */
juce::Path moonPath()
{
    // One cubic curve: two control points and the end point. It starts at the end point of the
    // segment before it.
    struct Segment
    {
        float c1x, c1y, c2x, c2y, x, y;
    };
    // The last end point equals the start point in moonPath, so closing adds no visible edge. The
    // array size must match the rows: missing rows would be zero-filled and pull the outline to
    // the origin.
    static constexpr std::array<Segment, 13> segments { {
        { 87.36f, 60.277f, 86.681f, 60.194f, 86.128f, 60.486f },
        { 70.294f, 68.884f, 50.862f, 63.298f, 41.896f, 47.768f },
        { 32.93f, 32.238f, 37.806f, 12.619f, 52.997f, 3.103f },
        { 53.528f, 2.771f, 53.793f, 2.14f, 53.658f, 1.529f },
        { 53.524f, 0.917f, 53.02f, 0.455f, 52.399f, 0.376f },
        { 42.556f, -0.889f, 32.809f, 1.068f, 24.206f, 6.036f },
        { 13.8f, 12.041f, 6.356f, 21.743f, 3.246f, 33.35f },
        { 0.136f, 44.957f, 1.732f, 57.08f, 7.741f, 67.487f },
        { 13.749f, 77.894f, 23.45f, 85.338f, 35.057f, 88.448f },
        { 38.933f, 89.486f, 42.866f, 90.0f, 46.774f, 90.0f },
        { 54.569f, 90.0f, 62.263f, 87.956f, 69.194f, 83.954f },
        { 77.795f, 78.988f, 84.365f, 71.524f, 88.191f, 62.368f },
        { 88.433f, 61.79f, 88.285f, 61.123f, 87.823f, 60.7f },
    } };

    juce::Path path;
    path.startNewSubPath (87.823f, 60.7f);
    for (const auto& s : segments)
        path.cubicTo (s.c1x, s.c1y, s.c2x, s.c2y, s.x, s.y);
    path.closeSubPath();
    return path;
}

// The rays stand 45 degrees apart, the first pointing right. Their thickness is in pixels and does
// not grow with the radius.
void drawSun (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto disc = sunDiscDiameter * radius;
    g.fillEllipse (juce::Rectangle<float> (disc, disc).withCentre (centre));
    for (int k = 0; k < rayCount; ++k)
    {
        const auto angle = static_cast<float> (k) * juce::MathConstants<float>::twoPi / static_cast<float> (rayCount);
        const juce::Point<float> direction (std::cos (angle), std::sin (angle));
        g.drawLine ({ centre + direction * (rayStart * radius), centre + direction * (rayEnd * radius) }, rayThickness);
    }
}

// Fits the design square into the smaller side less 2 pixels and centres it. With a 13 pixel
// iconArea the moon is 11 wide: scale is 11 / 90 and half is 5.5.
void drawMoon (juce::Graphics& g, juce::Point<float> centre, juce::Rectangle<float> iconArea)
{
    const auto width = iconArea.getWidth() - 2.0f;
    const auto height = iconArea.getHeight() - 2.0f;
    if (width <= 0.0f || height <= 0.0f)
        return; // no room: the moon would be scaled to nothing
    const auto scale = juce::jmin (width, height) / moonDesignSize;
    const auto half = moonDesignSize / 2.0f * scale;
    g.fillPath (moonPath(), juce::AffineTransform::scale (scale).translated (centre.x - half, centre.y - half));
}
} // namespace

PresetBrowserIconButton::PresetBrowserIconButton (const juce::String& buttonName, int kind)
    : PresetBrowserHoverButton (buttonName, hoverCorner, hoverAlpha)
    , iconKind (kind)
{
}

void PresetBrowserIconButton::paintIcon (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto centre = area.getCentre();
    // Handled before the size test below, so these two are drawn on buttons of any size.
    if (iconKind == plusIcon || iconKind == minusIcon)
    {
        g.drawLine (centre.x - plusHalfLength, centre.y, centre.x + plusHalfLength, centre.y, plusThickness);
        if (iconKind == plusIcon)
            g.drawLine (centre.x, centre.y - plusHalfLength, centre.x, centre.y + plusHalfLength, plusThickness);
        return;
    }

    if (area.getWidth() <= smallestIconBox || area.getHeight() <= smallestIconBox)
        return;

    const IconBox icon { area.reduced (0.5f) };
    switch (iconKind)
    {
        case moveIcon:
            g.fillPath (movePath (icon));
            break;
        case importIcon:
            g.fillPath (importPath (icon));
            break;
        case exportIcon:
            g.fillPath (exportPath (icon));
            break;
        case deleteIcon:
            g.fillPath (deletePath (icon));
            break;
        case folderIcon:
            g.fillPath (folderPath (icon));
            break;
        case darkModeIcon:
        {
            // The inset takes 7 pixels off each dimension and drawMoon another 2, so the moon
            // appears only when area is more than 9 pixels each way.
            const auto iconArea = area.reduced (darkModeInset);
            if (getToggleState())
                drawSun (g, centre, sunRadiusFraction * juce::jmin (iconArea.getWidth(), iconArea.getHeight()));
            else
                drawMoon (g, centre, iconArea);
            break;
        }
        default:
            break;
    }
}
} // namespace torvel
