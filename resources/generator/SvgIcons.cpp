/*
 * Draws the icons as JUCE paths and turns them into single-path SVG text. Small helpers build
 * filled shapes: stroked() converts line work to outlines, and nested() makes holes by the
 * even-odd rule. A static table binds file names to a view size and a drawing function; svgIcon()
 * looks a name up, runs the function and hands the path to toSvgPathData(), which formats
 * coordinates through number(). The winding flag stays with the path and decides whether the SVG
 * gets a fill-rule attribute, so a drawing must pick the rule that suits its overlaps.
 */
#include "SvgIcons.h"

#include <cmath>
#include <functional>

namespace skin
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Rounds to tenths through an integer, then drops a trailing ".0" to keep the path data short:
// 12.34 becomes 123 and then "12.3", while 256 becomes "256.0" and then "256".
juce::String number (float value)
{
    auto text = juce::String (juce::roundToInt (value * 10.0f) / 10.0, 1);
    if (text.endsWith (".0"))
        text = text.dropLastCharacters (2);
    return text == "-0" ? juce::String ("0") : text;
}

// Turns a centre line into a closed outline, because an icon is one filled path and has no stroke
// of its own. Half the thickness falls on either side of the line, and round or square caps would
// also add that half beyond the ends; butt caps add nothing.
juce::Path stroked (const juce::Path& line, float thickness, juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved, juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::rounded)
{
    juce::Path outline;
    juce::PathStrokeType (thickness, joint, cap).createStrokedPath (outline, line);
    return outline;
}

// Takes centre and radii, whereas JUCE's addEllipse wants the top left corner and the full size.
juce::Path ellipse (float cx, float cy, float rx, float ry)
{
    juce::Path path;
    path.addEllipse (cx - rx, cy - ry, rx * 2.0f, ry * 2.0f);
    return path;
}

juce::Path rounded (float x, float y, float w, float h, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (x, y, w, h, corner);
    return path;
}

/** Shapes nested inside each other alternate filled and empty (even-odd rule). */
juce::Path nested (std::initializer_list<juce::Path> shapes)
{
    juce::Path path;
    for (const auto& shape : shapes)
        path.addPath (shape);
    // The fill rule belongs to the whole path, so shapes a caller appends later follow even-odd as
    // well and must not overlap the earlier ones unless a hole is wanted. A point inside one shape
    // is filled, inside two empty, inside three filled again.
    path.setUsingNonZeroWinding (false);
    return path;
}

// With 48 units of stroke on either side and round caps, the L reaches from 32 to 480 in both
// directions, an even margin of 32 in the 512 view.
juce::Path corner()
{
    juce::Path line;
    line.startNewSubPath (432.0f, 80.0f);
    line.lineTo (432.0f, 432.0f);
    line.lineTo (80.0f, 432.0f);
    return stroked (line, 96.0f);
}

juce::Path chevron (bool pointsLeft)
{
    juce::Path line;
    line.startNewSubPath (232.0f, 72.0f);
    line.lineTo (88.0f, 256.0f);
    line.lineTo (232.0f, 440.0f);
    auto path = stroked (line, 72.0f);
    // Mirroring maps x to 320 - x. The line runs from x 88 to 232, which add up to 320, so the
    // right chevron fills exactly the same span as the left one.
    if (! pointsLeft)
        path.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (320.0f, 0.0f));
    return path;
}

