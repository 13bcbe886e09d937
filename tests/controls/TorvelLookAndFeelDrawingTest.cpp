// How the look-and-feel draws buttons and popup menus: painted into images and checked pixel by
// pixel.
#include "controls/TorvelLookAndFeel.h"

#include "PixelProbe.h"

#include <gtest/gtest.h>

using namespace pixelprobe;

namespace
{
// Calls the look-and-feel's drawing methods directly on blank images and checks the pixels they
// leave, so no window has to open. The images start transparent, which lets a probe tell "nothing
// drawn here" from a drawn colour. Where a button and the look-and-feel could both supply a
// colour, the tests give them different ones, so the pixel shows which was used. Text is checked
// by the bounds and peak alpha of its ink, with some slack, because glyph edges are anti-aliased
// and letters rarely fill their box.
class TorvelLookAndFeelDrawingTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    torvel::TorvelLookAndFeel lookAndFeel;
};

/** A wide red bar: an icon whose centred placement in the square icon column leaves its middle rows
    free. */
std::unique_ptr<juce::Drawable> wideBarIcon()
{
    // The bar is ten times as wide as high, so fitted into a column 22 pixels wide it is only
    // about 2 pixels high.
    auto icon = std::make_unique<juce::DrawableRectangle>();
    icon->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 10.0f)));
    icon->setFill (juce::Colours::red);
    return icon;
}
} // namespace

TEST_F (TorvelLookAndFeelDrawingTest, TextButtonBackgroundFillOutlineAndCorners)
{
    // The outline comes from the look-and-feel, never from the button.
    lookAndFeel.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff808080));

    // The fill has alpha 0.9 (0xe6) when enabled and 0.5 (0x80) when disabled. Highlighting
    // darkens the fill to about 0.87 of each channel, so 0x40 becomes 0x37, and leaves the outline
    // alone; pressing does the reverse and darkens the outline from 0x80 to 0x6a.
    struct Case
    {
        const char* name;
        bool enabled, highlighted, down;
        int connected;
        juce::uint32 fill, outline;
        // A corner is square as soon as one of the two sides meeting there is connected. Top and
        // right together therefore square three corners and leave only the bottom left one round.
        bool squareTopLeft, squareTopRight, squareBottomLeft, squareBottomRight;
    } const cases[] = {
        { "normal", true, false, false, 0, 0xe64080c0, 0xff808080, false, false, false, false },
        { "highlighted", true, true, false, 0, 0xe6376fa6, 0xff808080, false, false, false, false },
        { "down", true, false, true, 0, 0xe64080c0, 0xff6a6a6a, false, false, false, false },
        { "disabled", false, false, false, 0, 0x804080c0, 0xff808080, false, false, false, false },
        { "connected left", true, false, false, juce::Button::ConnectedOnLeft, 0xe64080c0, 0xff808080, true, false, true, false },
        { "connected top and right", true, false, false, juce::Button::ConnectedOnTop | juce::Button::ConnectedOnRight, 0xe64080c0, 0xff808080, true, true, false, true },
        { "connected bottom", true, false, false, juce::Button::ConnectedOnBottom, 0xe64080c0, 0xff808080, false, false, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button;
        // Red would show up in the outline probes if the button's own colour were used.
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
        button.setBounds (0, 0, 60, 24);
        button.setEnabled (c.enabled);
        button.setConnectedEdges (c.connected);

        auto image = blankImage (60, 24);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, juce::Colour (0xff4080c0), c.highlighted, c.down);

        // The centre shows the fill, while the first column and the first row show the outline,
        // which is one pixel wide at the very edge.
        EXPECT_TRUE (pixelIs (image, 30, 12, c.fill));
        EXPECT_TRUE (pixelIs (image, 0, 12, c.outline));
        EXPECT_TRUE (pixelIs (image, 30, 0, c.outline));
        // The probe lies one pixel in from the corner: inside the outline when the corner is
        // square, outside the curve when it is round. The round case gets more tolerance because
        // the anti-aliased curve may just touch that pixel.
        const auto corner = [&] (int x, int y, bool square) { return pixelIs (image, x, y, square ? c.fill : 0x00000000, square ? 3 : 8); };
        EXPECT_TRUE (corner (1, 1, c.squareTopLeft));
        EXPECT_TRUE (corner (58, 1, c.squareTopRight));
        EXPECT_TRUE (corner (1, 22, c.squareBottomLeft));
        EXPECT_TRUE (corner (58, 22, c.squareBottomRight));
    }

    // A button with a side of 1 or 0 pixels draws nothing, even highlighted and pressed. The image
    // is larger than the button, so drawing outside its bounds would be noticed too.
    for (const auto& size : { juce::Point<int> (1, 24), juce::Point<int> (60, 1), juce::Point<int> (0, 0) })
    {
        juce::TextButton button;
        button.setSize (size.x, size.y);
        auto image = blankImage (60, 24);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::white, true, true);
        EXPECT_TRUE (isBlank (image)) << size.toString();
    }
}

