// The notifications window on its own: the panel's size for its rows, the rows' separators and
// links (recorded by the desktop layer), clicks that close it and clicks that do not, and a picture.
#include "window/NotificationWindow.h"
#include "controls/DesktopRecorder.h"
#include "controls/MessagePump.h"
#include "controls/MouseEvents.h"
#include "controls/Snapshot.h"
#include "controls/TorvelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using Entry = torvel::NotificationList::NotificationEntry;

// Each test gets its own window, driven by direct calls to its mouse handlers, so no native window
// or real pointer is involved. Members are destroyed in reverse order: the window goes first, then
// the look and feel it borrowed, and JUCE itself last. Keep that order when adding members.
class NotificationWindowTest : public testing::Test
{
protected:
    NotificationWindowTest()
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setBounds (0, 0, 900, 626);
        window.setAnchor (786, 41);
    }

    ~NotificationWindowTest() override { window.setLookAndFeel (nullptr); }

    // Appends to whatever rows are already there, so a test that wants an exact count calls
    // clearNotifications first. Titles count from 1 and links from 0: the first row is "Title 1"
    // with a link ending in "/0".
    void addRows (int count)
    {
        for (int i = 0; i < count; ++i)
            window.addNotification ("Title " + juce::String (i + 1), "Text of notice " + juce::String (i + 1), "https://quillmoore.example/" + juce::String (i), "update");
    }

    /** Shows the panel and lets its fade-in end: a click while it is still fully transparent does
        not count. */
    void show (int dismissThreshold)
    {
        window.showPanel (dismissThreshold);
        // A failed ASSERT in a helper leaves only the helper; the calling test carries on and
        // would then click a panel that may still be fading.
        ASSERT_TRUE (messagepump::until ([this] { return window.getAlpha() >= 1.0f; }, 5000));
    }

    // Calls mouseDown on the given component without hit testing, so the caller decides who
    // receives the click, and the position is relative to that component.
    static void click (juce::Component& component, juce::Point<float> position = {})
    {
        component.mouseDown (controlstest::mouseAt (component, position));
    }

    juce::ScopedJuceInitialiser_GUI juce;
    torvel::TorvelLookAndFeel lookAndFeel;
    torvel::NotificationWindow window { 300 };
};

TEST_F (NotificationWindowTest, ThePanelHangsBelowTheBellAndGrowsAScrollBarPastTwoRows)
{
    struct Case
    {
        int rows;
        juce::Rectangle<float> panel;
        bool scrollBar;
    };
    // A row is 64 high and the panel adds 1, so one row gives 65 and two give 129. From three rows
    // on the height stays at 129 and the panel widens by 10, from 289 to 299, while its left edge
    // stays put.
    for (const auto& c : { Case { 1, { 486.5f, 65.5f, 289.0f, 65.0f }, false },
                           Case { 2, { 486.5f, 65.5f, 289.0f, 129.0f }, false },
                           Case { 3, { 486.5f, 65.5f, 299.0f, 129.0f }, true },
                           Case { 5, { 486.5f, 65.5f, 299.0f, 129.0f }, true } })
    {
        window.clearNotifications();
        addRows (c.rows);
        window.showPanel (1);

        EXPECT_TRUE (window.isVisible()) << c.rows;
        EXPECT_EQ (window.getPanelArea(), c.panel) << c.rows;
        // The viewport is 6 lower than the rows it can show: 64 - 6 = 58 for one row, 128 - 6 =
        // 122 for two or more.
        EXPECT_EQ (window.viewport.getBounds(), juce::Rectangle<int> (490, 69, 294, c.rows > 1 ? 122 : 58)) << c.rows;
        EXPECT_EQ (window.viewport.getVerticalScrollBar().isVisible(), c.scrollBar) << c.rows;
        // Moving the bounds to the origin leaves only the size to compare. The list keeps its full
        // height, 5 * 64 = 320 for five rows, even though the viewport shows less.
        EXPECT_EQ (window.list.getBounds().withPosition (0, 0), juce::Rectangle<int> (0, 0, 282, c.rows * 64)) << c.rows;
        for (int i = 0; i < c.rows; ++i)
        {
            EXPECT_EQ (window.getRow (i)->getBounds(), juce::Rectangle<int> (0, i * 64, 282, 64)) << c.rows;
            EXPECT_EQ (window.getRow (i)->isLast, i == c.rows - 1) << "only the last row has no separator";
        }
    }
}

