// The decor widgets drawn at window scale 2 and checked pixel by pixel against their geometry and
// colours, the overlay's dots, the clickable label and the bubble's click.
#include "ButtonTestSupport.h"
#include "KeyboardTestSupport.h"
#include "MessagePump.h"
#include "Snapshot.h"
#include "controls/HorizontalSeparator.h"
#include "controls/Link.h"
#include "controls/Link2.h"
#include "controls/LoadingOverlay.h"
#include "controls/RoundedBox.h"
#include "controls/StraightLink.h"
#include "controls/TorvelBubble.h"
#include "controls/TorvelLabel.h"
#include "controls/TorvelTopBox.h"
#include "controls/TorvelTopNotificationAmount.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Draws each decor widget off screen and compares chosen pixels with colours worked out from its
// geometry. Most images are made at scale 2, so a component position p is found at device pixel
// 2p, and edges on half pixels fall on whole device pixels. Shared helpers take the picture, allow
// for rounding and name the failing pixel. The behaviour tests call timer and mouse handlers
// directly and pump the message loop where a change notice may arrive later.
struct DecorFixture : testing::Test
{
    // Declared first, so JUCE is started before the data folder is set up and shut down after it
    // is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;

    /** component drawn alone at scale (device pixels), on a transparent background. */
    static juce::Image draw (juce::Component& component, float scale = 2.0f) { return component.createComponentSnapshot (component.getLocalBounds(), true, scale); }
};

/** Colours equal to within three steps per channel: blending over transparency and the buffered
    widgets' cached images round. */
void expectNear (juce::Colour actual, juce::Colour expected, const std::string& where)
{
    // Each channel is compared by itself: an expected 0x48, which is 72, accepts 69 to 75. Alpha
    // counts too, so a missing pixel cannot pass as a dark one.
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= 3; };
    EXPECT_TRUE (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        << where << ": " << actual.toDisplayString (true) << " instead of " << expected.toDisplayString (true);
}