TEST_F (TorvelLookAndFeelDrawingTest, TextButtonTextIsCentredInTheButtonsOnColour)
{
    // The on colour is expected whether or not the button is toggled, and the red off colour would
    // fail the ink check. Alpha is given as a range because thin strokes may not cover a pixel
    // fully; disabled text peaks at about half.
    struct Case
    {
        const char* name;
        juce::String text;
        bool enabled, toggled;
        int minAlpha, maxAlpha;
    } const cases[] = {
        { "off", "Play", true, false, 230, 255 },
        { "on", "Play", true, true, 230, 255 },
        { "disabled", "Play", false, false, 100, 130 },
        { "too long", "A text far too long for a button of this width", true, false, 230, 255 },
    };
    // The smaller side is 30, and 30 / 8 + 2 in whole numbers is 5, so the horizontal indent is 5
    // and the vertical one is held to 4. The ink must lie within x 5 to 115 and y 4 to 26, which
    // the long text can only do by being fitted.
    constexpr int width = 120, height = 30;
    constexpr int indent = 5, yIndent = 4; // the smaller side / 8 + 2, and at most 4
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button (c.text);
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff2040a0));
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
        button.setBounds (0, 0, width, height);
        button.setEnabled (c.enabled);
        button.setToggleState (c.toggled, juce::dontSendNotification);

        auto image = blankImage (width, height);
        juce::Graphics g (image);
        lookAndFeel.drawButtonText (g, button, false, false);

        const auto ink = inkBounds (image, image.getBounds());
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_TRUE (juce::Rectangle<int> (indent, yIndent, width - 2 * indent, height - 2 * yIndent).contains (ink)) << ink.toString();
        // The ink's centre can differ a little from the text box's centre: the letters' side
        // margins shift it sideways, and the tail of the y in "Play" shifts it vertically.
        EXPECT_NEAR (ink.getCentreX(), width / 2, 2);
        EXPECT_NEAR (ink.getCentreY(), height / 2, 3);

        const auto most = maxAlpha (image, image.getBounds());
        EXPECT_GE (most, c.minAlpha);
        EXPECT_LE (most, c.maxAlpha);
        EXPECT_TRUE (inkIsAll (image, 0xff2040a0));
    }
}

