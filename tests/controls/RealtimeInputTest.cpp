/*
 * Checks that key queries go to the newest living ScriptedInput and return to the outer one once
 * the inner is destroyed.
 */
#include "controls/RealtimeInput.h"

#include "ScriptedInput.h"

#include <gtest/gtest.h>

namespace
{
TEST (RealtimeInput, AnswersFromTheSourceInForceUntilItGoes)
{
    {
        controlstest::ScriptedInput input;
        input.press ('a');
        EXPECT_TRUE (torvel::RealtimeInput::isKeyCodeDown ('a'));
        EXPECT_FALSE (torvel::RealtimeInput::isKeyCodeDown ('w'));
        {
            controlstest::ScriptedInput inner;
            // The inner source holds no keys, which hides the outer one's 'a'.
            EXPECT_FALSE (torvel::RealtimeInput::isKeyCodeDown ('a'));
        }
        EXPECT_TRUE (torvel::RealtimeInput::isKeyCodeDown ('a'));
        input.release ('a');
        EXPECT_FALSE (torvel::RealtimeInput::isKeyCodeDown ('a'));
    }
}
} // namespace
