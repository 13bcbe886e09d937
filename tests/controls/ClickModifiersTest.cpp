/*
 * Runs modifier flags through the left-hand swap and checks both the flags that come out and
 * whether they ask for the context menu. The parameterized suite hands raw flags straight to
 * swappedForLeftHand, while the table test goes the longer way: a mouse event on a component, then
 * of with the handedness, then isContextClick on the result. Both compare whole flag words, so a
 * lost key or an extra button fails as surely as a wrong button.
 */
#include "controls/ClickModifiers.h"

#include "MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using Keys = juce::ModifierKeys;

struct HandCase
{
    // Raw ModifierKeys flags, buttons and keys or-ed together; the second value is what the same
    // press must become after the swap.
    int held;
    int leftHanded;
};

struct LeftHandSwap : testing::TestWithParam<HandCase>
{
};

TEST_P (LeftHandSwap, SwapsTheLeftAndRightButtonsAndLeavesTheMiddleOneAndTheKeys)
{
    EXPECT_EQ (torvel::ClickModifiers::swappedForLeftHand (Keys (GetParam().held)).getRawFlags(), GetParam().leftHanded) << "held " << GetParam().held;
}

// The one-button rows would expose a swap done in two steps on the same flags, which turns one
// button into the other and back again. With both buttons down the swap maps the pair onto itself,
// so that row expects its input unchanged.
INSTANTIATE_TEST_SUITE_P (ClickModifiers,
                          LeftHandSwap,
                          testing::Values (HandCase { Keys::rightButtonModifier, Keys::leftButtonModifier },
                                           HandCase { Keys::leftButtonModifier, Keys::rightButtonModifier },
                                           HandCase { Keys::rightButtonModifier | Keys::ctrlModifier, Keys::leftButtonModifier | Keys::ctrlModifier },
                                           HandCase { Keys::leftButtonModifier | Keys::altModifier, Keys::rightButtonModifier | Keys::altModifier },
                                           // A middle click stays one, and so does a press that
                                           // carries no button at all.
                                           HandCase { Keys::middleButtonModifier, Keys::middleButtonModifier },
                                           HandCase { Keys::middleButtonModifier | Keys::ctrlModifier, Keys::middleButtonModifier | Keys::ctrlModifier },
                                           HandCase { Keys::middleButtonModifier | Keys::leftButtonModifier, Keys::middleButtonModifier | Keys::rightButtonModifier },
                                           HandCase { Keys::leftButtonModifier | Keys::rightButtonModifier, Keys::leftButtonModifier | Keys::rightButtonModifier },
                                           HandCase { Keys::shiftModifier, Keys::shiftModifier },
                                           HandCase { 0, 0 }));

TEST (ClickModifiers, AreTheEventsOwnSwappedForALeftHandAndAskForTheMenuWithCtrlOrTheRightButton)
{
    // Declared before the component, so JUCE is still up when the component is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Component control;
    control.setBounds (0, 0, 40, 20);
    struct Case
    {
        // The flags the event carries; acted holds them after the swap for the hand in use, and
        // context says whether those swapped flags ask for the menu.
        int carried;
        bool leftHanded;
        int acted;
        bool context;
    } const cases[] = {
        { Keys::rightButtonModifier, false, Keys::rightButtonModifier, true },
        { Keys::leftButtonModifier, false, Keys::leftButtonModifier, false },
        { Keys::leftButtonModifier | Keys::ctrlModifier, false, Keys::leftButtonModifier | Keys::ctrlModifier, true },
        { Keys::leftButtonModifier | Keys::shiftModifier, false, Keys::leftButtonModifier | Keys::shiftModifier, false },
        { Keys::leftButtonModifier, true, Keys::rightButtonModifier, true },
        { Keys::rightButtonModifier, true, Keys::leftButtonModifier, false },
        { Keys::rightButtonModifier | Keys::ctrlModifier, true, Keys::leftButtonModifier | Keys::ctrlModifier, true },
        // A middle click is no context click in either hand, unless Ctrl is held.
        { Keys::middleButtonModifier, false, Keys::middleButtonModifier, false },
        { Keys::middleButtonModifier, true, Keys::middleButtonModifier, false },
        { Keys::middleButtonModifier | Keys::ctrlModifier, true, Keys::middleButtonModifier | Keys::ctrlModifier, true },
    };
    for (const auto& c : cases)
    {
        const auto acted = torvel::ClickModifiers::of (controlstest::clickAt (control, { 5.0f, 5.0f }, c.carried), c.leftHanded);
        EXPECT_EQ (acted.getRawFlags(), c.acted) << "carried " << c.carried << ", left-handed " << c.leftHanded;
        // The question is put to the swapped flags, not to those the event carried. A left press
        // with leftHanded true becomes a right press and so asks for the menu; a right press
        // becomes a left one and does not.
        EXPECT_EQ (torvel::ClickModifiers::isContextClick (acted), c.context) << "carried " << c.carried << ", left-handed " << c.leftHanded;
    }
}
} // namespace