TEST_F (TorvelLookAndFeelDrawingTest, ToggleButtonTickCircleDotAndText)
{
    // The circle in the look-and-feel's text colour, the dot in its tick colour, the text in the
    // button's own text colour.
    lookAndFeel.setColour (juce::ToggleButton::textColourId, juce::Colour (0xff00a000));
    lookAndFeel.setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffa00000));

    // tickWidth is 1.1 times the smaller of 14 and three quarters of the height. A height of 16
    // gives 12 and so 13.2, while 19 gives 14.25, which is held to 14 and so 15.4, the same as for
    // 40.
    struct Case
    {
        int height;
        bool ticked, enabled;
        float tickWidth;
        int textX;
    } const cases[] = {
        { 40, true, true, 15.4f, 20 },
        { 40, false, true, 15.4f, 20 },
        { 19, true, true, 15.4f, 20 },
        { 16, true, true, 13.2f, 18 },
        { 12, true, true, 9.9f, 14 },
        { 24, true, false, 15.4f, 20 },
    };
    constexpr int width = 160;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "height " << c.height << (c.ticked ? " ticked" : "") << (c.enabled ? "" : " disabled"));
        juce::ToggleButton button ("Reverb");
        button.setColour (juce::ToggleButton::textColourId, juce::Colour (0xff0000c0));
        button.setBounds (0, 0, width, c.height);
        button.setToggleState (c.ticked, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        auto image = blankImage (width, c.height);
        juce::Graphics g (image);
        lookAndFeel.drawToggleButton (g, button, false, false);

        // The circle: diameter 0.7 tickWidth, its left edge 2 pixels left of x = 4, centred on the
        // button's middle plus half a pixel.
        const auto diameter = 0.7f * c.tickWidth;
        // For a tickWidth of 15.4 the diameter is 10.78, so the centre is at x 7.39, and at a
        // height of 40 it is at y 20.5. The ring's ink should then run from about 1.5 to 13.3,
        // half a pixel beyond the circle on either side.
        const auto centreX = 2.0f + diameter * 0.5f;
        const auto centreY = static_cast<float> (c.height) * 0.5f + 0.5f;
        const auto ring = inkBounds (image, { 0, 0, c.textX, c.height }, 60);
        EXPECT_NEAR (ring.getX(), 1.5f, 1.0f);
        EXPECT_NEAR (ring.getRight(), 2.0f + diameter + 0.5f, 1.0f);
        EXPECT_NEAR (static_cast<float> (ring.getY() + ring.getBottom()) * 0.5f, centreY, 1.0f);
        const auto ringPixel = image.getPixelAt (ring.getX(), juce::roundToInt (centreY - 0.5f));
        // Comparing channels instead of exact colours works for an anti-aliased pixel of any
        // alpha. Black or the button's blue would fail as well, since their green is not above
        // zero.
        EXPECT_GT (ringPixel.getGreen(), 3 * ringPixel.getRed()) << ringPixel.toDisplayString (true);

        const auto dot = image.getPixelAt (static_cast<int> (centreX), static_cast<int> (centreY));
        if (c.ticked)
        {
            // At a height of 12 the dot is too small to be sure of filling the pixel, so less
            // alpha is enough. The disabled button's dot must still be opaque; it is the text that
            // fades.
            EXPECT_GT (dot.getAlpha(), c.height > 12 ? 250 : 40);
            EXPECT_GT (dot.getRed(), 3 * dot.getGreen()) << dot.toDisplayString (true);
        }
        else
        {
            // Without a tick the circle is an outline only, so its centre stays fully transparent.
            EXPECT_EQ (dot.getAlpha(), 0);
        }

        // The text starts at the tick width truncated + 5, in the button's colour, at half opacity
        // when disabled; nothing between the circle and the text.
        const auto text = inkBounds (image, { c.textX, 0, width - c.textX, c.height });
        EXPECT_GE (text.getX(), c.textX);
        // The letter R starts slightly right of its origin, hence the 3 pixels of slack.
        EXPECT_LE (text.getX(), c.textX + 3);
        EXPECT_TRUE (inkBounds (image, { ring.getRight() + 1, 0, c.textX - ring.getRight() - 1, c.height }, 1).isEmpty());
        const auto textAlpha = maxAlpha (image, { c.textX, 0, width - c.textX, c.height });
        EXPECT_NEAR (textAlpha, c.enabled ? 255 : 128, c.enabled ? 25 : 3);
    }
}

