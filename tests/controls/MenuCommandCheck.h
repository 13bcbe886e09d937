#pragma once

#include "ButtonTestSupport.h"

#include <gtest/gtest.h>

namespace controlstest
{
/** What one result of a control's lock and learn menu does: the message it sends (nullptr for
    none), whether the control is locked after it, its learn state and whether it asks for the
    learned controller to be removed. */
struct MenuCommandCase
{
    int result;
    const char* message;
    bool locked;
    int learnState;
    bool removeRequested;
};

/** Hands c.result to control's menu callback and checks the message it sent, its lock and badge,
    its learn state and its remove request. */
template <typename Control>
void checkMenuCommand (Control& control, MessageRecorder& recorder, const MenuCommandCase& c)
{
    control.popupMenuCallback (c.result);
    EXPECT_EQ (recorder.takeDelivered(), c.message == nullptr ? juce::StringArray() : juce::StringArray (c.message)) << c.result;
    EXPECT_EQ (control.commands.locked, c.locked) << c.result;
    EXPECT_EQ (control.lockBadge.isVisible(), c.locked) << c.result;
    EXPECT_EQ (control.commands.learnState, c.learnState) << c.result;
    EXPECT_EQ (control.commands.removeCCRequested.load(), c.removeRequested) << c.result;
}
} // namespace controlstest
