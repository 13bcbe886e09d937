/*
 * Composites inspection pictures of the skin from image files in a folder. renderPanelPreview uses
 * the decoded background as its canvas, lays the top bar, separators, rockers, knobs and page tabs
 * over it, and finishes with one of three pages. The helpers take design coordinates and multiply
 * them by s just before drawing; the pedal and tuning pages also move the graphics origin, inside
 * a saved state. Labels go through openSans and textPath, so loadTypefaces has to succeed before a
 * panel is rendered. renderContactSheet draws no text and does not depend on that.
 */
#include "PanelPreview.h"

#include "KnobStrips.h"
#include "PanelLayout.h"
#include "SkinCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace skin
{
namespace
{
// Pixels per design unit. Being an int, it keeps products with integer layout rectangles on whole
// pixels.
constexpr int s = layout::skinScale;

// A missing or undecodable file gives a null image. Drawing one does nothing and its width and
// height read as 0, so an absent control picture shows up as a gap in the preview.
juce::Image load (const juce::File& folder, const char* name)
{
    return juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
}

/** Draws an image at half its size at a design position, as the controls do at image scale 2. */
void place (juce::Graphics& g, const juce::Image& image, int x, int y)
{
    g.setOpacity (1.0f); // images take the opacity of the current colour
    g.drawImageAt (image, x * s, y * s);
}

// Copies one frame out of a strip whose knobFrameCount frames are stacked from top to bottom. With
// frames 100 pixels high, frame 3 is read from rows 300 to 399. Source and destination have the
// same size, so nothing is resampled. The frame has to lie in 0 to knobFrameCount - 1 to stay
// inside the strip.
void placeFrame (juce::Graphics& g, const juce::Image& strip, int x, int y, int frame)
{
    // Integer division: the strip height has to be a multiple of knobFrameCount, or the frames
    // read further down drift away from the drawn ones.
    const auto frameHeight = strip.getHeight() / knobFrameCount;
    g.setOpacity (1.0f);
    g.drawImage (strip, x * s, y * s, strip.getWidth(), frameHeight, 0, frame * frameHeight, strip.getWidth(), frameHeight);
}

// Fills the text as an outline, centred in designArea. Both the area and heightPt are in design
// units and are scaled here, so callers must not multiply by s themselves.
void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> designArea, juce::Colour colour, float heightPt, bool isBold, float horizontalScale = 0.95f)
{
    const auto font = openSans (isBold, heightPt * static_cast<float> (s)).withHorizontalScale (horizontalScale);
    g.setColour (colour);
    g.fillPath (textPath (text, font, (designArea * s).toFloat(), juce::Justification::centred));
}

// Two lines, each one design unit high, form an engraved groove: a dark one at y and a translucent
// light one directly below it. They span x 36 to 865.
void separator (juce::Graphics& g, int y)
{
    g.setColour (juce::Colour (0xff484848));
    g.fillRect (36 * s, y * s, 829 * s, s);
    g.setColour (juce::Colour (0xbfc3c3c3));
    g.fillRect (36 * s, (y + 1) * s, 829 * s, s);
}

void topBar (juce::Graphics& g, const juce::File& folder)
{
    for (const auto& strip : { layout::presetStrip, layout::rightStrip })
    {
        const auto area = (strip * s).toFloat();
        g.setColour (juce::Colour (0xff232323));
        // The inset of 2 pixels leaves room for the outline, which is stroked centred on the same
        // edge and so reaches 1 pixel further out.
        g.fillRoundedRectangle (area.reduced (2.0f), 6.0f);
        g.setColour (juce::Colour (0xff0a0a0b));
        g.drawRoundedRectangle (area.reduced (2.0f), 6.0f, 2.0f);
    }

    place (g, load (folder, "prev_off_2x.png"), 321, 35);
    place (g, load (folder, "next_on_2x.png"), 321, 49);
    place (g, load (folder, "save_off_2x.png"), 545, 35);
    place (g, load (folder, "delete_off_2x.png"), 577, 35);
    place (g, load (folder, "random_on_2x.png"), 609, 35);
    place (g, load (folder, "bell_off_2x.png"), 767, 38);
    place (g, load (folder, "more_off_2x.png"), 797, 38);
    place (g, load (folder, "bypass_on_2x.png"), 827, 38);
    label (g, "(Init)", { 350, 35, 190, 25 }, juce::Colour (0xffd2d2d2), 14.0f, false, 1.0f);

    // The pointer is null when the logo cannot be read, and the bar is then drawn without it.
    if (auto logo = juce::Drawable::createFromImageFile (folder.getChildFile ("quillmoore-logo.svg")))
    {
        logo->replaceColour (juce::Colours::black, juce::Colour (0xff252527));
        logo->drawWithin (g, juce::Rectangle<float> (38.0f, 30.0f, 35.0f, 35.0f) * static_cast<float> (s), juce::RectanglePlacement::centred, 1.0f);
    }

    g.setColour (juce::Colour (0xff252527));
    g.fillPath (textPath ("CANTIFLORA", openSans (true, 27.0f * s).withExtraKerningFactor (0.01f), juce::Rectangle<float> (73.0f, 25.0f, 150.0f, 45.0f) * static_cast<float> (s), juce::Justification::centredLeft));
}

// Stand-alone drawing of the keys from plain rectangles; no image file is needed.
void keyboard (juce::Graphics& g)
{
    const auto area = layout::keyboard * s;
    g.setColour (juce::Colours::black);
    // The black ground stays visible as the gaps: each white key is inset by 1 pixel on either
    // side, which leaves 2 pixels between neighbours.
    g.fillRect (area);
    const auto keyWidth = 42 * s;
    for (int key = 0; key * keyWidth < area.getWidth(); ++key)
    {
        const auto x = area.getX() + 14 * s + key * keyWidth;
        g.setColour (juce::Colour (0xfff4f1ea));
        g.fillRect (x + 1, area.getY() + 2, keyWidth - 2, area.getHeight() - 4);
        const auto note = key % 7;
        // Counting white keys from C, 2 is E and 6 is B, and no black key follows those two.
        if (note != 2 && note != 6)
        {
            g.setColour (juce::Colour (0xff151515));
            g.fillRect (x + keyWidth * 2 / 3, area.getY() + 2, keyWidth * 2 / 3, area.getHeight() * 6 / 10);
        }
    }
}

// Draws the tray, the emblem and the lamp in window coordinates first, then the three effect
// tiles, each in its own coordinate system.
void pedalPage (juce::Graphics& g, const juce::File& folder)
{
    g.setOpacity (1.0f);
    g.drawImage (load (folder, "indent.png"), (layout::pedalIndent * s).toFloat(), juce::RectanglePlacement::centred);
    g.drawImage (load (folder, "logo_embossed.png"), (layout::embossedLogo * s).toFloat(), juce::RectanglePlacement::centred);
    place (g, load (folder, "fx_on.png"), layout::fxLamp.getX(), layout::fxLamp.getY());
    label (g, "ON", { 47, 490, 47, 20 }, juce::Colour (0xffa9afb2), 12.5f, false);
    label (g, "FX", { 47, 564, 47, 40 }, juce::Colour (0xffa9afb2), 14.0f, true);

    struct Tile
    {
        const char* picture;
        const char* knobStrip;
        juce::Colour labelColour;
        bool isFlanger;
        bool isEnabled;
    };
    // Sample states chosen so that one picture shows both looks: the first and third tiles are on,
    // the middle one is off and gets the dimming layer.
    const Tile tiles[] = { { "echo.png", "echo_knob.png", juce::Colour (0xff9c9ea4), false, true },
                           { "phaser.png", "phase_knob.png", juce::Colour (0xff9da9b8), false, false },
                           { "flange.png", "flange_knob.png", juce::Colour (0xffc6c696), true, true } };

    for (int slot = 0; slot < 3; ++slot)
    {
        const auto& tile = tiles[slot];
        const auto origin = layout::routingPage.getPosition() + juce::Point<int> (slot * layout::tileWidth + layout::tileLeft, layout::tileTop);

        // setOrigin adds to the current origin, so each tile has to restore the state; otherwise
        // the second tile would be offset by the first one's position as well.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (origin * s);
        g.setOpacity (1.0f);
        // Fitted without distortion and centred. At a scale of 2 the box is 480 x 290 pixels, so a
        // 460 x 290 picture keeps its size and starts 10 pixels in, which is 5 design units.
        g.drawImage (load (folder, tile.picture), juce::Rectangle<float> (0.0f, 0.0f, 240.0f, 145.0f) * static_cast<float> (s), juce::RectanglePlacement::centred);
        place (g, load (folder, tile.isEnabled ? "stomp_on.png" : "stomp_off.png"), layout::stompToggle.x, layout::stompToggle.y);

        const auto strip = load (folder, tile.knobStrip);
        const auto& knobs = tile.isFlanger ? layout::flangerKnobs : layout::echoPhaserKnobs;
        const auto frameHeight = strip.getHeight() / knobFrameCount;
        for (std::size_t k = 0; k < knobs.size(); ++k)
        {
            // Successive knobs show frames 20, 60, 100 and so on, so that they point in different
            // directions.
            placeFrame (g, strip, knobs[k].x, knobs[k].y, 20 + 40 * static_cast<int> (k));
            const auto bottom = knobs[k].y + frameHeight / s;
            // The label is 10 units wider than the knob on both sides. It starts 3 units below the
            // frame on the flanger, and 3 units above the frame's lower edge on the other two.
            label (g, knobs[k].label, { knobs[k].x - 10, tile.isFlanger ? bottom + 3 : bottom - 3, strip.getWidth() / s + 20, 20 }, tile.labelColour, 12.5f, true);
        }

        if (slot == 0)
            place (g, load (folder, "sync_on.png"), layout::syncButton.x, layout::syncButton.y);

        // Comes last in the tile so that the grey layer also dims the toggle, knobs and labels
        // already drawn.
        if (! tile.isEnabled)
        {
            g.setColour (juce::Colour (0xff555555).withAlpha (0.35f));
            g.fillRoundedRectangle (juce::Rectangle<float> (14.0f, 15.0f, 214.0f, 124.0f) * static_cast<float> (s), 10.0f * s);
        }
    }
}
// All positions below are relative to the page's top left corner, because the origin moves there
// until the function returns.
void tuningPage (juce::Graphics& g, const juce::File& folder)
{
    const auto page = layout::tuningPage;
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (page.getPosition() * s);

    const auto area = juce::Rectangle<float> (2.0f, 2.0f, static_cast<float> (page.getWidth() - 4), static_cast<float> (page.getHeight() - 4)) * static_cast<float> (s);
    g.setColour (juce::Colour (0xff292a2a).darker (0.07f));
    g.fillRoundedRectangle (area, 9.0f * s);
    g.setColour (juce::Colour (0xffd2d2d2).darker (0.4f).withAlpha (0.45f));
    g.drawRoundedRectangle (area, 9.0f * s, static_cast<float> (s));
    // Divides the page at x 318: global settings to the left, the twelve note knobs to the right.
    g.drawLine (318.0f * s, 2.0f * s, 318.0f * s, static_cast<float> ((page.getHeight() - 2) * s), static_cast<float> (s));

    const auto bare = load (folder, "knob_bare.png");
    const auto small = load (folder, "knob_small.png");
    const auto small3 = load (folder, "small_knob3.png");
    const char* notes[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    int x = 337;
    for (int note = 0; note < 12; ++note)
    {
        const bool isBlack = note == 1 || note == 3 || note == 6 || note == 8 || note == 10;
        // The knobs of the black keys sit 70 units above those of the white keys, like the rows of
        // a keyboard.
        const auto y = isBlack ? 11 : 81;
        placeFrame (g, bare, x, y, 48 + note * 3);
        label (g, notes[note], { x - 10, y + 52, 70, 16 }, juce::Colour (0xffd2d2d2), 14.0f, true);
        // The double step after E fills the place of the black key that does not exist between E
        // and F. The white notes therefore stay 74 apart: C at 337, D at 411, E at 485, F at 559.
        x += note == 4 ? 74 : 37;
    }

    place (g, load (folder, "switch_on.png"), 33, 24);
    label (g, "GLOBAL", { -7, 48, 119, 18 }, juce::Colour (0xffd2d2d2), 14.0f, true);
    label (g, "SETTINGS", { -7, 66, 119, 18 }, juce::Colour (0xffd2d2d2), 14.0f, true);
    placeFrame (g, small, 93, 8, 64);
    label (g, "TUNE", { 83, 68, 85, 16 }, juce::Colour (0xffd2d2d2), 14.0f, true);
    placeFrame (g, small, 173, 8, 30);
    label (g, "DRIFT", { 163, 68, 85, 16 }, juce::Colour (0xffd2d2d2), 14.0f, true);
    placeFrame (g, small3, 253, 8, 90);
    label (g, "RATE", { 243, 54, 71, 16 }, juce::Colour (0xffd2d2d2), 14.0f, true);
    place (g, load (folder, "button_off.png"), 68, 103);
    label (g, "RESET", { 53, 138, 64, 16 }, juce::Colour (0xffd2d2d2), 14.0f, true);
    place (g, load (folder, "button_on.png"), 133, 103);
    label (g, "RANDOM", { 118, 138, 64, 16 }, juce::Colour (0xffd2d2d2), 14.0f, true);
    placeFrame (g, small3, 210, 92, 20);
    label (g, "AMOUNT", { 200, 138, 71, 16 }, juce::Colour (0xffd2d2d2), 14.0f, true);
}
} // namespace

// Draws the same file list twice on a 1440 x 1440 sheet, the upper half light and the lower half
// dark. Each half has 12 x 6 cells, so it holds 72 files.
juce::Image renderContactSheet (const juce::File& folder)
{
    constexpr int cell = 120;
    constexpr int columns = 12;
    constexpr int rows = 6;
    auto sheet = juce::Image (juce::Image::ARGB, cell * columns, cell * rows * 2, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xffd8d4cc));
    g.setColour (juce::Colour (0xff232323));
    g.fillRect (0, cell * rows, sheet.getWidth(), cell * rows);

    juce::Array<juce::File> files;
    // The limit of 20000 bytes keeps large pictures off the sheet. Subfolders are not searched.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.svg;*.png"))
        if (entry.getFile().getSize() < 20000)
            files.add (entry.getFile());
    // Directory iteration promises no order; sorting gives a file the same cell from run to run.
    std::sort (files.begin(), files.end());

    for (const auto isDark : { false, true })
    {
        int index = 0;
        for (const auto& file : files)
        {
            // Index 14 falls in column 2, row 1: its cell starts at (240, 120) in the light half
            // and at (240, 840) in the dark half, six rows lower.
            const auto area = juce::Rectangle<float> (static_cast<float> ((index % columns) * cell), static_cast<float> ((index / columns + (isDark ? rows : 0)) * cell), cell, cell).reduced (14.0f);
            // Advances before anything is loaded, so an unreadable file leaves an empty cell and
            // the others keep their places in both halves.
            ++index;
            if (file.hasFileExtension ("svg"))
            {
                if (auto icon = juce::Drawable::createFromImageFile (file))
                {
                    // Replaces black and leaves other colours as they are. The icon is loaded
                    // afresh for each half because this changes the drawable itself.
                    icon->replaceColour (juce::Colours::black, isDark ? juce::Colour (0xffd2d2d2) : juce::Colour (0xff202020));
                    icon->drawWithin (g, area.reduced (10.0f), juce::RectanglePlacement::centred, 1.0f);
                }
            }
            else
            {
                g.setOpacity (1.0f);
                g.drawImage (juce::ImageFileFormat::loadFrom (file), area, juce::RectanglePlacement::centred);
            }
        }
    }

    return sheet;
}

