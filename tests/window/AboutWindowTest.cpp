// The about panel on its own: where its children lie in the 900 by 626 window, the clicks that
// close it and those that count towards the bubble, the bubble's remarks, and a picture.
#include "window/AboutWindow.h"
#include "controls/MessagePump.h"
#include "controls/MouseEvents.h"
#include "controls/Snapshot.h"
#include "controls/TorvelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

// Each test drives the panel directly, without a desktop window: show() opens it, clickAt() finds
// the component under a point and calls its mouse handlers, and the test then reads the panel's
// visibility, labels and bubble. All points are in the panel's coordinates, which the fixed 900 by
// 626 bounds tie to the numbers in the tests.
class AboutWindowTest : public testing::Test
{
protected:
    AboutWindowTest()
    {
        about.setLookAndFeel (&lookAndFeel);
        about.setBounds (0, 0, 900, 626);
    }

    // Members go in reverse order, so about is destroyed before lookAndFeel; the pointer is
    // cleared while both still exist.
    ~AboutWindowTest() override { about.setLookAndFeel (nullptr); }

    /** A click at position, in the panel's coordinates, on the component there (the panel or the
        bubble, whose clicks reach the panel as its mouse listener). */
    void clickAt (juce::Point<int> position)
    {
        // Labels let clicks through, so a point over a label yields the panel itself.
        auto* target = about.getComponentAt (position);
        ASSERT_NE (target, nullptr);
        const auto local = target->getLocalPoint (&about, position).toFloat();
        target->mouseDown (controlstest::mouseAt (*target, local));
        // A direct mouseDown call skips JUCE's listener dispatch, so the panel's share is
        // delivered by hand. The event keeps the target's coordinates: a click at (450, 230) on
        // the bubble at (345, 211) reaches the panel as (105, 19) with the bubble as its
        // component.
        if (target != &about)
            about.mouseDown (controlstest::mouseAt (*target, local));
    }

    /** Opens the panel and lets its fade-in end: a click while it is still fully transparent
        does not count. */
    void show (int clicksToClose)
    {
        about.showAbout (clicksToClose);
        ASSERT_TRUE (messagepump::until ([this] { return about.getAlpha() >= 1.0f; }, 5000));
    }

    // The point lies inside the logo band (y 144 to 192) and above the bubble, which starts at y
    // 211, so a visible bubble never takes these clicks.
    void clickLogo (int times)
    {
        for (int i = 0; i < times; ++i)
            clickAt ({ 450, 170 });
    }

    // Declared first, so that JUCE is running before the look and feel and the panel are built and
    // until both are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    torvel::TorvelLookAndFeel lookAndFeel;
    AboutWindow about;
};

TEST_F (AboutWindowTest, EveryChildLiesInTheBoxInTheMiddleOfTheWindow)
{
    EXPECT_FALSE (about.isVisible());
    EXPECT_TRUE (about.isAlwaysOnTop());
    // Centred: (900 - 240) / 2 = 330 and (626 - 360) / 2 = 133.
    EXPECT_EQ (about.getBoxBounds(), Rect (330, 133, 240, 360));

    struct Case
    {
        int label;
        Rect bounds;
        bool bold;
        float height;
    };
    // Headings follow each other at 45 pixels, and each line starts 16 below its heading, so their
    // 22 pixel high bounds overlap by 6.
    const Case cases[] = {
        { AboutWindow::nameLabel, { 330, 206, 240, 20 }, true, 16.0f },
        { AboutWindow::versionLabel, { 330, 226, 240, 20 }, false, 12.0f },
        { AboutWindow::firstHeading, { 330, 258, 240, 22 }, true, 14.0f },
        { AboutWindow::firstHeading + 1, { 330, 303, 240, 22 }, true, 14.0f },
        { AboutWindow::firstHeading + 2, { 330, 348, 240, 22 }, true, 14.0f },
        { AboutWindow::firstHeading + 3, { 330, 393, 240, 22 }, true, 14.0f },
        { AboutWindow::firstLine, { 330, 274, 240, 22 }, false, 14.0f },
        { AboutWindow::firstLine + 1, { 330, 319, 240, 22 }, false, 14.0f },
        { AboutWindow::firstLine + 2, { 330, 364, 240, 22 }, false, 14.0f },
        { AboutWindow::firstLine + 3, { 330, 409, 240, 22 }, false, 14.0f },
        { AboutWindow::noticeLabel, { 330, 441, 240, 42 }, false, 14.0f },
    };
    for (const auto& c : cases)
    {
        const auto& label = about.labels[static_cast<size_t> (c.label)];
        EXPECT_EQ (label.getBounds(), c.bounds) << c.label;
        EXPECT_EQ (label.getFont().isBold(), c.bold) << c.label;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.height) << c.label;
        EXPECT_TRUE (label.getText().isNotEmpty()) << c.label;
        EXPECT_TRUE (label.isVisible()) << c.label;
        // Both start true, so the check passes only if the label reports false for each.
        bool clicks = true, childClicks = true;
        label.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks || childClicks) << c.label;
    }
    EXPECT_EQ (about.labels[AboutWindow::nameLabel].getText(), "Cantiflora");
    const auto version = about.labels[AboutWindow::versionLabel].getText();
    EXPECT_TRUE (version.contains ("1.2.1") && version.endsWith (")")) << version;

    ASSERT_NE (about.logo, nullptr);
    // The drawable's bounds are in its own space; its transform brings them into the panel's. The
    // small margin below absorbs float rounding.
    const auto logoArea = about.logo->getDrawableBounds().transformedBy (about.logo->getTransform());
    EXPECT_TRUE (Rect (330, 144, 240, 48).toFloat().expanded (0.01f).contains (logoArea));
    EXPECT_EQ (about.bubble.getBounds(), Rect (345, 211, 210, 38));
    EXPECT_FALSE (about.bubble.isVisible());
}

