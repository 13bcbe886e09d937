/*
 * Checks a parameter that holds one of a fixed list of choices: how a normalised value picks an
 * index, what is reported, and how text is turned back into a choice. The stored value is the
 * index as a float, while getValue and the callback speak in normalised steps. Text has two
 * readings with different fallbacks: a stored text that names nothing gives the first choice, a
 * typed one leaves the present choice. Tests therefore often start from the middle choice, where
 * the two outcomes differ.
 */
#include "core/TorvelParameterChoice.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace
{
using torvel::TorvelParameterChoice;

// Five choices give indices 0 to 4, so the normalised value is index / 4 and neighbouring choices
// lie 0.25 apart. The expected numbers in the tests below rest on this list; adding a choice
// changes them.
std::unique_ptr<TorvelParameterChoice> makeOversampling (torvel::ParameterChangeCallback callback = nullptr, bool automatable = true)
{
    return std::make_unique<TorvelParameterChoice> (juce::ParameterID { "Over Sampling", 2 }, 0.0f, std::move (callback), juce::StringArray { "OFF", "2X", "4X", "8X", "16X" }, automatable);
}

TEST (TorvelParameterChoice, ValuesThatAreNotFiniteLeaveTheChoice)
{
    int calls = 0;
    const auto parameter = makeOversampling ([&] (const juce::String&, float) { ++calls; });
    // Index 2 is neither the first nor the last, so a bad value that reset the choice or was
    // limited to an end would be noticed. The set itself calls back, which is why the count is
    // cleared next.
    parameter->setValue (0.5f);
    calls = 0;

    for (const float notFinite : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
        parameter->setValue (notFinite);
    EXPECT_EQ (parameter->value.load(), 2.0f);
    EXPECT_EQ (calls, 0);
}

TEST (TorvelParameterChoice, SettingTheChoiceItHasReportsNothing)
{
    std::vector<float> calls;
    const auto parameter = makeOversampling ([&] (const juce::String&, float value) { calls.push_back (value); });

    // 0.1 and 0.05 pick "OFF" as 0 does; only 0.2 picks another choice.
    for (const float normalised : { 0.0f, 0.1f, 0.05f, 0.2f, 0.25f, 0.2f })
        parameter->setValue (normalised);

    // The one report carries the snapped 0.25, not the 0.2 that was sent. The 0.25 and 0.2 that
    // follow pick index 1 again and stay silent.
    EXPECT_EQ (calls, std::vector<float> { 0.25f });
}

struct IndexCase
{
    float normalised;
    int index;
};

class ChoiceIndex : public testing::TestWithParam<IndexCase>
{
};

// The index is the normalised value times 4, rounded to the nearest whole number, and a tie goes
// to the even neighbour rather than always upwards.
TEST_P (ChoiceIndex, HoldsTheNearestIndexWithHalvesToEven)
{
    const auto parameter = makeOversampling();
    parameter->setValue (GetParam().normalised);
    EXPECT_EQ (parameter->value.load(), static_cast<float> (GetParam().index));
}

// The ties are exact in binary: 0.125 gives 0.5 and goes to 0, 0.375 gives 1.5 and goes to 2,
// 0.625 gives 2.5 and goes to 2, 0.875 gives 3.5 and goes to 4. Values outside 0 to 1 are limited
// first, so 1.7 picks 4 and -0.3 picks 0.
INSTANTIATE_TEST_SUITE_P (Normalised,
                          ChoiceIndex,
                          testing::Values (IndexCase { 0.0f, 0 },
                                           IndexCase { 0.125f, 0 },
                                           IndexCase { 0.2f, 1 },
                                           IndexCase { 0.375f, 2 },
                                           IndexCase { 0.625f, 2 },
                                           IndexCase { 0.875f, 4 },
                                           IndexCase { 1.0f, 4 },
                                           IndexCase { 1.7f, 4 },
                                           IndexCase { -0.3f, 0 }));

TEST (TorvelParameterChoice, IndexTwoReadsHalfAndShowsItsText)
{
    const auto parameter = makeOversampling();
    parameter->setValue (0.5f);
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.5f);
    EXPECT_EQ (parameter->getText (parameter->getValue(), 1), "4X"); // the length is not used
    EXPECT_EQ (parameter->getCurrentValueAsText(), "4X");
}

struct TextCase
{
    const char* text;
    float normalised;
};

class ChoiceFromText : public testing::TestWithParam<TextCase>
{
};

TEST_P (ChoiceFromText, AStoredTextNamesAChoiceInAnyCaseOrFallsToTheFirstChoice)
{
    const auto parameter = makeOversampling();
    // Starts away from the first choice, so that a fallback to 0 cannot be mistaken for keeping
    // the present 0.5.
    parameter->setValue (0.5f);
    EXPECT_FLOAT_EQ (parameter->valueForStoredText (GetParam().text), GetParam().normalised);
}

// A bare number is matched with the number in a choice's text, not with its index: "16" gives 1.0,
// while "3" names nothing although index 3 exists. This reading also takes other spellings of a
// whole number, such as "2,0" for 2 and "1.6e1" for 16.
INSTANTIATE_TEST_SUITE_P (Texts,
                          ChoiceFromText,
                          testing::Values (TextCase { "8X", 0.75f },
                                           TextCase { "16X", 1.0f },
                                           TextCase { "8x", 0.75f },
                                           TextCase { " 4X ", 0.5f },
                                           TextCase { "\t2x\n", 0.25f },
                                           TextCase { "off", 0.0f },
                                           TextCase { "16", 1.0f },
                                           TextCase { " 2 ", 0.25f },
                                           TextCase { "2,0", 0.25f },
                                           TextCase { "1.6e1", 1.0f },
                                           TextCase { "0.016,0", 0.0f },
                                           TextCase { "1e4294967297", 0.0f },
                                           TextCase { "3x", 0.0f },
                                           TextCase { "3", 0.0f },
                                           TextCase { "0", 0.0f },
                                           TextCase { "4 times", 0.0f },
                                           TextCase { "", 0.0f },
                                           TextCase { "32X", 0.0f }));

TEST (TorvelParameterChoice, ReadsAsAValueOnlyATextThatNamesAChoiceOrAWholeNumberOfOne)
{
    const auto parameter = makeOversampling();
    // With 0.5 held, a refused text has to give 0.5 back, where the stored reading would give 0.
    parameter->setValue (0.5f);
    const std::pair<const char*, float> named[] = { { "OFF", 0.0f }, { "off", 0.0f }, { "16x", 1.0f }, { " 4X ", 0.5f }, { "8", 0.75f }, { "016", 1.0f } };
    for (const auto& [text, normalised] : named)
    {
        EXPECT_EQ (parameter->typedValue (text), normalised) << text;
        EXPECT_EQ (parameter->getValueForText (text), normalised) << text;
    }
    // A typed number other than a whole one (the stored reading takes "2.0" and "2,0"), a choice
    // that does not exist, a word it does not show: refused, and the choice stays.
    for (const char* unnamed : { "", "3x", "3", "0", "32X", "4 times", "x4", "2.0", "2,0", "+2", "2e0", "4 X" })
    {
        EXPECT_FALSE (parameter->readsAsValue (unnamed)) << unnamed;
        EXPECT_EQ (parameter->getValueForText (unnamed), 0.5f) << unnamed;
    }
}

TEST (TorvelParameterChoice, ConstructionCallsNothingAndSetValueReportsTheSnappedValue)
{
    std::vector<float> reported;
    const auto parameter = makeOversampling ([&] (const juce::String& name, float value) {
        EXPECT_EQ (name, "Over Sampling");
        reported.push_back (value);
    });
    EXPECT_TRUE (reported.empty());

    // 0.3 times 4 is 1.2, which rounds to index 1, so 0.25 is reported.
    parameter->setValue (0.3f);

    ASSERT_EQ (reported.size(), 1u);
    EXPECT_FLOAT_EQ (reported[0], 0.25f);
}

TEST (TorvelParameterChoice, DescribesItselfToTheHostAsDiscrete)
{
    // Passes false for automatable, the opposite of the helper's default, to show that the flag
    // reaches the host's query.
    const auto parameter = makeOversampling (nullptr, false);
    EXPECT_EQ (parameter->getParameterID(), "OverSampling");
    EXPECT_EQ (parameter->getNumSteps(), 5);
    EXPECT_TRUE (parameter->isDiscrete());
    EXPECT_FALSE (parameter->isBoolean());
    EXPECT_FALSE (parameter->isAutomatable());
    EXPECT_EQ (parameter->getAllValueStrings(), (juce::StringArray { "OFF", "2X", "4X", "8X", "16X" }));
    // The last index is 4. One past it and a negative index both give an empty text instead of
    // reading outside the list.
    EXPECT_EQ (parameter->indexToText (5), "");
    EXPECT_EQ (parameter->indexToText (-1), "");
}
} // namespace