// Page 1 selects the tuning page and page 2 the pedals. Any other number falls back to the
// keyboard, but a tab lights up only for 0 to 2.
juce::Image renderPanelPreview (const juce::File& folder, int page)
{
    // This image is both the background and the canvas, so the file has to load, and its pixel
    // size becomes the size of the preview.
    auto image = load (folder, "background.png").convertedToFormat (juce::Image::ARGB);
    juce::Graphics g (image);

    topBar (g, folder);
    separator (g, layout::separatorY[0]);
    separator (g, layout::separatorY[1]);

    const auto rockerOff = load (folder, "button_top_on.png");
    const auto rockerOn = load (folder, "button_bottom_on.png");
    for (std::size_t i = 0; i < layout::rockers.size(); ++i)
    {
        const auto& rocker = layout::rockers[i];
        // A fixed sample pattern: rockers 0, 3, 4, 6, 9 and so on are shown pressed, with a
        // coloured label.
        const bool isOn = i % 3 == 0 || i == 4;
        place (g, isOn ? rockerOn : rockerOff, rocker.x, layout::rockerY);
        label (g, rocker.label, { rocker.x - 10, layout::rockerY + 60, layout::rockerWidth + 20, 16 }, juce::Colour (isOn ? 0xffbd7000 : 0xff262526), 14.0f, true);
    }

    const auto& speaker = layout::speakerSwitch;
    place (g, load (folder, "button_red_on.png"), speaker.getX(), speaker.getY());
    label (g, "SPEAKERS", { speaker.getX() - 20, speaker.getY() + 71, speaker.getWidth() + 40, 16 }, juce::Colour (0xffbd7000), 14.0f, true);

    // Indexed by the numeric value of knob.skin, so the order here must follow the enumerators of
    // layout::KnobSkin.
    const juce::Image strips[] = { load (folder, "knob_big.png"), load (folder, "knob_small.png"), load (folder, "knob_bare.png") };
    int frame = 0;
    for (const auto& knob : layout::panelKnobs)
    {
        const auto& strip = strips[static_cast<int> (knob.skin)];
        placeFrame (g, strip, knob.x, knob.y, frame);
        // Gives neighbouring knobs different positions; the remainder keeps the frame inside the
        // strip.
        frame = (frame + 37) % knobFrameCount;

        const auto width = strip.getWidth() / s;
        const auto bottom = knob.y + strip.getHeight() / knobFrameCount / s;
        const bool isOnPlate = knob.skin == layout::KnobSkin::bare;
        const auto y = isOnPlate ? bottom + 2 : (knob.skin == layout::KnobSkin::small ? bottom - 1 : bottom);
        label (g, knob.label, { knob.x - 10, y, width + 20, 16 }, juce::Colour (isOnPlate ? 0xffd2d2d2 : 0xff262526), 14.0f, true);
    }

    // The vibrato link.
    const auto link = (layout::vibratoLink * s).toFloat();
    // An angle line: from the lower left along the bottom, then up the right side.
    juce::Path linkPath;
    linkPath.startNewSubPath (link.getX() + 4.0f * s, link.getBottom() - 3.0f * s);
    linkPath.lineTo (link.getRight() - 2.0f * s, link.getBottom() - 3.0f * s);
    linkPath.lineTo (link.getRight() - 2.0f * s, link.getY() + 2.0f * s);
    g.setColour (juce::Colour (0xff262526));
    g.strokePath (linkPath, juce::PathStrokeType (1.25f * s));
    // The dot is 4 units wide and centred on the point where the line starts, 4 units in and 3 up
    // from the lower left corner.
    g.fillEllipse (link.getX() + 2.0f * s, link.getBottom() - 5.0f * s, 4.0f * s, 4.0f * s);

    const auto tabOn = load (folder, "keys_on.png");
    const auto tabOff = load (folder, "keys_off.png");
    const char* pageNames[] = { "KEYS", "TUNE", "FX" };
    for (int tab = 0; tab < 3; ++tab)
    {
        const auto y = layout::pageTabY[static_cast<std::size_t> (tab)];
        place (g, tab == page ? tabOn : tabOff, layout::pageTabX, y);
        // The text is laid out horizontally in an 80 x 30 box and then turned a quarter
        // counterclockwise about its centre, so it reads upwards and covers 30 x 80 units around
        // the same point.
        const auto area = juce::Rectangle<float> (static_cast<float> (layout::pageTabX - 24), static_cast<float> (y + 12), 80.0f, 30.0f) * static_cast<float> (s);
        const auto text = textPath (pageNames[tab], openSans (false, 14.0f * s), area, juce::Justification::centred);
        g.setColour (juce::Colour (tab == page ? 0xffffac5c : 0xffc1c1c1));
        g.fillPath (text, juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, area.getCentreX(), area.getCentreY()));
    }

    if (page == 2)
        pedalPage (g, folder);
    else if (page == 1)
        tuningPage (g, folder);
    else
        keyboard (g);

    return image;
}
} // namespace skin
