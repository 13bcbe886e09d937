// Menus opened by a press on the (virtual) display, 1920 by 1080: wherever the press is (either
// half, the screen's corners, near a window's edges), however long the menu, as a window of its own
// or inside the control's window (the organ's look and feel), in a window at twice the size, the
// menu opens at the press with the press's point just outside it. Run under xvfb-run.
#include "controls/PressMenuOptions.h"

#include "MessagePump.h"
#include "MouseEvents.h"
#include "OnScreenMenu.h"
#include "Snapshot.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "controls/TorvelLookAndFeel.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct PressMenuOnScreen : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    torvel::TorvelLookAndFeel lookAndFeel;

    ~PressMenuOnScreen() override { onscreenmenu::dismissAll(); }

    /** A menu of count items named "Item 1" and on. */
    static juce::PopupMenu menuOf (int count)
    {
        juce::PopupMenu menu;
        for (int i = 1; i <= count; ++i)
            menu.addItem (i, "Item " + juce::String (i));
        return menu;
    }
};

/** The screen's pixels between point and the nearest pixel of area (0 inside it). */
int distanceBetween (juce::Point<int> point, juce::Rectangle<int> area)
{
    const int dx = juce::jmax (area.getX() - point.x, point.x - (area.getRight() - 1), 0);
    const int dy = juce::jmax (area.getY() - point.y, point.y - (area.getBottom() - 1), 0);
    return juce::jmax (dx, dy);
}

TEST_F (PressMenuOnScreen, TheMenuOpensAtThePressWithThePointJustOutsideIt)
{
    /** Near enough to the point to be at it: the gap, a border of the menu and the rounding of
        a window at twice the size. */
    constexpr int nearEnough = 12;
    struct Case
    {
        const char* name;
        /** Where the window's top left corner is on the screen, and the scale of its panel. */
        juce::Point<int> window;
        float scale;
        /** The press, in the panel's pixels; the menu's items; the menu inside the window. */
        juce::Point<float> pressed;
        int items;
        bool insideTheWindow;
    } const cases[] = {
        { "the screen's left half", { 0, 0 }, 1.0f, { 300.0f, 200.0f }, 4, false },
        { "the screen's right half", { 1000, 0 }, 1.0f, { 500.0f, 200.0f }, 4, false },
        { "the screen's top left corner", { 0, 0 }, 1.0f, { 0.0f, 0.0f }, 4, false },
        { "the screen's top right corner", { 1020, 0 }, 1.0f, { 899.0f, 0.0f }, 4, false },
        { "the screen's bottom left corner", { 0, 454 }, 1.0f, { 0.0f, 625.0f }, 4, false },
        { "the screen's bottom right corner", { 1020, 454 }, 1.0f, { 899.0f, 625.0f }, 4, false },
        { "a menu taller than the screen, left", { 0, 0 }, 1.0f, { 100.0f, 300.0f }, 120, false },
        { "a menu taller than the screen, right", { 1020, 0 }, 1.0f, { 850.0f, 600.0f }, 120, false },
        { "inside the window, left", { 0, 0 }, 1.0f, { 300.0f, 200.0f }, 4, true },
        { "inside the window, its right edge", { 0, 0 }, 1.0f, { 899.0f, 300.0f }, 4, true },
        { "inside the window, its left edge", { 0, 0 }, 1.0f, { 0.0f, 300.0f }, 4, true },
        { "inside the window, near its bottom left corner", { 0, 0 }, 1.0f, { 3.0f, 620.0f }, 4, true },
        { "inside the window, near its top right corner", { 0, 0 }, 1.0f, { 896.0f, 3.0f }, 4, true },
        { "inside the window, taller than it", { 0, 0 }, 1.0f, { 600.0f, 300.0f }, 60, true },
        { "a window at twice the size", { 0, 0 }, 2.0f, { 150.0f, 100.0f }, 4, false },
        { "inside a window at twice the size", { 0, 0 }, 2.0f, { 400.0f, 250.0f }, 4, true },
    };
    for (const auto& c : cases)
    {
        controlstest::TestWindow window;
        window.setTopLeftPosition (c.window);
        juce::Component panel, control;
        window.addAndMakeVisible (panel);
        panel.setBounds (window.getLocalBounds());
        panel.setTransform (juce::AffineTransform::scale (c.scale));
        panel.addAndMakeVisible (control);
        // The control fills the part of the panel that the window shows.
        control.setBounds (0, 0, juce::roundToInt (static_cast<float> (panel.getWidth()) / c.scale), juce::roundToInt (static_cast<float> (panel.getHeight()) / c.scale));
        ASSERT_TRUE (messagepump::until ([&window] { return window.isShowing(); })) << c.name;

        auto menu = menuOf (c.items);
        if (c.insideTheWindow)
            menu.setLookAndFeel (&lookAndFeel); // opens inside the target's parent
        const auto press = controlstest::clickAt (control, c.pressed, juce::ModifierKeys::leftButtonModifier);
        const auto point = control.localPointToGlobal (c.pressed).roundToInt();
        menu.showMenuAsync (torvel::PressMenuOptions::at (press, control).withStandardItemHeight (24));
        ASSERT_TRUE (onscreenmenu::waitUntilOpen()) << c.name;
        auto* opened = onscreenmenu::open();
        EXPECT_EQ (opened->isOnDesktop(), ! c.insideTheWindow) << c.name;

        const auto bounds = opened->getScreenBounds();
        EXPECT_FALSE (bounds.contains (point)) << c.name << ": the point " << point.toString() << " is on the menu at " << bounds.toString();
        EXPECT_GE (distanceBetween (point, bounds), 1) << c.name << ": " << bounds.toString();
        EXPECT_LE (distanceBetween (point, bounds), nearEnough) << c.name << ": the menu at " << bounds.toString() << " is not at " << point.toString();
        controlstest::saveSnapshot (*opened, juce::String ("press-menu-") + juce::String (&c - cases) + ".png");
        onscreenmenu::dismissAll();
        menu.setLookAndFeel (nullptr);
    }
}
} // namespace
