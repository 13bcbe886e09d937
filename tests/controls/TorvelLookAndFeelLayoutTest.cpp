// The look-and-feel's combo boxes, menu placement, tooltips, corner resizer and value bubbles, and
// the operations that draw nothing: painted into images and checked pixel by pixel.
#include "controls/TorvelLookAndFeel.h"

#include "PixelProbe.h"
#include "core/EmbeddedResources.h"

#include <gtest/gtest.h>

using namespace pixelprobe;

namespace
{
// Paints the look-and-feel's elements through direct calls to its drawing methods, then compares
// single pixels, or the box that encloses the ink, with values worked out by hand. Layout
// questions, such as where a tooltip or a menu goes, are answered by returned rectangles and
// components, without any painting. Most tests loop over a table of cases, with a fresh image for
// each painted case so that nothing carries over. The fixture builds a new look-and-feel for each
// test, after JUCE has been initialised, and components that borrow it let go of it before the
// test ends.
class TorvelLookAndFeelLayoutTest : public testing::Test
{
protected:
    // Must stay above lookAndFeel: members are built in this order and destroyed in reverse, so
    // JUCE is running for the whole life of the look-and-feel.
    juce::ScopedJuceInitialiser_GUI juce;
    torvel::TorvelLookAndFeel lookAndFeel;
};
} // namespace

TEST_F (TorvelLookAndFeelLayoutTest, ThingsThatDrawNothing)
{
    juce::ComboBox box;
    box.setBounds (0, 0, 80, 24);
    // The lambdas capture box by reference and reach lookAndFeel through the fixture, so the table
    // is only valid inside this test body.
    const std::pair<const char*, std::function<void (juce::Graphics&)>> cases[] = {
        { "combo box", [&] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 80, 24, true, 56, 0, 24, 24, box); } },
        { "scroll up arrow", [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuUpDownArrow (g, 80, 24, true); } },
        { "scroll down arrow", [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuUpDownArrow (g, 80, 24, false); } },
        { "resizable frame", [&] (juce::Graphics& g) { lookAndFeel.drawResizableFrame (g, 80, 24, juce::BorderSize<int> (4)); } },
    };
    for (const auto& [name, paint] : cases)
    {
        auto image = blankImage (80, 24);
        juce::Graphics g (image);
        paint (g);
        EXPECT_TRUE (isBlank (image)) << name;
    }
}

TEST_F (TorvelLookAndFeelLayoutTest, ComboBoxShowsOnlyItsLabelOverTheFullWidth)
{
    juce::ComboBox box;
    // The setter keeps no ownership. The box must be given the look-and-feel before the label is
    // examined below, since the label's font and bounds come from it.
    box.setLookAndFeel (&lookAndFeel);
    box.addItem ("One", 1);
    box.addItem ("Two", 2);
    box.setSelectedId (2, juce::dontSendNotification);
    box.setBounds (0, 0, 150, 26);

    // The box creates its text label itself, as its first child. The cast yields null if that
    // child is of another type, and the assertion then stops the test before the label is used.
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // 24 is the box's 26 less one pixel above and one below. The width is the full 150, with
    // nothing held back on the right for an arrow; starting at x 1, the label ends one pixel past
    // the box.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 150, 24));
    EXPECT_EQ (label->getFont().getTypefacePtr(), torvel::TorvelLookAndFeel::regularTypeface());
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 14.0f);

    const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, *label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    // The menu is at least as wide as the box, and its items are 24 high, the same as the label
    // and not the box's 26.
    EXPECT_EQ (options.getMinimumWidth(), 150);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), 24);
    // Item 2 is selected in the box, yet the options name no item here or in the next check, so
    // the menu is not positioned around the current choice.
    EXPECT_EQ (options.getInitiallySelectedItemId(), 0);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 0);

    // No background, outline or arrow: every inked pixel is the light text.
    const auto image = box.createComponentSnapshot (box.getLocalBounds());
    const auto ink = inkBounds (image, image.getBounds(), 1);
    ASSERT_FALSE (ink.isEmpty());
    // The short text sits at the left, so its ink ends before 75, half of the box's 150. An arrow
    // or an outline would put ink further right and fail this.
    EXPECT_LT (ink.getRight(), 75);
    EXPECT_TRUE (inkIsAll (image, 0xffd2d2d2));
    box.setLookAndFeel (nullptr);
}