TEST_F (NotificationWindowTest, RowsOpenOnlyWebLinksThroughTheDesktopAndShowTheTextAsItIs)
{
    controlstest::DesktopRecorder desktop;
    const std::pair<const char*, bool> links[] = {
        { "https://quillmoore.example/account/?source=pni", true },
        { "HTTP://quillmoore.example/news", true },
        { "#", false },
        { "", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "--help https://quillmoore.example", false },
        { "https://quillmoore.example/a b", false },
        { "https://", false },
    };
    const juce::String markup = "<b>bold</b> &amp; \"quoted\"";

    for (const auto& [link, opens] : links)
    {
        window.clearNotifications();
        window.addNotification (markup, "plain", link, "news");
        window.showPanel (1);
        auto& row = *window.getRow (0);
        EXPECT_EQ (row.content.getText(), markup + "\nplain\n");
        EXPECT_EQ (row.getMouseCursor() == juce::MouseCursor::PointingHandCursor, opens) << link;

        // Emptied for each link, or a page opened by an earlier one would still be in the list
        // compared below.
        desktop.openedWebPages.clear();
        click (row, { 100.0f, 30.0f });
        EXPECT_EQ (desktop.openedWebPages, opens ? juce::StringArray (link) : juce::StringArray()) << link;
        EXPECT_TRUE (window.isVisible()) << "a row's click leaves the window open";
    }
}

TEST_F (NotificationWindowTest, AClickOutsideTheListClosesItAfterTheThreshold)
{
    addRows (1);
    // The row is added once and serves both rounds. The count of clicks has to start afresh at
    // each show: with threshold 3 two clicks leave the window open and the third closes it,
    // whatever the first round used up.
    for (const int threshold : { 1, 3 })
    {
        show (threshold);
        for (int clicks = 1; clicks < threshold; ++clicks)
        {
            click (window, { 10.0f, 10.0f });
            EXPECT_TRUE (window.isVisible()) << threshold;
        }
        click (window, { 10.0f, 10.0f });
        EXPECT_FALSE (window.isVisible()) << threshold;
    }
}

TEST_F (NotificationWindowTest, HoveringARowHighlightsIt)
{
    addRows (2);
    window.showPanel (1);
    auto& row = *window.getRow (0);
    // Paints the row alone into a cleared image, ignoring the component's own alpha, so a pixel
    // the row does not touch reads as alpha 0 and the window's fade has no effect.
    const auto paintRow = [&row] {
        juce::Image image (juce::Image::ARGB, row.getWidth(), row.getHeight(), true);
        juce::Graphics g (image);
        row.paintEntireComponent (g, true);
        return image;
    };

    EXPECT_EQ (paintRow().getPixelAt (row.getWidth() - 3, 50).getAlpha(), 0);
    row.mouseEnter (controlstest::mouseAt (row, { 5.0f, 5.0f }));
    EXPECT_GT (paintRow().getPixelAt (row.getWidth() - 3, 50).getAlpha(), 200);
    row.mouseExit (controlstest::mouseAt (row, { 5.0f, 5.0f }));
    EXPECT_EQ (paintRow().getPixelAt (row.getWidth() - 3, 50).getAlpha(), 0);
}

/** Something for the window to dim in the pictures. */
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff6d7a86));
        g.setColour (juce::Colours::white);
        g.drawText ("the plug-in window", getLocalBounds(), juce::Justification::centred);
    }
};

TEST_F (NotificationWindowTest, Pictures)
{
    Backdrop backdrop;
    backdrop.setBounds (0, 0, 900, 626);
    // The backdrop becomes the parent but not the owner; it is destroyed at the end of the test,
    // before the fixture's window, which JUCE then simply detaches.
    backdrop.addAndMakeVisible (window);
    window.addNotification ("New Version Available: v.1.3.0", "Log in to your account to download the new version.", "https://quillmoore.example/account/?source=pni", "update");
    window.showPanel (1);
    // Set after showPanel, so the picture is taken at full opacity without waiting for the fade.
    window.setAlpha (1.0f);
    controlstest::saveSnapshot (backdrop, "notification-window-one.png");

    window.clearNotifications();
    addRows (2);
    window.addNotification ("No new notifications", "You are up to date.", "#", "nonews");
    window.addNotification ("From the maker", "A newspaper icon for any other kind.", "#", "news");
    window.showPanel (1);
    window.setAlpha (1.0f);
    controlstest::saveSnapshot (backdrop, "notification-window-four.png");
    // The pictures are for looking at; this test compares no pixels with an expected image.
    SUCCEED();
}
} // namespace
