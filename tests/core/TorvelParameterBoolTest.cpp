/*
 * Pins down how an on/off parameter stores, limits, reports and reads its value. Each test gets
 * its own instance from makeSwitch and drives it through setValue or through text, then compares
 * the stored value, the value read back, the ramp's target and the callback's calls. Tests that
 * count calls capture a local by reference and declare it before the parameter, so that it
 * outlives the callback. Comparisons are exact, because the switch is expected to hold the very
 * float it was given.
 */
#include "core/TorvelParameterBool.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using torvel::TorvelParameterBool;

std::unique_ptr<TorvelParameterBool> makeSwitch (bool defaultOn = false, torvel::ParameterChangeCallback callback = nullptr)
{
    return std::make_unique<TorvelParameterBool> (juce::ParameterID { "Echo Sync", 2 }, "Echo Sync", defaultOn, std::move (callback), juce::StringArray { "off", "on" });
}

TEST (TorvelParameterBool, KeepsAnInBetweenValueAsItIs)
{
    const auto parameter = makeSwitch();

    // No snapping to 0 or 1: the stored value, the read value and the ramp's target all have to be
    // exactly 0.3. Only the text divides the travel in two, with 0.3 still "off" and 0.5 already
    // "on".
    parameter->setValue (0.3f);

    EXPECT_EQ (parameter->value.load(), 0.3f);
    EXPECT_EQ (parameter->getValue(), 0.3f);
    EXPECT_EQ (parameter->valueRamp.getTargetValue(), 0.3f);
    EXPECT_EQ (parameter->getText (parameter->getValue(), 0), "off");
    EXPECT_EQ (parameter->getText (0.5f, 0), "on");
}

TEST (TorvelParameterBool, LimitsValuesToZeroToOneAndIgnoresValuesThatAreNotFinite)
{
    int calls = 0;
    const auto parameter = makeSwitch (false, [&] (const juce::String&, float) { ++calls; });

    const std::pair<float, float> limited[] = { { 1.5f, 1.0f }, { 1.0e30f, 1.0f }, { -0.5f, 0.0f }, { -1.0e30f, 0.0f } };
    for (const auto& [set, held] : limited)
    {
        parameter->setValue (set);
        EXPECT_EQ (parameter->getValue(), held) << set;
        EXPECT_EQ (parameter->valueRamp.getTargetValue(), held) << set;
    }

    // 0.7 is neither an end nor the default, so an infinity limited to 1 or a NaN turned into 0
    // would show. This set is a change and calls back, hence the count is cleared after it.
    parameter->setValue (0.7f);
    calls = 0;
    for (const float notFinite : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        parameter->setValue (notFinite);
        EXPECT_EQ (parameter->getValue(), 0.7f);
        EXPECT_EQ (parameter->valueRamp.getTargetValue(), 0.7f);
    }
    EXPECT_EQ (calls, 0);
}

struct TextCase
{
    const char* text;
    float value;
};

class BoolFromText : public testing::TestWithParam<TextCase>
{
};

TEST_P (BoolFromText, ReadsWordsAndWholeNumbers)
{
    // A fresh switch is off and an unreadable text gives back the present value, so an expected 1
    // can only come from the text itself.
    EXPECT_EQ (makeSwitch()->getValueForText (GetParam().text), GetParam().value);
}

// Any whole number above zero means on, so "2" reads as 1. Leading zeros do not count towards the
// size, and 2147483647 is the largest number taken.
INSTANTIATE_TEST_SUITE_P (Texts,
                          BoolFromText,
                          testing::Values (TextCase { "Enabled", 1.0f },
                                           TextCase { "YES", 1.0f },
                                           TextCase { "On", 1.0f },
                                           TextCase { "true", 1.0f },
                                           TextCase { "Disabled", 0.0f },
                                           TextCase { "no", 0.0f },
                                           TextCase { "OFF", 0.0f },
                                           TextCase { " on", 1.0f },
                                           TextCase { "ON ", 1.0f },
                                           TextCase { "\tyes\n", 1.0f },
                                           TextCase { " off ", 0.0f },
                                           TextCase { " 1 ", 1.0f },
                                           TextCase { "2", 1.0f },
                                           TextCase { "0", 0.0f },
                                           TextCase { "00000000000000000001", 1.0f },
                                           TextCase { "2147483647", 1.0f }));