TEST_F (TorvelLookAndFeelLayoutTest, MenusOpenInsideTheTargetsParent)
{
    // The window does not own its child. Being declared after it, control is destroyed first and
    // removes itself from the window.
    juce::Component window, control, loose, given;
    window.addChildComponent (control);
    // The target's own parent wins over the parent given in the options, which is only the
    // fallback when there is no target or the target has no parent. With neither, the result is
    // null.
    struct Case
    {
        const char* name;
        juce::Component* target;
        juce::Component* parent;
        juce::Component* expected;
    } const cases[] = {
        { "target with a parent", &control, &given, &window },
        { "target without a parent", &loose, &given, &given },
        { "target without a parent, no parent given", &loose, nullptr, nullptr },
        { "no target", nullptr, &given, &given },
        { "nothing", nullptr, nullptr, nullptr },
    };
    for (const auto& c : cases)
    {
        const auto options = juce::PopupMenu::Options().withTargetComponent (c.target).withParentComponent (c.parent);
        EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (options), c.expected) << c.name;
    }
}

TEST_F (TorvelLookAndFeelLayoutTest, TooltipBoundsBesideThePointInsideTheParent)
{
    const juce::Rectangle<int> screen (0, 0, 800, 600);
    // Measured once to get the size of the box, since the exact width depends on the font. The
    // cases below then test only the position, written in terms of w and h.
    const auto free = lookAndFeel.getTooltipBounds ("Tip", { 100, 100 }, screen);
    const auto w = free.getWidth(), h = free.getHeight();
    const auto font = lookAndFeel.getPopupMenuFont();
    // The box is the text plus 18 pixels across and 9 down. The tolerance of 1.5 leaves room for
    // rounding to whole pixels.
    EXPECT_NEAR (static_cast<float> (w), font.getStringWidthFloat ("Tip") + 18.0f, 1.5f);
    EXPECT_NEAR (static_cast<float> (h), font.getHeight() + 9.0f, 1.5f);

    // In the parent's left half the tip starts 24 right of the point, otherwise it ends 12 left of
    // it; in the upper half it starts 6 below, otherwise it ends 6 above. The halves are the
    // parent's, not the screen's: for a parent at (10, 500) sized 400 by 100 the centre is (210,
    // 550), so (20, 590) is left and below, giving x 44 and y 590 - h - 6. In the 80 wide parent x
    // would be 64, which overruns, so the tip is moved to end at 80.
    struct Case
    {
        juce::Point<int> point;
        juce::Rectangle<int> parent;
        juce::Rectangle<int> expected;
    } const cases[] = {
        { { 100, 100 }, screen, { 124, 106, w, h } },
        { { 500, 100 }, screen, { 500 - w - 12, 106, w, h } },
        { { 100, 400 }, screen, { 124, 400 - h - 6, w, h } },
        { { 400, 300 }, screen, { 424, 306, w, h } }, // the centre itself counts as left and above
        { { 401, 301 }, screen, { 401 - w - 12, 301 - h - 6, w, h } },
        { { 40, 10 }, { 0, 0, 80, 600 }, { 80 - w, 16, w, h } }, // pushed back inside
        { { 20, 590 }, { 10, 500, 400, 100 }, { 44, 590 - h - 6, w, h } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.getTooltipBounds ("Tip", c.point, c.parent), c.expected) << c.point.toString() << " in " << c.parent.toString();

    // A long tip wraps at 400 pixels; in a narrower parent it is cut to the parent's width.
    const juce::String longTip ("A long tooltip that explains at some length what this control does to the sound, and why one might want it.");
    const auto wrapped = lookAndFeel.getTooltipBounds (longTip, { 10, 10 }, screen);
    // 418 is the 400 pixel limit on the text plus the 18 pixels of margin.
    EXPECT_LE (wrapped.getWidth(), 418);
    // Shows that the text really wrapped: one line of the 16 high font gives a box of about 25,
    // short of the 32 asked for here.
    EXPECT_GT (wrapped.getHeight(), 2 * font.getHeight());
    // The height depends on how the text wraps, so it is zeroed to compare only position and
    // width. The tip would start at x 34, but at 200 wide it fits the parent only from x 0.
    EXPECT_EQ (lookAndFeel.getTooltipBounds (longTip, { 10, 10 }, { 0, 0, 200, 600 }).withHeight (0), juce::Rectangle<int> (0, 16, 200, 0));
}

TEST_F (TorvelLookAndFeelLayoutTest, TooltipBoxOutlineAndText)
{
    auto image = blankImage (100, 30);
    {
        // The inner scope closes the graphics context before any pixel is read back.
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, "Tip", 100, 30);
    }
    const auto outline = lookAndFeel.findColour (juce::TooltipWindow::outlineColourId);
    EXPECT_TRUE (pixelIs (image, 5, 15, 0xffd2d2d2));
    EXPECT_TRUE (pixelIs (image, 50, 0, juce::Colour (0xffd2d2d2).overlaidWith (outline).getARGB(), 4));
    EXPECT_TRUE (pixelIs (image, 0, 15, juce::Colour (0xffd2d2d2).overlaidWith (outline).getARGB(), 4));
    // The corner pixel is not fully opaque because the box is rounded; a square box would cover it
    // completely.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 0xff);

    // The text, dark, in the middle.
    juce::Image text (juce::Image::ARGB, 100, 30, true);
    // The fill would count as ink too, so only dark pixels are copied to an empty image before
    // measuring. The fill 0xd2 has a brightness of about 0.82 and the text is far below 0.5. The
    // two outermost pixels are skipped to keep the outline out.
    for (int y = 2; y < 28; ++y)
        for (int x = 2; x < 98; ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                text.setPixelAt (x, y, juce::Colours::black);
    const auto ink = inkBounds (text, text.getBounds());
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_NEAR (ink.getCentreX(), 50, 2);
    EXPECT_NEAR (ink.getCentreY(), 15, 3);
}

TEST_F (TorvelLookAndFeelLayoutTest, CornerResizerStretchesTheIconAndFadesItAwayFromTheMouse)
{
    // The icon is an L, 96 units thick, along the right and bottom of 512 by 512, drawn into the
    // resizer less 2 pixels all round.
    struct Case
    {
        int w, h;
        bool over, dragging;
        juce::Point<int> onBar, offBar;
        juce::uint32 colour;
    } const cases[] = {
        { 68, 68, true, false, { 56, 30 }, { 20, 20 }, 0xffd3d3d3 },
        { 68, 68, false, false, { 56, 30 }, { 20, 20 }, 0x4cd3d3d3 },
        { 68, 68, false, true, { 56, 30 }, { 20, 20 }, 0x4cd3d3d3 },
        { 68, 68, true, true, { 30, 56 }, { 40, 40 }, 0xffd3d3d3 },
        { 100, 40, true, false, { 83, 20 }, { 60, 10 }, 0xffd3d3d3 }, // stretched: the bar spans x 74 to 92
        { 100, 40, true, false, { 40, 32 }, { 40, 24 }, 0xffd3d3d3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.w << " by " << c.h << (c.over ? " over" : "") << (c.dragging ? " dragging" : ""));
        auto image = blankImage (c.w, c.h);
        juce::Graphics g (image);
        lookAndFeel.drawCornerResizer (g, c.w, c.h, c.over, c.dragging);
        EXPECT_TRUE (pixelIs (image, c.onBar.x, c.onBar.y, c.colour));
        EXPECT_TRUE (pixelIs (image, c.offBar.x, c.offBar.y, 0x00000000));
        // The ink must begin at x 2 or later, which is the margin on the left side.
        EXPECT_TRUE (inkBounds (image, image.getBounds(), 1).reduced (0, 0).getX() >= 2);
    }
}

TEST_F (TorvelLookAndFeelLayoutTest, CornerResizerDrawsNothingForAnIconThatDoesNotParse)
{
    const juce::String svg (EmbeddedResources::corner_svg, static_cast<size_t> (EmbeddedResources::corner_svgSize));
    // Ends the SVG text halfway, so its root element is never closed.
    const auto cut = svg.substring (0, svg.length() / 2);
    // There is a zero byte inside, so the length must come from sizeof; a string length would stop
    // early.
    const char garbage[] = { '\x01', '\x02', '\x7f', 'x', 'y', '\x00', '\x13' };
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "garbage", juce::MemoryBlock (garbage, sizeof (garbage)) },
        { "cut in half", juce::MemoryBlock (cut.toRawUTF8(), cut.getNumBytesAsUTF8()) },
        { "not a drawing", juce::MemoryBlock ("<note>hello</note>", 18) },
    };
    for (const auto& [name, data] : cases)
    {
        auto image = blankImage (40, 40);
        juce::Graphics g (image);
        // The static helper takes the icon as bytes and a size, which lets the test feed it bad
        // data that drawCornerResizer gives no way to pass in. The last argument plays the part of
        // over.
        torvel::TorvelLookAndFeel::drawCornerIcon (g, data.getData(), data.getSize(), 40, 40, true);
        EXPECT_TRUE (isBlank (image)) << name;
    }

    // The same helper with the embedded icon draws what the resizer draws.
    auto viaHelper = blankImage (40, 40);
    auto viaResizer = blankImage (40, 40);
    {
        juce::Graphics g1 (viaHelper), g2 (viaResizer);
        torvel::TorvelLookAndFeel::drawCornerIcon (g1, EmbeddedResources::corner_svg, static_cast<size_t> (EmbeddedResources::corner_svgSize), 40, 40, true);
        lookAndFeel.drawCornerResizer (g2, 40, 40, true, false);
    }
    // Guards the comparison below, which two blank images would also pass.
    EXPECT_FALSE (isBlank (viaHelper));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (viaHelper.getPixelAt (x, y), viaResizer.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (TorvelLookAndFeelLayoutTest, ValueBubblesTakeThePalettesLightFillAndOutline)
{
    // BubbleComponent is abstract, so the two overrides are needed to create one. paintContent is
    // empty, which leaves the image to what drawBubble paints.
    struct Bubble : juce::BubbleComponent
    {
        void getContentSize (int& w, int& h) override
        {
            w = 80;
            h = 24;
        }
        void paintContent (juce::Graphics&, int, int) override {}
    } bubble;
    bubble.setLookAndFeel (&lookAndFeel);

    auto image = blankImage (100, 50);
    {
        juce::Graphics g (image);
        // The tip is at (50, 2) and the body spans x 10 to 90 and y 12 to 42. The probes follow
        // from that: y 27 is the middle of the body, 41 its last row, 48 below it, and 6 lies
        // between tip and body.
        lookAndFeel.drawBubble (g, bubble, { 50.0f, 2.0f }, { 10.0f, 12.0f, 80.0f, 30.0f });
    }
    EXPECT_TRUE (pixelIs (image, 50, 27, 0xf2d2d2d2));
    const auto edge = image.getPixelAt (50, 41);
    // The outline is darker than the fill and laid over it, so red has to fall below 200, at least
    // 11 under the fill's 210.
    EXPECT_LT (edge.getRed(), 0xd2 - 10) << "outline " << edge.toDisplayString (true);
    EXPECT_TRUE (pixelIs (image, 50, 48, 0x00000000));
    EXPECT_GT (image.getPixelAt (50, 6).getAlpha(), 0) << "the tip";
    bubble.setLookAndFeel (nullptr);
}
