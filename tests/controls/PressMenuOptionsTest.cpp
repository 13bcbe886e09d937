// Where a menu opened by a press goes: the strip of screen beside the press that its options
// target, at every scale, taken from the press's event. The menus on the display are in
// PressMenuOptionsOnScreenTest.cpp.
#include "controls/PressMenuOptions.h"

#include "MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
struct PressMenuOptionsTest : testing::Test
{
    // Holds JUCE's GUI initialised for each test, since the tests create components.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F (PressMenuOptionsTest, TheTargetIsAStripWithoutHeightThroughThePressReachingThreeOfTheTargetsPixelsEachWay)
{
    struct Case
    {
        const char* name;
        float scale;
        juce::Point<float> point;
        // Expected strip as x, y, width, height. The reach is 3 times the scale, at least 3, and
        // the ends round outwards: at scale 1.5 it is 4.5, so 150.5 to 159.5 becomes 150 to 160,
        // width 10. The y is rounded to the nearest pixel, so 106.6 gives 107.
        juce::Rectangle<int> area;
    } const cases[] = {
        { "whole pixels", 1.0f, { 155.0f, 106.0f }, { 152, 106, 6, 0 } },
        { "between pixels: the strip grows outwards", 1.0f, { 155.4f, 106.6f }, { 152, 107, 7, 0 } },
        { "at the screen's corner", 1.0f, { 0.0f, 0.0f }, { -3, 0, 6, 0 } },
        { "window at twice the size", 2.0f, { 155.0f, 106.0f }, { 149, 106, 12, 0 } },
        { "window at one and a half", 1.5f, { 155.0f, 106.0f }, { 150, 106, 10, 0 } },
        { "window at half the size: never less than three pixels", 0.5f, { 155.0f, 106.0f }, { 152, 106, 6, 0 } },
    };
    for (const auto& c : cases)
    {
        juce::Component window, target;
        window.setBounds (0, 0, 400, 300);
        window.addAndMakeVisible (target);
        target.setBounds (10, 10, 50, 50);
        // Only the window is scaled; the target has to pick the scale up from its parent.
        window.setTransform (juce::AffineTransform::scale (c.scale));

        EXPECT_EQ (torvel::PressMenuOptions::targetAreaAt (c.point, target), c.area) << c.name;
        // A rectangle without height counts as empty in JUCE even though it has a width.
        EXPECT_TRUE (c.area.isEmpty()) << c.name << ": an empty area, which juce::PopupMenu opens beside";
    }
}

TEST_F (PressMenuOptionsTest, TheOptionsTakeThePressFromItsEventAndTheTargetGiven)
{
    juce::Component window, control, target;
    window.setBounds (100, 50, 400, 300);
    window.addAndMakeVisible (control);
    window.addAndMakeVisible (target);
    control.setBounds (30, 40, 50, 20);
    // Well away from the control, so an area taken from the target instead of the press would not
    // match.
    target.setBounds (200, 200, 10, 10);

    struct Case
    {
        juce::Point<float> pressed;
        // Window, control and press offsets add up: x is 100 + 30 + 5 = 135, less the reach of 3
        // gives 132; y is 50 + 40 + 6 = 96. In the last case 127.5 to 133.5 widens to 127 to 134,
        // width 7.
        juce::Rectangle<int> area;
    } const cases[] = {
        { { 5.0f, 6.0f }, { 132, 96, 6, 0 } },
        { { 49.0f, 0.0f }, { 176, 90, 6, 0 } },
        { { 0.5f, 19.25f }, { 127, 109, 7, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto options = torvel::PressMenuOptions::at (controlstest::clickAt (control, c.pressed, juce::ModifierKeys::leftButtonModifier), target);
        EXPECT_EQ (options.getTargetComponent(), &target) << c.pressed.toString();
        EXPECT_EQ (options.getTargetScreenArea(), c.area) << c.pressed.toString();
    }
}
} // namespace