TEST_F (AboutWindowTest, OpensAndClosesOnAClickOutsideTheLogo)
{
    // The edge of the logo band, a label, the box's corner and the window around the box.
    for (const auto position : { juce::Point<int> (330, 143), juce::Point<int> (450, 210), juce::Point<int> (335, 480), juce::Point<int> (20, 20) })
    {
        show (1);
        EXPECT_TRUE (about.isVisible());
        clickAt (position);
        EXPECT_FALSE (about.isVisible()) << position.toString();
    }

    // With two clicks to close, the first must leave the panel open.
    show (2);
    clickAt ({ 20, 20 });
    EXPECT_TRUE (about.isVisible()) << "two clicks to close";
    clickAt ({ 20, 20 });
    EXPECT_FALSE (about.isVisible());
}

TEST_F (AboutWindowTest, LogoClicksBringTheBubbleAndItsRemarksInTurn)
{
    show (1);
    // The far corner of the logo band (330 + 240, 144 + 48) still counts as the logo: it is the
    // first of the four clicks, and a miss would close the panel.
    clickAt ({ 570, 192 });
    clickLogo (2);
    EXPECT_FALSE (about.bubble.isVisible()) << "three clicks";
    clickLogo (1);
    EXPECT_TRUE (about.bubble.isVisible()) << "the fourth";
    EXPECT_EQ (about.bubble.text, "You are uncommonly curious!");
    EXPECT_TRUE (about.isVisible()) << "logo clicks do not close the panel";

    juce::StringArray remarks;
    // Records only the clicks that change the text, as "click:text", so a remark that comes early,
    // late or in excess fails the checks below.
    for (int click = 5; click <= 45; ++click)
    {
        const auto before = about.bubble.text;
        clickLogo (1);
        if (about.bubble.text != before)
            remarks.add (juce::String (click) + ":" + about.bubble.text);
    }
    ASSERT_EQ (remarks.size(), 5) << remarks.joinIntoString (" | ");
    EXPECT_TRUE (remarks[0].startsWith ("6:") && remarks[1].startsWith ("8:") && remarks[2].startsWith ("10:") && remarks[3].startsWith ("38:") && remarks[4].startsWith ("42:"))
        << remarks.joinIntoString (" | ");
}

TEST_F (AboutWindowTest, AClickOnTheBubbleHidesItAndLeavesThePanelOpen)
{
    show (1);
    clickLogo (4);
    about.bubble.setAlpha (1.0f);
    ASSERT_TRUE (about.bubble.isVisible());

    // This point is also over the version label, but the bubble takes it. The panel hears the
    // click too and, although one click would close it, must stay open.
    clickAt ({ 450, 230 });
    EXPECT_FALSE (about.bubble.isVisible());
    EXPECT_TRUE (about.isVisible());
}

TEST_F (AboutWindowTest, ReopeningStartsTheSequenceAgain)
{
    show (1);
    // Six clicks reach the second remark, so both the text and the count have something to reset.
    clickLogo (6);
    EXPECT_NE (about.bubble.text, "You are uncommonly curious!");
    clickAt ({ 20, 20 });
    ASSERT_FALSE (about.isVisible());

    show (1);
    EXPECT_FALSE (about.bubble.isVisible()) << "a bubble left visible goes when the panel opens";
    EXPECT_EQ (about.bubble.text, "You are uncommonly curious!");
    // Three clicks without a bubble show that the count began again at zero.
    clickLogo (3);
    EXPECT_FALSE (about.bubble.isVisible());
    clickLogo (1);
    EXPECT_TRUE (about.bubble.isVisible());
}

/** Something for the panel to lie over in the picture. */
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2c2b)); }
};

TEST_F (AboutWindowTest, Picture)
{
    Backdrop backdrop;
    backdrop.setBounds (0, 0, 900, 626);
    // The backdrop does not own the panel, which is a fixture member and outlives it.
    backdrop.addAndMakeVisible (about);
    show (1);
    about.setAlpha (1.0f);
    clickLogo (4);
    about.bubble.setAlpha (1.0f);
    // The picture is for viewing; the test compares no pixels.
    controlstest::saveSnapshot (backdrop, "about-window.png");
    SUCCEED();
}
} // namespace
