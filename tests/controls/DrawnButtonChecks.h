#pragma once

#include "ButtonTestSupport.h"
#include "MouseEvents.h"

#include <gtest/gtest.h>

#include <functional>

namespace controlstest
{
/** The parameter binding a drawn button takes over from the image button: with the parameter on,
    bindButton sets button up on processor.parameter; the button then shows the parameter's state
    and name and offers the lock, a click toggles it and is counted but writes nothing (writing
    is the window's work), and updateFromParameter follows the parameter again. */
template <typename DrawnButton>
void checkParameterBinding (DrawnButton& button, OneSwitchProcessor& processor, ClickCounter& counter, const std::function<void()>& bindButton)
{
    processor.parameter->setValue (1.0f);
    bindButton();
    button.addListeners (&counter, nullptr);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getTitle(), "Percussion");
    EXPECT_TRUE (button.commands.lockEnabled);

    button.mouseDown (mouseAt (button, { 3.0f, 3.0f }));
    button.mouseUp (mouseAt (button, { 3.0f, 3.0f }));
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (counter.clicks, 1);
    EXPECT_TRUE (processor.writes.empty());

    processor.parameter->setValue (1.0f);
    button.updateFromParameter();
    EXPECT_TRUE (button.getToggleState());
}
} // namespace controlstest
