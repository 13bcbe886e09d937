#include "controls/RealtimeInput.h"

#include "ScriptedInput.h"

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
    EXPECT_EQ (torvel::RealtimeInput::swappedForLeftHand (Keys (GetParam().held)).getRawFlags(), GetParam().leftHanded);
}

INSTANTIATE_TEST_SUITE_P (RealtimeInput,
                          LeftHandSwap,
                          testing::Values (HandCase { Keys::rightButtonModifier, Keys::leftButtonModifier },
                                           HandCase { Keys::leftButtonModifier, Keys::rightButtonModifier },
                                           HandCase { Keys::rightButtonModifier | Keys::ctrlModifier, Keys::leftButtonModifier | Keys::ctrlModifier },
                                           HandCase { Keys::leftButtonModifier | Keys::altModifier, Keys::rightButtonModifier | Keys::altModifier },
                                           HandCase { 0, Keys::rightButtonModifier }));

TEST (RealtimeInput, AnswersFromTheSourceInForceAndMatchesKeysWithTheirModifiers)
{
    controlstest::ScriptedInput input;
    input.heldModifiers = Keys (Keys::rightButtonModifier | Keys::ctrlModifier);
    input.press ('a');

    EXPECT_TRUE (torvel::RealtimeInput::currentModifiers().isRightButtonDown());
    EXPECT_TRUE (torvel::RealtimeInput::currentModifiers().isCtrlDown());
    EXPECT_FALSE (torvel::RealtimeInput::isKeyDown (juce::KeyPress ('a'))); // Ctrl is held as well
    EXPECT_TRUE (torvel::RealtimeInput::isKeyDown (juce::KeyPress ('a', Keys::ctrlModifier, 0)));

    input.heldModifiers = Keys (Keys::leftButtonModifier); // buttons do not count for keys
    EXPECT_TRUE (torvel::RealtimeInput::isKeyDown (juce::KeyPress ('a')));
    input.release ('a');
    EXPECT_FALSE (torvel::RealtimeInput::isKeyDown (juce::KeyPress ('a')));
}
} // namespace