// Returns 0 only when the whole image is transparent, which is how a test shows that nothing was
// drawn.
int maxAlphaOf (const juce::Image& image)
{
    int most = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            most = juce::jmax (most, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
    return most;
}

struct Probe
{
    // Device pixels of the image, not component coordinates.
    int x, y;
    juce::uint32 argb; // 0: nothing drawn there
};

void expectPixels (const juce::Image& image, std::initializer_list<Probe> probes, const std::string& what)
{
    for (const auto& p : probes)
        expectNear (image.getPixelAt (p.x, p.y), juce::Colour (p.argb), what + " at device " + std::to_string (p.x) + "," + std::to_string (p.y));
}

TEST_F (DecorFixture, ColoursAreThoseOfTheirDerivations)
{
    EXPECT_EQ (HorizontalSeparator::darkColour.getARGB(), 0xff484848u);
    EXPECT_EQ (HorizontalSeparator::lightColour.getARGB(), 0xbfc3c3c3u);
    EXPECT_EQ (torvel::LoadingOverlay::veilColour.getARGB(), 0x8cc9c9c9u);
    EXPECT_EQ (torvel::LoadingOverlay::inkColour.getARGB(), 0xff3d3d3du);
    EXPECT_EQ (StraightLink::colour.getARGB(), 0xff858c92u);
    EXPECT_EQ (Link2::colour.getARGB(), 0xff858c92u);
    EXPECT_EQ (Link::colour.getARGB(), 0xff262526u);

    torvel::TorvelTopBox top;
    torvel::RoundedBox rounded;
    // The two boxes are separate types, so their fields are copied into tuples to go through one
    // loop. This pins that both start with the same defaults.
    for (auto [corner, fill, outline, shadow] : { std::tuple (top.cornerSize, top.fillColour, top.outlineColour, top.shadowColour),
                                                  std::tuple (rounded.cornerSize, rounded.fillColour, rounded.outlineColour, rounded.shadowColour) })
    {
        EXPECT_EQ (corner, 3);
        EXPECT_EQ (fill.getARGB(), 0xff1f2020u);
        EXPECT_EQ (outline.getARGB(), 0xff000000u);
        EXPECT_EQ (shadow.getARGB(), 0xff1f2122u);
    }
    // 0.7 of 255 is 178.5 and the expected alpha 0xb2 is 178. The top box test below uses this
    // colour for its shadow.
    EXPECT_EQ (juce::Colour (0xff333535).withAlpha (0.7f).getARGB(), 0xb2333535u); // the top bar's shadow
}

TEST_F (DecorFixture, TheSeparatorIsADarkLineOverALightOne)
{
    HorizontalSeparator separator;
    separator.setBounds (36, 73, 829, 2);
    // Both start as true, so the check passes only if the call really sets them to false.
    bool clicks = true, childClicks = true;
    separator.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    // A cached image shows that the widget is buffered, so its picture is kept between paints.
    EXPECT_NE (separator.getCachedComponentImage(), nullptr);

    const auto image = draw (separator);
    const auto light = HorizontalSeparator::lightColour.getARGB();
    // A height of 2 gives four device rows: one dark, two light and the last one empty. The width
    // of 829 gives 1658 columns, so 0 and 1656 test the line close to both ends.
    for (const int x : { 0, 800, 1656 })
        expectPixels (image, { { x, 0, 0xff484848 }, { x, 1, light }, { x, 2, light }, { x, 3, 0 } }, "separator");
}

TEST_F (DecorFixture, TheTopBoxFillsOutlinesAndShadowsItsRoundedBody)
{
    torvel::TorvelTopBox box;
    // The size of 322 by 29 becomes an image of 644 by 58 device pixels.
    box.setBounds (319, 34, 322, 29);
    box.fillColour = juce::Colour (0xff232323);
    box.outlineColour = juce::Colour (0xff0a0a0b);
    box.shadowColour = juce::Colour (0xff333535).withAlpha (0.7f);
    bool clicks = true, childClicks = true;
    box.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    // In component pixels: the outline spans 0.5 .. 1.5 at the top and left, 26.5 .. 27.5 at the
    // bottom and 320.5 .. 321.5 at the right, the shadow's bottom edge 27.5 .. 28.5 below it, the
    // fill everything between; each is twice that in device pixels.
    const auto image = draw (box);
    // The probes run down column 300 and along row 20, both clear of the rounded corners. An
    // outline from 0.5 to 1.5 covers device pixels 1 and 2, and one from 26.5 to 27.5 covers 53
    // and 54. The shadow follows at 55 and 56, and 57 is empty again.
    expectPixels (image,
                  { { 300, 0, 0 }, { 300, 1, 0xff0a0a0b }, { 300, 2, 0xff0a0a0b }, { 300, 3, 0xff232323 }, { 300, 29, 0xff232323 }, { 300, 53, 0xff0a0a0b }, { 300, 54, 0xff0a0a0b }, { 300, 55, 0xb2333535 }, { 300, 56, 0xb2333535 }, { 300, 57, 0 }, { 0, 20, 0 }, { 1, 20, 0xff0a0a0b }, { 2, 20, 0xff0a0a0b }, { 3, 20, 0xff232323 }, { 640, 20, 0xff232323 }, { 641, 20, 0xff0a0a0b }, { 642, 20, 0xff0a0a0b }, { 643, 20, 0 } },
                  "top box");
    controlstest::saveSnapshot (box, "top-box.png", 2.0f);

    // The corner pixel of the outline is drawn only when the corners are square.
    EXPECT_LT (image.getPixelAt (2, 2).getAlpha(), 255);
    // With no rounding, the same pixel that was only partly covered above must have the full
    // outline colour.
    box.cornerSize = 0;
    expectPixels (draw (box), { { 2, 2, 0xff0a0a0b } }, "square top box");
}

TEST_F (DecorFixture, TheNotificationBadgeShowsItsAmountInARedBoxAndNothingForZero)
{
    torvel::TorvelTopNotificationAmount badge;
    // The image is 22 by 32 device pixels, so the probes at column 21 and row 31 are its last
    // column and row, which stay empty like the first ones.
    badge.setBounds (779, 35, 11, 16);
    bool clicks = true, childClicks = true;
    badge.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    // Zero is the starting amount, so a new badge is invisible until an amount is set.
    EXPECT_EQ (badge.amount, 0);
    EXPECT_EQ (maxAlphaOf (draw (badge)), 0);

    // In component pixels the box spans 1 .. 10 by 1 .. 15; the digit's strokes are light.
    badge.amount = 1;
    const auto image = draw (badge);
    controlstest::saveSnapshot (badge, "notification-badge.png", 2.0f);
    expectPixels (image, { { 0, 15, 0 }, { 21, 15, 0 }, { 10, 0, 0 }, { 10, 31, 0 }, { 17, 4, 0xffe74f47 }, { 4, 27, 0xffe74f47 } }, "badge");
    int light = 0;
    for (int y = 6; y < 26; ++y)
        for (int x = 6; x < 16; ++x)
            light += image.getPixelAt (x, y).getBrightness() > 0.85f ? 1 : 0;
    EXPECT_GT (light, 6);
}

TEST_F (DecorFixture, TheRoundedBoxDrawsAsTheTopBox)
{
    torvel::TorvelTopBox top;
    torvel::RoundedBox rounded;
    // Equal sizes keep the two images the same size, so the loop over the first one can read the
    // second at the same positions.
    top.setSize (92, 29);
    rounded.setSize (92, 29);
    const auto a = draw (top);
    const auto b = draw (rounded);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (DecorFixture, ConnectorsDrawTheirLinesAndDots)
{
    StraightLink straight;
    straight.setSize (22, 9);
    Link link;
    link.setSize (51, 20);
    Link2 link2;
    link2.setSize (51, 9);

    // Device pixels: a line of thickness 1.25 at y covers rows 2y - 1 and 2y fully; a dot centred
    // on (x, y) covers (2x, 2y).
    const auto grey = StraightLink::colour.getARGB();
    // The line lies at y = 4 and its thickness of 1.25 spans 3.375 to 4.625, or 6.75 to 9.25 in
    // device pixels. Rows 7 and 8 are thus fully covered, while 6 and 9 are blended and left
    // unprobed. Rows 4 and 11 must be empty.
    expectPixels (draw (straight), { { 24, 7, grey }, { 24, 8, grey }, { 38, 8, grey }, { 41, 8, 0 }, { 8, 8, grey }, { 5, 8, grey }, { 24, 11, 0 }, { 24, 4, 0 } }, "straight link");

    const auto dark = Link::colour.getARGB();
    // The line runs along rows 33 and 34, which is y = 17, then turns up at columns 97 and 98,
    // which is x = 49.
    expectPixels (draw (link),
                  { { 50, 33, dark }, { 50, 34, dark }, { 96, 34, dark }, { 97, 20, dark }, { 98, 20, dark }, { 98, 5, dark }, { 98, 2, 0 }, { 101, 20, 0 }, { 8, 34, dark }, { 50, 30, 0 }, { 50, 38, 0 } },
                  "link");
    expectPixels (draw (link2), { { 50, 12, grey }, { 98, 8, grey }, { 8, 12, grey }, { 50, 8, 0 } }, "link2");

    // The casts give the three unrelated types one pointer type, which the list needs.
    for (juce::Component* c : { static_cast<juce::Component*> (&straight), static_cast<juce::Component*> (&link), static_cast<juce::Component*> (&link2) })
        EXPECT_NE (c->getCachedComponentImage(), nullptr);
}

TEST_F (DecorFixture, TheOverlaysDotsCountUpAndStartAgain)
{
    torvel::LoadingOverlay overlay;
    // The cycle has four steps, one of them empty, and is run through twice to show that it wraps.
    const char* const expected[] = { ".", "..", "...", "", ".", "..", "...", "" };
    for (const auto* dots : expected)
    {
        // Called directly, so the test does not wait for a timer.
        overlay.timerCallback();
        EXPECT_EQ (overlay.getDots(), dots);
    }
}

TEST_F (DecorFixture, TheOverlayVeilsTheWindowWithTheCaptionEndingRightOfTheCentre)
{
    torvel::LoadingOverlay overlay;
    overlay.setSize (900, 626);
    // Counts dark pixels. The ink's channels of 0x3d give a brightness of about 0.24 and the
    // veil's 0xc9 about 0.79, so 0.5 separates them.
    const auto inkPixelsIn = [] (const juce::Image& image, juce::Rectangle<int> area) {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
        return count;
    };
    // The two bands meet at x = 500, which is 50 to the right of the centre of the 900 wide
    // window. The caption has to end before it and the dots have to start after it.
    const juce::Rectangle<int> captionBand (20, 288, 480, 50);
    const juce::Rectangle<int> dotsBand (500, 288, 380, 50);

    // At scale 1 the probes and bands are in component coordinates.
    auto image = draw (overlay, 1.0f);
    expectPixels (image, { { 300, 100, 0x8cc9c9c9 }, { 12, 7, 0xff3d3d3d }, { 25, 7, 0x8cc9c9c9 }, { 7, 612, 0xff3d3d3d }, { 892, 12, 0xff3d3d3d }, { 3, 300, 0x8cc9c9c9 } }, "overlay");
    EXPECT_GT (inkPixelsIn (image, captionBand), 500);
    // No tick has come yet, so there are no dots to draw.
    EXPECT_EQ (inkPixelsIn (image, dotsBand), 0);

    // Three ticks bring the count to "...", the longest step; a fourth would empty it again.
    for (int i = 0; i < 3; ++i)
        overlay.timerCallback();
    image = draw (overlay, 1.0f);
    EXPECT_GT (inkPixelsIn (image, dotsBand), 20);
    controlstest::saveSnapshot (overlay, "loading-overlay.png");
}

TEST_F (DecorFixture, ALabelWithAClickActionCallsItOnEveryPressAndShowsTheHand)
{
    // This label has no action: entering and pressing it must work without one and leave the
    // normal cursor.
    TorvelLabel plain ("plain", "8'");
    plain.setBounds (0, 0, 30, 20);
    plain.mouseEnter (controlstest::mouseAt (plain, { 5.0f, 5.0f }));
    plain.mouseDown (controlstest::mouseAt (plain, { 5.0f, 5.0f }));
    EXPECT_EQ (plain.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    TorvelLabel clickable ("clickable", "4'");
    clickable.setBounds (0, 0, 30, 20);
    int clicks = 0;
    clickable.onClick = [&clicks] { ++clicks; };
    clickable.mouseEnter (controlstest::mouseAt (clickable, { 5.0f, 5.0f }));
    EXPECT_EQ (clickable.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // Only presses are sent, with no release between them, so the action hangs on the press itself
    // and runs once for each.
    for (int i = 0; i < 3; ++i)
        clickable.mouseDown (controlstest::mouseAt (clickable, { 5.0f, 5.0f }));
    EXPECT_EQ (clicks, 3);
    // The hand is not taken back when the pointer leaves; the cursor stays set on the label.
    clickable.mouseExit (controlstest::mouseAt (clickable, { 50.0f, 5.0f }));
    EXPECT_EQ (clickable.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

struct ChangeCounter : juce::ChangeListener
{
    // Counts notices without looking at who sent them, so a counter should listen to one
    // broadcaster only.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

TEST_F (DecorFixture, TheBubbleStartsHiddenAndFadesOutOnAClickOnlyWhileItShows)
{
    juce::Component owner;
    owner.setSize (300, 200);
    torvel::TorvelBubble bubble;
    // Adds the bubble without showing it, unlike addAndMakeVisible, so the visibility checked
    // below is the bubble's own starting state.
    owner.addChildComponent (bubble);
    bubble.setBounds (15, 78, 270, 38);
    ChangeCounter counter;
    bubble.addChangeListener (&counter);

    EXPECT_FALSE (bubble.isVisible());
    EXPECT_EQ (bubble.getAlpha(), 0.0f);
    EXPECT_TRUE (bubble.isAlwaysOnTop());
    // Worked out at construction, when the bubble had no height yet.
    EXPECT_EQ (bubble.bodyArea, juce::Rectangle<float> (0.5f, 0.5f, 100.0f, 20.0f));
    // The bounds set above are 270 by 38, yet the body is still 100 by 20: resizing does not work
    // the shape out again.
    EXPECT_EQ (bubble.arrowTip, juce::Point<float> (12.5f, -10.0f));

    bubble.mouseDown (controlstest::mouseAt (bubble, { 5.0f, 5.0f }));
    // Change notices can be delivered through the message loop, so it is emptied before checking
    // that none was sent.
    messagepump::drain();
    EXPECT_EQ (counter.changes, 0);

    // Showing the bubble takes both steps, since it starts hidden and at alpha 0.
    bubble.setVisible (true);
    bubble.setAlpha (1.0f);
    bubble.mouseDown (controlstest::mouseAt (bubble, { 5.0f, 5.0f }));
    // Waits for the notice instead of reading the counter at once. When it arrives the bubble must
    // already be hidden.
    ASSERT_TRUE (messagepump::until ([&] { return counter.changes == 1; }));
    EXPECT_FALSE (bubble.isVisible());
    // The counter is declared after the bubble and so destroyed before it. Without this call the
    // bubble would be left with a pointer to a listener that no longer exists.
    bubble.removeChangeListener (&counter);
}

TEST_F (DecorFixture, TheBubblesBoxTakesItsOwnColoursAndTheInheritedTextColour)
{
    juce::Component owner;
    // Set on the owner alone, so the text can only have this colour if the bubble looks it up
    // through its parent.
    owner.setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff102030));
    owner.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xffff0000)); // not inherited
    torvel::TorvelBubble bubble;
    owner.addAndMakeVisible (bubble);
    bubble.setBounds (0, 0, 270, 38);
    // The owner's red for the same id must not show: a colour set on the bubble itself wins.
    bubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xffe0e0d0));
    bubble.setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xff405060));
    bubble.setAlpha (1.0f);
    bubble.text = "You are uncommonly curious!";
    bubble.font = juce::Font (14.0f);

    const auto image = draw (bubble);
    // The image is 540 by 76 device pixels. Row 38 is half way down, and there the outline is met
    // at columns 0, 1 and 539 and the fill at column 20.
    expectPixels (image, { { 0, 38, 0xff405060 }, { 1, 38, 0xff405060 }, { 539, 38, 0xff405060 }, { 270, 0, 0xff405060 }, { 20, 38, 0xffe0e0d0 } }, "bubble");
    int ink = 0;
    // Counts exact matches along the middle row, so blended edges of letters are left out and only
    // fully covered pixels count.
    for (int x = 0; x < image.getWidth(); ++x)
        ink += image.getPixelAt (x, 38) == juce::Colour (0xff102030) ? 1 : 0;
    EXPECT_GT (ink, 5) << "the text in the inherited colour";

    // Turned on after the pixel checks, so the arrow appears only in the saved picture.
    bubble.showArrow = true;
    controlstest::saveSnapshot (bubble, "bubble.png", 2.0f);
}
} // namespace
