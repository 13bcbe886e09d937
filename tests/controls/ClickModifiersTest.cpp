#include "controls/ClickModifiers.h"

#include "MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using Keys = juce::ModifierKeys;

struct HandCase
{
    int held;
    int leftHanded;
};

struct LeftHandSwap : testing::TestWithParam<HandCase>
{
};

TEST_P (LeftHandSwap, TurnsARightClickIntoALeftOneAndEverythingElseIntoARightOne)
{
    EXPECT_EQ (torvel::ClickModifiers::swappedForLeftHand (Keys (GetParam().held)).getRawFlags(), GetParam().leftHanded);
}

INSTANTIATE_TEST_SUITE_P (ClickModifiers,
                          LeftHandSwap,
                          testing::Values (HandCase { Keys::rightButtonModifier, Keys::leftButtonModifier },
                                           HandCase { Keys::leftButtonModifier, Keys::rightButtonModifier },
                                           HandCase { Keys::rightButtonModifier | Keys::ctrlModifier, Keys::leftButtonModifier | Keys::ctrlModifier },
                                           HandCase { Keys::leftButtonModifier | Keys::altModifier, Keys::rightButtonModifier | Keys::altModifier },
                                           HandCase { 0, Keys::rightButtonModifier }));

TEST (ClickModifiers, AreTheEventsOwnSwappedForALeftHandAndAskForTheMenuWithCtrlOrTheRightButton)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Component control;
    control.setBounds (0, 0, 40, 20);
    struct Case
    {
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
    };
    for (const auto& c : cases)
    {
        const auto acted = torvel::ClickModifiers::of (controlstest::clickAt (control, { 5.0f, 5.0f }, c.carried), c.leftHanded);
        EXPECT_EQ (acted.getRawFlags(), c.acted) << "carried " << c.carried << ", left-handed " << c.leftHanded;
        EXPECT_EQ (torvel::ClickModifiers::isContextClick (acted), c.context) << "carried " << c.carried << ", left-handed " << c.leftHanded;
    }
}
} // namespace
