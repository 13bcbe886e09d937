/*
 * Checks the conversions behind the numbered range kinds, from a 0..1 setting to the plain value
 * and back. The conversion tables go through parameterOnKind, which puts the range into a real
 * parameter, so limiting and snapping are tested along with the curve; the bounds table looks at
 * the bare range. Some kinds keep the bounds they are given and others put fixed ones in their
 * place. A last suite runs the kinds -1 to 13 through out-of-range input and a round trip, so a
 * kind added beyond 13 needs that span widened as well as rows in the tables.
 */
#include "core/ParameterRange.h"
#include "core/TorvelParameterFloat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A float parameter on a range kind, so the conversions are those a parameter makes:
    limit to 0..1, convert, snap. */
std::unique_ptr<torvel::TorvelParameterFloat> parameterOnKind (int kind, float lower, float upper)
{
    return std::make_unique<torvel::TorvelParameterFloat> (juce::ParameterID { "Test", 1 }, 0.5f, torvel::makeParameterRange (kind, lower, upper), nullptr, nullptr, nullptr, false);
}

// Serves both directions: one suite feeds in normalised and expects plain, the other does the
// reverse. A row does not have to hold both ways, because snapping can send several inputs to one
// result.
struct ConversionCase
{
    int kind;
    float lower;
    float upper;
    float normalised;
    float plain;
};

class RangeToPlain : public testing::TestWithParam<ConversionCase>
{
};

TEST_P (RangeToPlain, GivesThePlainValue)
{
    const auto& c = GetParam();
    const auto parameter = parameterOnKind (c.kind, c.lower, c.upper);
    // The tolerance is absolute up to 1 and relative above it, so an expected 100 may be off by
    // 0.01.
    EXPECT_NEAR (parameter->toPlain (c.normalised), c.plain, 1.0e-4f * juce::jmax (1.0f, std::abs (c.plain)));
}

// Kind 4 is geometric: half way from 1 to 12 is the root of 1 * 12, 3.4641. Kind 7 squares the
// setting, 10 * 0.25 = 2.5. Kind 11 is -100 + 200 * setting whatever the bounds. On 0 to 4, kind 2
// squares twice the setting in the lower half, so 0.25 gives 0.25 and 0.5 gives 1, then runs
// straight from 1 to 4, so 0.75 gives 2.5.
INSTANTIATE_TEST_SUITE_P (Kinds,
                          RangeToPlain,
                          testing::Values (ConversionCase { 0, 2.0f, 5.0f, 0.3f, 0.3f }, // bounds unused
                                           ConversionCase { 1, 2.0f, 5.0f, 0.8f, 0.8f },
                                           ConversionCase { 10, 2.0f, 5.0f, 0.1f, 0.1f },
                                           ConversionCase { 4, 1.0f, 12.0f, 0.0f, 1.0f },
                                           ConversionCase { 4, 1.0f, 12.0f, 0.5f, 3.4641016f },
                                           ConversionCase { 4, 1.0f, 12.0f, 1.0f, 12.0f },
                                           ConversionCase { 4, 0.01f, 20.0f, 0.5f, 0.4472136f },
                                           ConversionCase { 4, 0.001f, 1.0f, 0.5f, 0.0316228f },
                                           ConversionCase { 3, 0.001f, 1.0f, 0.0f, 0.001f },
                                           ConversionCase { 11, 0.0f, 1.0f, 0.5f, 0.0f },
                                           ConversionCase { 11, 0.0f, 1.0f, 0.0f, -100.0f },
                                           ConversionCase { 11, 0.0f, 1.0f, 1.0f, 100.0f },
                                           ConversionCase { 8, 7.0f, 9.0f, 0.75f, 50.0f },
                                           ConversionCase { 9, 7.0f, 9.0f, 0.25f, -50.0f },
                                           ConversionCase { 2, 0.0f, 4.0f, 0.25f, 0.25f },
                                           ConversionCase { 2, 0.0f, 4.0f, 0.5f, 1.0f },
                                           ConversionCase { 2, 0.0f, 4.0f, 0.75f, 2.5f },
                                           ConversionCase { 2, 0.0f, 4.0f, 1.0f, 4.0f },
                                           ConversionCase { 2, 0.5f, 4.0f, 0.0f, 0.5f }, // start s maps to s squared, then snaps up to s
                                           ConversionCase { 2, 2.0f, 8.0f, 0.5f, 4.0f },
                                           ConversionCase { 2, 0.2f, 0.6f, 0.5f, 0.2f }, // (0.2 + 0.4 * 0.5)^2 = 0.16 snaps to the start 0.2
                                           ConversionCase { 5, 0.0f, 16.0f, 0.5f, 1.0f },
                                           ConversionCase { 6, -1.0f, 1.0f, 0.75f, 0.5f },
                                           ConversionCase { 7, 0.0f, 10.0f, 0.5f, 2.5f },
                                           ConversionCase { 12, 0.0f, 1.0f, 0.5f, -100.0f },
                                           ConversionCase { 13, 2.0f, 6.0f, 0.5f, 4.0f },
                                           ConversionCase { -1, 2.0f, 6.0f, 0.5f, 4.0f }));

// A suite of its own, although the parameter type is the same: a table is bound to a suite, so
// sharing RangeToPlain would run these rows through the other direction too.
class RangeToNormalised : public testing::TestWithParam<ConversionCase>
{
};