TEST (TorvelParameterBool, ReadsAsAValueOnlyItsWordsAndWholeNumbersWithinThirtyTwoBits)
{
    // A sign, a decimal mark, a unit or a number beyond 32 bits reads as another value than the
    // one typed: the switch refuses it and keeps its value.
    for (const bool isOn : { false, true })
    {
        // Starting once off and once on tells a refusal from a reading: "2X" has to give 0 from
        // the first switch and 1 from the second, which no fixed reading could do.
        const auto parameter = makeSwitch (isOn);
        for (const char* refused : { "-1", "+1", "-2147483648", " 0.7", ".5", "1e0", "1,0", "2X", "0ms", "0x10", "1/8", "maybe", "", "2147483648", "4294967296", "99999999999999999999" })
        {
            EXPECT_FALSE (parameter->readsAsValue (refused)) << refused;
            EXPECT_EQ (parameter->getValueForText (refused), isOn ? 1.0f : 0.0f) << refused;
        }
    }
}

TEST (TorvelParameterBool, ConstructionSetsTheDefaultWithoutCallingBack)
{
    int calls = 0;
    const auto parameter = makeSwitch (true, [&] (const juce::String&, float) { ++calls; });

    EXPECT_EQ (calls, 0);
    EXPECT_EQ (parameter->getValue(), 1.0f);
    EXPECT_EQ (parameter->getDefaultValue(), 1.0f);
    // The ramp keeps its constructed target until the first set.
    EXPECT_EQ (parameter->valueRamp.getTargetValue(), 0.01f);
}

TEST (TorvelParameterBool, SetValueReportsTheValueAsGiven)
{
    std::vector<std::pair<juce::String, float>> calls;
    const auto parameter = makeSwitch (false, [&] (const juce::String& name, float value) { calls.emplace_back (name, value); });

    parameter->setValue (0.8f);

    ASSERT_EQ (calls.size(), 1u);
    // The callback gets the name with its space, not the parameter ID "EchoSync".
    EXPECT_EQ (calls[0].first, "Echo Sync");
    EXPECT_EQ (calls[0].second, 0.8f);
}

TEST (TorvelParameterBool, SettingTheValueItHasReportsNothingButSetsTheRamp)
{
    std::vector<float> calls;
    const auto parameter = makeSwitch (true, [&] (const juce::String&, float value) { calls.push_back (value); });

    parameter->setValue (1.0f);
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (parameter->valueRamp.getTargetValue(), 1.0f) << "the first set still gives the ramp its target";

    // Only two of the four sets are changes: 0.3 is new, the second 0.3 is held already, 1.0 is
    // new, and 1.5 is limited to the 1.0 already held.
    for (const float value : { 0.3f, 0.3f, 1.0f, 1.5f })
        parameter->setValue (value);
    EXPECT_EQ (calls, (std::vector<float> { 0.3f, 1.0f }));
}

TEST (TorvelParameterBool, DescribesItselfToTheHostAsABoolean)
{
    const auto parameter = makeSwitch();
    EXPECT_EQ (parameter->getParameterID(), "EchoSync");
    EXPECT_EQ (parameter->getNumSteps(), 2);
    EXPECT_TRUE (parameter->isDiscrete());
    EXPECT_TRUE (parameter->isBoolean());
    // The range shows the host a step of 1, although setValue keeps values between the steps.
    EXPECT_EQ (parameter->getNormalisableRange().interval, 1.0f);
}
} // namespace