TEST_F (TorvelLookAndFeelDrawingTest, PopupMenuItemsHighlightTickIconAndSeparator)
{
    const auto icon = wideBarIcon();
    const juce::Colour blue (0xff0000c0);

    // A tolerance of 255 is a marker, not a real tolerance: it selects the looser check in the
    // loop below, meant for the edge of the thin icon bar.
    struct Probe
    {
        int x, y;
        juce::uint32 argb;
        int tolerance = 3;
    };
    struct Case
    {
        const char* name;
        int height;
        bool separator, active, highlighted, ticked, withIcon;
        // Null means that the look-and-feel's own text colour is used. A given colour also tints
        // the tick dot, but gives way to the highlighted text colour while the item is
        // highlighted.
        const juce::Colour* textColour;
        std::vector<Probe> probes;
    };
    // An item that is not highlighted paints no background, so untouched pixels stay transparent.
    const juce::uint32 none = 0x00000000;
    // The tick dot is probed at x = height / 2 + 5 and y = height / 2 - 1, so it moves from (17,
    // 11) at 24 high to (25, 19) at 40 high. An inactive item's dot has alpha 0.3 (0x4c), but its
    // highlight is still drawn in full. A separator is a single row at (height - 1) / 2, row 4 for
    // 10 and row 5 for 11, from x 5 to 194, and it ignores highlight and tick.
    const Case cases[] = {
        { "plain", 24, false, true, false, false, false, nullptr, { { 17, 11, none }, { 7, 12, none } } },
        { "ticked", 24, false, true, false, true, false, nullptr, { { 17, 11, 0xff202020 }, { 16, 10, 0xff202020 }, { 21, 11, none } } },
        // Highlight: (5, 3) to (195, 21), radius 3.
        { "highlighted", 24, false, true, true, false, false, nullptr, { { 7, 12, 0xffc6c6c6 }, { 100, 3, 0xffc6c6c6 }, { 100, 20, 0xffc6c6c6 }, { 194, 12, 0xffc6c6c6 }, { 3, 12, none }, { 196, 12, none }, { 100, 1, none }, { 100, 22, none } } },
        { "highlighted ticked", 24, false, true, true, true, false, nullptr, { { 17, 11, 0xff151515 }, { 7, 12, 0xffc6c6c6 } } },
        { "inactive ticked", 24, false, false, false, true, false, nullptr, { { 17, 11, 0x4c202020, 4 } } },
        { "inactive highlighted", 24, false, false, true, false, false, nullptr, { { 7, 12, 0xffc6c6c6 } } },
        { "own text colour", 24, false, true, false, true, false, &blue, { { 17, 11, 0xff0000c0 } } },
        { "own text colour highlighted", 24, false, true, true, true, false, &blue, { { 17, 11, 0xff151515 } } },
        // The icon shows and the tick dot does not.
        { "icon and tick", 24, false, true, false, true, true, nullptr, { { 17, 9, none }, { 17, 14, none }, { 16, 12, 0xffff0000, 255 } } },
        { "tall item", 40, false, true, false, true, false, nullptr, { { 25, 19, 0xff202020 }, { 17, 11, none } } },
        { "separator 10 high", 10, true, true, false, false, false, nullptr, { { 100, 4, 0x4c202020 }, { 5, 4, 0x4c202020 }, { 194, 4, 0x4c202020 }, { 4, 4, none }, { 195, 4, none }, { 100, 3, none }, { 100, 5, none } } },
        { "separator 11 high", 11, true, true, true, true, false, nullptr, { { 100, 5, 0x4c202020 }, { 100, 4, none }, { 100, 6, none }, { 7, 6, none } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto image = blankImage (200, c.height);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, c.height }, c.separator, c.active, c.highlighted, c.ticked, false, "Item", {}, c.withIcon ? icon.get() : nullptr, c.textColour);
        for (const auto& p : c.probes)
        {
            if (p.tolerance == 255) // only the hue and enough alpha: an anti-aliased edge
            {
                const auto pixel = image.getPixelAt (p.x, p.y);
                EXPECT_GT (pixel.getAlpha(), 100) << p.x << ", " << p.y;
                // An edge pixel is blended only in its alpha, so making it opaque gives back the
                // pure icon colour for an exact comparison.
                EXPECT_EQ (pixel.withAlpha (1.0f).getARGB(), p.argb) << p.x << ", " << p.y;
                continue;
            }
            EXPECT_TRUE (pixelIs (image, p.x, p.y, p.argb, p.tolerance));
        }
    }
}

TEST_F (TorvelLookAndFeelDrawingTest, PopupMenuItemTextArrowAndShortcutLayout)
{
    constexpr int width = 200, height = 24;
    // Each call draws on a fresh image, so the ink measured belongs to that one item.
    const auto draw = [this] (const juce::String& text, const juce::String& shortcut, bool subMenu, bool active) {
        auto image = blankImage (width, height);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, width, height }, false, active, false, false, subMenu, text, shortcut, nullptr, nullptr);
        return image;
    };
    // Icon column 22 wide: the text column starts at 1 + 22 + 7 and is 176 - 9 wide.
    constexpr int textLeft = 30, textRight = 197, middleY = 11;

    const auto plain = draw ("Item", {}, false, true);
    const auto text = inkBounds (plain, plain.getBounds());
    EXPECT_GE (text.getX(), textLeft);
    EXPECT_LE (text.getX(), textLeft + 2);
    EXPECT_NEAR (text.getCentreY(), middleY, 2);
    EXPECT_GT (maxAlpha (plain, plain.getBounds()), 230);

    const auto inactive = draw ("Item", {}, false, false);
    // The peak is compared with the active item's measured peak rather than with 255, because the
    // strokes may not reach full alpha in either image.
    EXPECT_NEAR (maxAlpha (inactive, inactive.getBounds()), 0.3f * static_cast<float> (maxAlpha (plain, plain.getBounds())), 3.0f);

    // The arrow: 0.6 a wide for a = 0.65 of the font's ascent, its left edge r + 5 left of the
    // text column's end (r = a truncated); the text is fitted into what remains, r narrower.
    const auto a = 0.65f * lookAndFeel.getPopupMenuFont().getAscent();
    const auto r = static_cast<int> (a);
    // The content ends at 23 + 176 = 199. If a were 10.4, r would be 10 and the arrow would start
    // at 184 and be about 6 pixels wide.
    const auto arrowX = 23 + 176 - r - 5;
    const auto sub = draw ("Sub", {}, true, true);
    // The search starts 3 pixels left of the arrow, so finding its first ink exactly at arrowX
    // also shows that the gap before it is empty.
    const auto arrow = inkBounds (sub, { arrowX - 3, 0, width - arrowX + 3, height });
    EXPECT_EQ (arrow.getX(), arrowX);
    EXPECT_NEAR (static_cast<float> (arrow.getRight()), static_cast<float> (arrowX) + 0.6f * a, 1.0f);
    EXPECT_NEAR (static_cast<float> (arrow.getHeight()), a, 1.5f);
    EXPECT_NEAR (arrow.getCentreY(), 12, 1);
    // The measured area stops 3 pixels short of the arrow, so that the arrow is not counted as
    // text.
    const auto squeezed = inkBounds (draw ("An item text far too long to fit beside its arrow", {}, true, true), { 0, 0, arrowX - 3, height });
    EXPECT_LE (squeezed.getRight(), textRight - r);
    // The text must also come close to the end of its narrowed column; text cut off much too early
    // would fail here.
    EXPECT_GE (squeezed.getRight(), textRight - r - 8);

    // The shortcut: right-aligned in the same column, three quarters as high as the item text.
    const auto withShortcut = draw ({}, "S", false, true);
    const auto mainS = inkBounds (draw ("S", {}, false, true), { 0, 0, width, height });
    const auto shortcutS = inkBounds (withShortcut, withShortcut.getBounds());
    EXPECT_LE (shortcutS.getRight(), textRight);
    EXPECT_GE (shortcutS.getRight(), textRight - 3);
    // The same letter is measured in both places, so the ratio of the ink heights is the ratio of
    // the font sizes. Heights are whole pixels, 9 against 12 for instance, which is why the
    // tolerance is wide.
    EXPECT_NEAR (static_cast<float> (shortcutS.getHeight()) / static_cast<float> (mainS.getHeight()), 0.75f, 0.1f);
    EXPECT_NEAR (shortcutS.getCentreY(), middleY, 2);
}