TEST_P (RangeToNormalised, GivesTheNormalisedValue)
{
    const auto& c = GetParam();
    const auto parameter = parameterOnKind (c.kind, c.lower, c.upper);
    EXPECT_NEAR (parameter->toNormalised (c.plain), c.normalised, 1.0e-4f);
}

// The first row is the inverse of the geometric curve: ln 6 / ln 12 = 0.72106. The last one is
// (-150 + 200) / 200 = 0.25 on kind 12's fixed bounds.
INSTANTIATE_TEST_SUITE_P (Kinds,
                          RangeToNormalised,
                          testing::Values (ConversionCase { 4, 1.0f, 12.0f, 0.72106f, 6.0f },
                                           ConversionCase { 4, 1.0f, 12.0f, 0.0f, 0.5f }, // snaps to 1 first
                                           ConversionCase { 11, 0.0f, 1.0f, 0.75f, 50.0f },
                                           ConversionCase { 2, 0.0f, 4.0f, 0.75f, 2.5f },
                                           ConversionCase { 2, 0.0f, 4.0f, 0.25f, 0.25f },
                                           ConversionCase { 7, 0.0f, 10.0f, 0.5f, 2.5f },
                                           ConversionCase { 5, 0.0f, 16.0f, 0.5f, 1.0f },
                                           ConversionCase { 6, -1.0f, 1.0f, 0.75f, 0.5f },
                                           ConversionCase { 12, 0.0f, 1.0f, 0.25f, -150.0f }));

// Holds the bounds expected back; the bounds passed in are the same for every row and stand in the
// test.
struct BoundsCase
{
    int kind;
    float start;
    float end;
};

class RangeBounds : public testing::TestWithParam<BoundsCase>
{
};

TEST_P (RangeBounds, StartAndEndFollowTheKind)
{
    const auto& c = GetParam();
    // 3 and 7 match none of the fixed bounds in the table, so a row shows clearly whether the kind
    // kept what it was given.
    const auto range = torvel::makeParameterRange (c.kind, 3.0f, 7.0f);
    EXPECT_EQ (range.start, c.start);
    EXPECT_EQ (range.end, c.end);
    EXPECT_EQ (range.interval, 0.0f);
    // An interval of 0 and a skew of 1 are JUCE's neutral values. The curves of kinds such as 4
    // and 7 must therefore come from the range's conversion functions, not from its skew.
    EXPECT_EQ (range.skew, 1.0f);
}

// Kind 99 stands for a number with no rule of its own: it keeps the bounds given.
INSTANTIATE_TEST_SUITE_P (Kinds,
                          RangeBounds,
                          testing::Values (BoundsCase { 0, 0.0f, 1.0f },
                                           BoundsCase { 1, 0.0f, 1.0f },
                                           BoundsCase { 10, 0.0f, 1.0f },
                                           BoundsCase { 2, 3.0f, 7.0f },
                                           BoundsCase { 4, 3.0f, 7.0f },
                                           BoundsCase { 7, 3.0f, 7.0f },
                                           BoundsCase { 8, -100.0f, 100.0f },
                                           BoundsCase { 9, -100.0f, 100.0f },
                                           BoundsCase { 11, -100.0f, 100.0f },
                                           BoundsCase { 12, -200.0f, 0.0f },
                                           BoundsCase { 99, 3.0f, 7.0f }));

class EveryRangeKind : public testing::TestWithParam<int>
{
};

TEST_P (EveryRangeKind, LimitsNormalisedInputsAndNeverLeavesZeroToOne)
{
    // The lower bound is above zero because the geometric kind works with the ratio of the bounds.
    const auto parameter = parameterOnKind (GetParam(), 0.5f, 8.0f);
    EXPECT_EQ (parameter->toPlain (1.3f), parameter->toPlain (1.0f));
    EXPECT_EQ (parameter->toPlain (-0.2f), parameter->toPlain (0.0f));

    const auto& range = parameter->getNormalisableRange();
    // Goes 50 past either end of the range the kind really has, which for most lower bounds here
    // takes in negative values, where a logarithm or a root has no result. A NaN would fail both
    // comparisons below.
    for (float plain = range.start - 50.0f; plain <= range.end + 50.0f; plain += 0.37f)
    {
        const float normalised = parameter->toNormalised (plain);
        ASSERT_GE (normalised, 0.0f) << "plain " << plain;
        ASSERT_LE (normalised, 1.0f) << "plain " << plain;
    }
}

TEST_P (EveryRangeKind, ToPlainAndBackIsTheIdentityOnTheRange)
{
    // The lower bound is 1 for the sake of kind 2, which squares its start and snaps up to it.
    // From 0.5 the curve would begin at 0.25, several settings would snap to 0.5, and the way back
    // could not tell them apart. 1 squared is 1, so nothing snaps.
    const auto parameter = parameterOnKind (GetParam(), 1.0f, 8.0f);
    // The step is 1/16, which a float holds exactly, so the sum reaches 1.0 itself and the upper
    // end is tested.
    for (float normalised = 0.0f; normalised <= 1.0f; normalised += 0.0625f)
        EXPECT_NEAR (parameter->toNormalised (parameter->toPlain (normalised)), normalised, 2.0e-4f) << "normalised " << normalised;
}

// testing::Range leaves out its end, so the kinds run from -1 to 13.
INSTANTIATE_TEST_SUITE_P (Kinds, EveryRangeKind, testing::Range (-1, 14));
} // namespace