juce::Path padlock (bool isClosed)
{
    // Body and shackle touch without overlapping, so the keyhole can be cut by the even-odd rule.
    juce::Path shackle;
    const auto left = 96.0f;
    const auto right = 352.0f;
    if (isClosed)
    {
        shackle.startNewSubPath (left, 224.0f);
        shackle.lineTo (left, 160.0f);
        // JUCE measures arc angles clockwise from twelve o'clock, so this runs from the left leg
        // over the top to the right leg. The preceding line already ends at the arc's start, (96,
        // 160).
        shackle.addCentredArc (224.0f, 160.0f, 128.0f, 128.0f, 0.0f, -pi * 0.5f, pi * 0.5f);
        shackle.lineTo (right, 224.0f);
    }
    else
    {
        // The open shackle is drawn from the right leg, so its arc runs the other way round. The
        // arc sits 48 units higher than when closed, and the left leg stops at y 150, 74 units
        // above the body.
        shackle.startNewSubPath (right, 224.0f);
        shackle.lineTo (right, 112.0f);
        shackle.addCentredArc (224.0f, 112.0f, 128.0f, 128.0f, 0.0f, pi * 0.5f, -pi * 0.5f);
        shackle.lineTo (left, 150.0f);
    }

    juce::Path path = nested ({ rounded (0.0f, 224.0f, 448.0f, 288.0f, 48.0f), ellipse (224.0f, 352.0f, 44.0f, 44.0f) });
    // Butt caps end the legs exactly on the body's top edge at y 224. Round caps would reach 32
    // units into the body, and the even-odd rule would cut those overlaps out as holes.
    path.addPath (stroked (shackle, 64.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    path.setUsingNonZeroWinding (false);
    return path;
}

juce::Path logo()
{
    // A ring around a quill: the maker's mark. The quill is one outline from nib to tip.
    juce::Path quill;
    // The quill has to stay inside the inner circle of radius 204, where it is the third nested
    // shape and so filled. Its ends lie about 186 and 190 units from the centre; a part crossing
    // the ring would turn into a gap.
    quill.startNewSubPath (136.0f, 398.0f);
    quill.lineTo (150.0f, 366.0f);
    quill.cubicTo (198.0f, 258.0f, 286.0f, 168.0f, 390.0f, 122.0f);
    quill.cubicTo (370.0f, 214.0f, 300.0f, 314.0f, 172.0f, 378.0f);
    quill.closeSubPath();
    return nested ({ ellipse (256.0f, 256.0f, 240.0f, 240.0f), ellipse (256.0f, 256.0f, 204.0f, 204.0f), quill });
}

// The three dots become holes in the bubble. The tail is appended to an even-odd path, so its
// upper edge lies on the bubble's bottom edge, y 400, and does not reach inside.
juce::Path chatBubble()
{
    juce::Path tail;
    tail.startNewSubPath (150.0f, 400.0f);
    tail.lineTo (110.0f, 470.0f);
    tail.lineTo (230.0f, 400.0f);
    tail.closeSubPath();
    auto path = nested ({ rounded (32.0f, 64.0f, 448.0f, 336.0f, 72.0f), ellipse (156.0f, 232.0f, 34.0f, 34.0f), ellipse (256.0f, 232.0f, 34.0f, 34.0f), ellipse (356.0f, 232.0f, 34.0f, 34.0f) });
    path.addPath (tail);
    return path;
}

// Nesting gives a solid body, an empty ring between radii 104 and 64, and a solid lens within it;
// the small circle at the upper right is another hole. The hump ends at y 144, where the body
// starts, because an overlap would be cut out by the even-odd rule.
juce::Path camera()
{
    juce::Path path = nested ({ rounded (32.0f, 144.0f, 448.0f, 304.0f, 48.0f), ellipse (256.0f, 296.0f, 104.0f, 104.0f), ellipse (256.0f, 296.0f, 64.0f, 64.0f), ellipse (400.0f, 200.0f, 18.0f, 18.0f) });
    path.addPath (rounded (176.0f, 88.0f, 160.0f, 56.0f, 20.0f));
    return path;
}

// The parts overlap on purpose, so they are added to a plain path with the non-zero rule instead
// of going through nested(), which would punch out the overlaps.
juce::Path cloud()
{
    juce::Path path;
    path.addPath (ellipse (176.0f, 300.0f, 112.0f, 100.0f));
    path.addPath (ellipse (288.0f, 230.0f, 136.0f, 136.0f));
    path.addPath (ellipse (392.0f, 318.0f, 92.0f, 84.0f));
    path.addPath (rounded (96.0f, 300.0f, 360.0f, 102.0f, 51.0f));
    return path;
}

juce::Path people()
{
    juce::Path path;
    path.addPath (ellipse (200.0f, 160.0f, 80.0f, 80.0f));
    juce::Path shoulders;
    shoulders.startNewSubPath (48.0f, 448.0f);
    shoulders.cubicTo (48.0f, 330.0f, 110.0f, 272.0f, 200.0f, 272.0f);
    shoulders.cubicTo (290.0f, 272.0f, 352.0f, 330.0f, 352.0f, 448.0f);
    shoulders.closeSubPath();
    path.addPath (shoulders);
    path.addPath (ellipse (360.0f, 184.0f, 60.0f, 60.0f));
    juce::Path second;
    // The rear figure's inner edge meets the baseline at x 372, 20 units right of the front
    // figure's shoulder at 352. That gap keeps the two apart in a single-colour icon.
    second.startNewSubPath (372.0f, 448.0f);
    second.lineTo (480.0f, 448.0f);
    second.cubicTo (480.0f, 350.0f, 430.0f, 290.0f, 360.0f, 290.0f);
    second.cubicTo (340.0f, 290.0f, 322.0f, 294.0f, 306.0f, 302.0f);
    second.cubicTo (350.0f, 340.0f, 372.0f, 390.0f, 372.0f, 448.0f);
    second.closeSubPath();
    path.addPath (second);
    return path;
}

// The triangle is the second nested shape and therefore a hole in the disc; its corners are
// rounded before it is cut.
juce::Path playCircle()
{
    juce::Path triangle;
    triangle.addTriangle (208.0f, 160.0f, 208.0f, 352.0f, 368.0f, 256.0f);
    return nested ({ ellipse (256.0f, 256.0f, 232.0f, 232.0f), triangle.createPathWithRoundedCorners (16.0f) });
}

juce::Path download()
{
    juce::Path arrow;
    arrow.startNewSubPath (256.0f, 48.0f);
    arrow.lineTo (256.0f, 320.0f);
    juce::Path head;
    head.startNewSubPath (144.0f, 216.0f);
    head.lineTo (256.0f, 328.0f);
    head.lineTo (368.0f, 216.0f);
    juce::Path tray;
    tray.startNewSubPath (48.0f, 336.0f);
    tray.lineTo (48.0f, 448.0f);
    tray.lineTo (464.0f, 448.0f);
    tray.lineTo (464.0f, 336.0f);
    // Shaft and head overlap at the arrow's tip, so this path keeps the default non-zero rule;
    // even-odd would leave an empty patch there.
    juce::Path path = stroked (arrow, 56.0f);
    path.addPath (stroked (head, 56.0f));
    path.addPath (stroked (tray, 48.0f));
    return path;
}

// The two rectangles leave a frame 40 units wide. The flap is a V-shaped band lying wholly inside
// the inner rectangle, which makes it the third level and so filled.
juce::Path envelope()
{
    juce::Path flap;
    flap.startNewSubPath (96.0f, 152.0f);
    flap.lineTo (256.0f, 280.0f);
    flap.lineTo (416.0f, 152.0f);
    flap.lineTo (416.0f, 184.0f);
    flap.lineTo (256.0f, 312.0f);
    flap.lineTo (96.0f, 184.0f);
    flap.closeSubPath();
    return nested ({ rounded (32.0f, 96.0f, 448.0f, 320.0f, 40.0f), rounded (72.0f, 136.0f, 368.0f, 240.0f, 16.0f), flap });
}

juce::Path key()
{
    // A stroked ring keeps its hole under the non-zero rule, so ring, shaft and bits may overlap.
    juce::Path shaft;
    // The shaft starts at x 200, within the ring's material, which spans x 184 to 256 on this
    // side. Its square end is thus hidden and the hole, of radius 40, stays clear.
    shaft.startNewSubPath (200.0f, 280.0f);
    shaft.lineTo (480.0f, 280.0f);
    juce::Path path = stroked (ellipse (144.0f, 280.0f, 76.0f, 76.0f), 72.0f);
    path.addPath (stroked (shaft, 56.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    path.addPath (rounded (360.0f, 290.0f, 40.0f, 98.0f, 8.0f));
    path.addPath (rounded (432.0f, 290.0f, 40.0f, 74.0f, 8.0f));
    return path;
}

// The circles leave a ring 44 units wide, and the eyes are filled as third-level shapes inside it.
juce::Path faceBlank()
{
    return nested ({ ellipse (256.0f, 256.0f, 240.0f, 240.0f), ellipse (256.0f, 256.0f, 196.0f, 196.0f), ellipse (184.0f, 216.0f, 32.0f, 32.0f), ellipse (328.0f, 216.0f, 32.0f, 32.0f) });
}

// The inner rectangle empties the page, so the picture block and the text bars inside it come out
// filled. They must not touch each other, or the shared area would be empty.
juce::Path newspaper()
{
    auto path = nested ({ rounded (32.0f, 64.0f, 448.0f, 384.0f, 40.0f),
                          rounded (72.0f, 104.0f, 368.0f, 304.0f, 12.0f),
                          rounded (104.0f, 136.0f, 128.0f, 112.0f, 8.0f),
                          rounded (264.0f, 140.0f, 144.0f, 28.0f, 10.0f),
                          rounded (264.0f, 212.0f, 144.0f, 28.0f, 10.0f),
                          rounded (104.0f, 284.0f, 304.0f, 28.0f, 10.0f),
                          rounded (104.0f, 348.0f, 304.0f, 28.0f, 10.0f) });
    return path;
}

juce::Path gear()
{
    // One outline: eight teeth on a ring, then the hub hole.
    constexpr int teeth = 8;
    constexpr float outer = 236.0f;
    constexpr float inner = 184.0f;
    juce::Path outline;
    for (int step = 0; step < teeth * 4; ++step)
    {
        const auto angle = 2.0f * pi * static_cast<float> (step) / static_cast<float> (teeth * 4);
        // Four steps of 11.25 degrees make one tooth: steps 1 and 2 lie on the outer radius, 0 and
        // 3 on the inner one. Tip, flanks and root therefore take equal angles. Angles run
        // clockwise from the top, so step 0 is at (256, 72).
        const auto radius = (step % 4 == 1 || step % 4 == 2) ? outer : inner;
        const auto x = 256.0f + radius * std::sin (angle);
        const auto y = 256.0f - radius * std::cos (angle);
        if (step == 0)
            outline.startNewSubPath (x, y);
        else
            outline.lineTo (x, y);
    }
    outline.closeSubPath();
    return nested ({ outline.createPathWithRoundedCorners (18.0f), ellipse (256.0f, 256.0f, 80.0f, 80.0f) });
}

// One table row. The drawing function must use the same units as the view size, since the
// coordinates go into the SVG unscaled. std::function lets plain functions stand beside lambdas
// that fix an argument.
struct Icon
{
    const char* fileName;
    int viewWidth;
    int viewHeight;
    std::function<juce::Path()> draw;
};

const std::vector<Icon>& icons()
{
    // Built once, on the first call. The file name is the lookup key and need not describe the
    // drawing; names must be unique, because svgIcon() stops at the first match.
    static const std::vector<Icon> table {
        { "quillmoore-logo.svg", 512, 512, logo },
        { "chevron-left.svg", 320, 512, [] { return chevron (true); } },
        { "chevron-right.svg", 320, 512, [] { return chevron (false); } },
        { "corner.svg", 512, 512, corner },
        { "discord.svg", 512, 512, chatBubble },
        { "download.svg", 512, 512, download },
        { "envelope.svg", 512, 512, envelope },
        { "facebook.svg", 512, 512, people },
        { "instagram.svg", 512, 512, camera },
        { "key.svg", 512, 512, key },
        { "lock-solid.svg", 448, 512, [] { return padlock (true); } },
        { "meh-blank.svg", 512, 512, faceBlank },
        { "newspaper.svg", 512, 512, newspaper },
        { "settings.svg", 512, 512, gear },
        { "twitter.svg", 512, 512, cloud },
        { "unlock-solid.svg", 448, 512, [] { return padlock (false); } },
        { "youtube.svg", 512, 512, playCircle },
    };
    return table;
}
} // namespace

// Writes absolute commands with no separator between them, for example "M232 72L88 256". The fill
// rule is not part of this data, so a caller has to carry it over itself; an empty path gives an
// empty string.
juce::String toSvgPathData (const juce::Path& path)
{
    juce::String data;
    juce::Path::Iterator element (path);
    const auto point = [] (float x, float y) { return number (x) + " " + number (y); };

    // next() has to succeed before the fields can be read, and the element type tells how many
    // points are valid. Control points come first and the end point last, the order SVG expects.
    while (element.next())
    {
        switch (element.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                data << "M" << point (element.x1, element.y1);
                break;
            case juce::Path::Iterator::lineTo:
                data << "L" << point (element.x1, element.y1);
                break;
            case juce::Path::Iterator::quadraticTo:
                data << "Q" << point (element.x1, element.y1) << " " << point (element.x2, element.y2);
                break;
            case juce::Path::Iterator::cubicTo:
                data << "C" << point (element.x1, element.y1) << " " << point (element.x2, element.y2) << " " << point (element.x3, element.y3);
                break;
            case juce::Path::Iterator::closePath:
                data << "Z";
                break;
        }
    }

    return data;
}

juce::String svgIcon (const juce::String& fileName)
{
    for (const auto& icon : icons())
    {
        if (fileName != icon.fileName)
            continue;

        const auto path = icon.draw();
        juce::String svg;
        // SVG fills by the non-zero rule unless told otherwise, so the attribute is written just
        // for even-odd paths. Without it, icons built by nested() could lose their holes.
        svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << icon.viewWidth << " " << icon.viewHeight << "\">"
            << "<path" << (path.isUsingNonZeroWinding() ? "" : " fill-rule=\"evenodd\"") << " d=\"" << toSvgPathData (path) << "\"/></svg>\n";
        return svg;
    }

    // An unknown name yields an empty string, which cannot be mistaken for an icon, since a match
    // returns at least the svg element.
    return {};
}

juce::StringArray svgIconFileNames()
{
    juce::StringArray names;
    for (const auto& icon : icons())
        names.add (icon.fileName);
    return names;
}
} // namespace skin