TEST_F (TorvelLookAndFeelDrawingTest, PopupMenuBackgroundAndSectionHeader)
{
    auto background = blankImage (120, 80);
    {
        juce::Graphics g (background);
        lookAndFeel.drawPopupMenuBackground (g, 120, 80);
    }
    EXPECT_TRUE (pixelIs (background, 60, 40, 0xffd2d2d2));
    const auto edge = background.getPixelAt (60, 0);
    // The outline must be more than 10 levels darker than the fill's 0xd2, and the next check
    // wants the same shade on the left edge as on the top.
    EXPECT_LT (edge.getRed(), 0xd2 - 10) << "the faint outline";
    EXPECT_EQ (edge.getRed(), background.getPixelAt (0, 40).getRed());
    // The corner pixel lies partly or wholly outside the rounded shape, so it cannot be opaque.
    EXPECT_LT (background.getPixelAt (0, 0).getAlpha(), 0xff) << "rounded corners";

    // The header: bold, bottom-left in (12, 0, width - 16, height * 0.8).
    auto header = blankImage (200, 30);
    {
        juce::Graphics g (header);
        lookAndFeel.drawPopupMenuSectionHeader (g, { 0, 0, 200, 30 }, "Header");
    }
    const auto ink = inkBounds (header, header.getBounds());
    // The descent is needed because the text's box ends at 30 * 0.8 = 24 but "Header" has no
    // letter below the baseline, so its ink ends one descent higher.
    const auto descent = juce::Font (torvel::TorvelLookAndFeel::boldTypeface()).withHeight (16.0f).getDescent();
    EXPECT_GE (ink.getX(), 12);
    EXPECT_LE (ink.getX(), 14);
    EXPECT_NEAR (static_cast<float> (ink.getBottom()), 24.0f - descent, 1.5f);
    EXPECT_GT (maxAlpha (header, header.getBounds()), 250);

    // Bold: the same text drawn in the regular face has thinner strokes, so less ink.
    const auto inkSum = [] (const juce::Image& image) {
        // Summing alpha weighs each pixel by how much of it a stroke covers, so anti-aliased edges
        // count in part.
        int64_t sum = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getAlpha();
        return sum;
    };
    auto regular = blankImage (200, 30);
    {
        juce::Graphics g (regular);
        g.setFont (juce::Font (torvel::TorvelLookAndFeel::regularTypeface()).withHeight (16.0f));
        g.setColour (juce::Colour (0xff202020));
        // Same text, height and box as the header: 200 - 16 = 184 wide and 24 high. Only the
        // typeface differs, so a difference in ink comes from the stroke weight.
        g.drawFittedText ("Header", 12, 0, 184, 24, juce::Justification::bottomLeft, 1);
    }
    // The header needs over a quarter more ink than the regular face. Multiplying before dividing
    // keeps the whole-number rounding below one unit.
    EXPECT_GT (inkSum (header), inkSum (regular) * 5 / 4);
}
