/*
 * Tests a continuous parameter that keeps a plain value in its own range and shows the host a
 * normalised one from 0 to 1. Values go in through setValue or text, and the tests compare the
 * plain value, the value read back, the ramp that follows it and the recorded callbacks. The
 * strictest rule is that a host reads back exactly the float it sent when the range has no
 * interval, even where rounding in the plain value would lose it. Construction already reports
 * once and starts the ramp, so many tests first clear the recorder or run the ramp out.
 */
#include "core/TorvelParameterFloat.h"
#include "core/ParameterRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace
{
using torvel::TorvelParameterFloat;

struct Call
{
    juce::String name;
    float value;
};

// Collects the callbacks in order. The callback holds a pointer to this object, so a recorder has
// to stay in place and outlive the parameters that use it; the tests declare it first for that
// reason.
struct Recorder
{
    std::vector<Call> calls;
    torvel::ParameterChangeCallback callback()
    {
        return [this] (const juce::String& name, float value) { calls.push_back ({ name, value }); };
    }
};

// The default is given on the normalised scale: 0.5 on a range of 0 to 10 starts at plain 5.
// Without a toText function the parameter writes its text itself, and the null passed after it
// leaves the reading of text to the default parser.
std::unique_ptr<TorvelParameterFloat> makeFloat (juce::NormalisableRange<float> range,
                                                 float normalisedDefault = 0.5f,
                                                 torvel::ParameterChangeCallback callback = nullptr,
                                                 torvel::ValueToText toText = nullptr)
{
    return std::make_unique<TorvelParameterFloat> (juce::ParameterID { "Vibrato Amount", 1 }, normalisedDefault, std::move (range), std::move (toText), nullptr, std::move (callback), false);
}

/** Advances a ramp until it stops; returns the number of steps it ran. */
int stepsUntilStopped (torvel::ParameterRamp& ramp)
{
    // Counts from wherever the ramp stands and leaves it stopped on its target, so tests also call
    // this just to settle a ramp before the step they measure.
    int steps = 0;
    while (ramp.isRunning())
    {
        ramp.getNextValue();
        ++steps;
    }
    return steps;
}

TEST (TorvelParameterFloat, IdDropsTheSpacesAndTheNameKeepsThem)
{
    const auto parameter = makeFloat ({ 0.0f, 1.0f });
    EXPECT_EQ (parameter->getParameterID(), "VibratoAmount");
    EXPECT_EQ (parameter->getName (50), "Vibrato Amount");
    // A length shorter than the name cuts it: seven characters leave "Vibrato".
    EXPECT_EQ (parameter->getName (7), "Vibrato");
    EXPECT_EQ (parameter->getVersionHint(), 1);
    EXPECT_EQ (parameter->getLabel(), "");
    EXPECT_TRUE (parameter->isAutomatable());
    EXPECT_FALSE (parameter->isMetaParameter());
    EXPECT_FALSE (parameter->isDiscrete());
    // The largest 32-bit int stands for a continuous parameter with no countable steps.
    EXPECT_EQ (parameter->getNumSteps(), 2147483647);
}

TEST (TorvelParameterFloat, ConstructionReportsTheDefaultOnce)
{
    Recorder recorder;
    const auto parameter = makeFloat ({ 0.0f, 1.0f }, 0.5f, recorder.callback());

    // The constructor's last step sets the default it already holds, which reports nothing more;
    // it still sets the ramp's target.
    ASSERT_EQ (recorder.calls.size(), 1u);
    EXPECT_EQ (recorder.calls[0].name, "Vibrato Amount");
    EXPECT_EQ (recorder.calls[0].value, 0.5f);
    EXPECT_EQ (parameter->valueRamp.getTargetValue(), 0.5f);
}

TEST (TorvelParameterFloat, LogarithmicMidpointHoldsTheGeometricMeanAndRampsTowardsIt)
{
    const auto parameter = makeFloat (torvel::makeParameterRange (4, 1.0f, 12.0f), 0.0f);
    // Runs out the ramp that construction started, so that it rests at plain 1, the low end,
    // before the measured change.
    stepsUntilStopped (parameter->valueRamp);

    parameter->setValue (0.5f);

    // Halfway on a logarithmic travel from 1 to 12 is the square root of 1 * 12, about 3.4641, not
    // the linear middle of 6.5.
    EXPECT_NEAR (parameter->value.load(), 3.4641016f, 1.0e-5f);
    EXPECT_NEAR (parameter->getValue(), 0.5f, 1.0e-6f);
    // setValue only gives the ramp a new target; its current value stays at 1 until the audio side
    // steps it.
    EXPECT_EQ (parameter->valueRamp.getCurrentValue(), 1.0f);
    // 441 steps are 0.01 seconds at 44100 samples a second, the length a ramp has before any reset
    // with another rate.
    EXPECT_EQ (stepsUntilStopped (parameter->valueRamp), 441);
    // Once stopped, the ramp has to return the stored value exactly, with no rounding left over
    // from its steps.
    EXPECT_EQ (parameter->valueRamp.getNextValue(), parameter->value.load());
}

TEST (TorvelParameterFloat, OutOfRangeValueStoresTheEndAndReportsItSnapped)
{
    Recorder recorder;
    const auto parameter = makeFloat ({ 0.0f, 10.0f }, 0.5f, recorder.callback());
    recorder.calls.clear();

    parameter->setValue (1.5f);

    EXPECT_EQ (parameter->value.load(), 10.0f);
    ASSERT_EQ (recorder.calls.size(), 1u);
    // The callback gets the limited 1.0, not the 1.5 that was sent.
    EXPECT_EQ (recorder.calls[0].value, 1.0f);
}

TEST (TorvelParameterFloat, ValuesAndTextsThatAreNotFiniteLeaveTheValue)
{
    Recorder recorder;
    const auto parameter = makeFloat (torvel::makeParameterRange (4, 1.0f, 12.0f), 0.25f, recorder.callback());
    // Both forms are kept before the bad input, so the checks compare with what this parameter
    // really held rather than with a computed number.
    const float plain = parameter->value.load();
    const float normalised = parameter->getValue();
    recorder.calls.clear();

    for (const float notFinite : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
        parameter->setValue (notFinite);
    EXPECT_EQ (parameter->value.load(), plain);
    EXPECT_EQ (parameter->valueRamp.getTargetValue(), plain);
    EXPECT_TRUE (recorder.calls.empty());

    // The largest float is about 3.4e38, so 1e39 is no finite float and is refused like "inf".
    // 1e30 below is finite and merely outside the range, so it is limited to the end.
    for (const char* text : { "nan", "inf", "-inf", "1e39", "-1e39" })
        EXPECT_EQ (parameter->getValueForText (text), normalised) << text;
    EXPECT_EQ (parameter->getValueForText ("1e30"), 1.0f);
    EXPECT_EQ (parameter->getValueForText ("-1e30"), 0.0f);
}

TEST (TorvelParameterFloat, SettingTheSameValueReportsNothingAndLeavesTheRampAlone)
{
    Recorder recorder;
    const auto parameter = makeFloat ({ 0.0f, 1.0f }, 0.25f, recorder.callback());
    // A settled ramp makes the later isRunning check meaningful: it could only run again if the
    // set had restarted it.
    stepsUntilStopped (parameter->valueRamp);
    recorder.calls.clear();

    parameter->setValue (0.25f);
    EXPECT_TRUE (recorder.calls.empty());
    EXPECT_FALSE (parameter->valueRamp.isRunning());

    // A normalised value that gives the same plain value but reads back otherwise is a change.
    const auto logarithmic = makeFloat (torvel::makeParameterRange (4, 1.0f, 12.0f), 0.0f, recorder.callback());
    recorder.calls.clear();
    const float plain = logarithmic->value.load();
    // 12 to the power 1.0e-10 differs from 1 by about 2.5e-10, far less than the gap between
    // neighbouring floats there, so the plain value stays 1. The normalised value still moves from
    // 0 to 1.0e-10, and that alone has to be reported, once.
    const float beside = 1.0e-10f;
    ASSERT_EQ (logarithmic->toPlain (beside), plain);
    logarithmic->setValue (beside);
    ASSERT_EQ (recorder.calls.size(), 1u);
    EXPECT_EQ (recorder.calls[0].value, beside);
    logarithmic->setValue (beside);
    EXPECT_EQ (recorder.calls.size(), 1u);
}

TEST (TorvelParameterFloat, TextGetsTheLimitedPlainValueAndTheUnchangedNormalisedValue)
{
    // -1 lies outside anything the text function should be given, so a function that was never
    // called would fail the checks.
    float seenPlain = -1.0f;
    float seenNormalised = -1.0f;
    const auto parameter = makeFloat ({ 0.0f, 1.0f }, 0.5f, nullptr, [&] (float plain, float normalised, int) {
        seenPlain = plain;
        seenNormalised = normalised;
        return juce::String();
    });

    parameter->getText (1.2f, 10);

    // The plain value is limited to the range's end of 1, while the normalised 1.2 is passed on as
    // it came.
    EXPECT_EQ (seenPlain, 1.0f);
    EXPECT_EQ (seenNormalised, 1.2f);
}

struct DefaultTextCase
{
    float interval;
    float value;
    int maximumLength;
    const char* expected;
};

class FloatDefaultText : public testing::TestWithParam<DefaultTextCase>
{
};

TEST_P (FloatDefaultText, WritesDecimalPlacesFromTheInterval)
{
    const auto& c = GetParam();
    const auto parameter = makeFloat ({ 0.0f, 10.0f, c.interval });
    EXPECT_EQ (parameter->getText (parameter->toNormalised (c.value), c.maximumLength), c.expected);
}

// The interval sets the decimal places: none gives seven, 0.01 gives two, 0.5 gives one and 1
// gives none. A maximum length of 0 means no limit, while 3 cuts "0.5000000" to "0.5".
INSTANTIATE_TEST_SUITE_P (Intervals,
                          FloatDefaultText,
                          testing::Values (DefaultTextCase { 0.0f, 0.5f, 0, "0.5000000" },
                                           DefaultTextCase { 0.0f, 0.5f, 3, "0.5" },
                                           DefaultTextCase { 0.01f, 2.5f, 0, "2.50" },
                                           DefaultTextCase { 0.5f, 2.5f, 0, "2.5" },
                                           DefaultTextCase { 1.0f, 3.0f, 0, "3" }));

TEST (TorvelParameterFloat, DefaultParserReadsANumberAlone)
{
    // The present value of 0.75 matches none of the readable texts' results, so a refusal cannot
    // pass for a reading.
    const auto parameter = makeFloat ({ 0.0f, 10.0f }, 0.75f);
    EXPECT_FLOAT_EQ (parameter->getValueForText ("2.5"), 0.25f);
    // A comma works as the decimal mark and outer spaces are dropped: 2.5 of 10 gives 0.25. 400 is
    // a number beyond the range and is limited to 1, not refused.
    EXPECT_FLOAT_EQ (parameter->getValueForText (" 2,5 "), 0.25f);
    EXPECT_FLOAT_EQ (parameter->getValueForText ("400"), 1.0f);
    // A number with a unit the parameter does not name, or no number: no value, the one it has.
    for (const char* refused : { "2.5 units", "none", "" })
    {
        EXPECT_FALSE (parameter->readsAsValue (refused)) << refused;
        EXPECT_FLOAT_EQ (parameter->getValueForText (refused), 0.75f) << refused;
    }
}

TEST (TorvelParameterFloat, DefaultValueFollowsTheOwnersOverwrite)
{
    const auto parameter = makeFloat ({ 0.0f, 4.0f }, 0.5f);
    EXPECT_FLOAT_EQ (parameter->getDefaultValue(), 0.5f);

    // The public default is a plain value, and getDefaultValue converts it when asked: 1 on a
    // range of 0 to 4 reads as 0.25.
    parameter->defaultValue = 1.0f;

    EXPECT_FLOAT_EQ (parameter->getDefaultValue(), 0.25f);
}

TEST (TorvelParameterFloat, RampLengthFollowsThePrepareRate)
{
    const auto parameter = makeFloat ({ 0.0f, 1.0f }, 0.0f);
    for (const auto& [rate, steps] : { std::pair { 48000.0, 480 }, std::pair { 96000.0, 960 }, std::pair { 44100.0, 441 } })
    {
        // The ramp's length is the rate times 0.01 seconds: 480 steps at 48000, 960 at 96000 and
        // 441 at 44100.
        parameter->valueRamp.reset (rate, 0.01);
        // Switches between the two ends so that each round is a real change; setting the value
        // already held would leave the ramp stopped and count no steps.
        parameter->setValue (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
        EXPECT_EQ (stepsUntilStopped (parameter->valueRamp), steps) << rate;
    }
}

/** Normalised values a host may send: both ends and the values next to them, the smallest values a
    float holds, a fine grid, and seeded random values over the whole travel. */
std::vector<float> hostValueSpread()
{
    std::vector<float> values { 0.0f,
                                1.0f,
                                std::nextafter (1.0f, 0.0f),
                                std::nextafter (0.0f, 1.0f),
                                std::numeric_limits<float>::min(),
                                1.0e-7f,
                                0.46923848986f };
    for (int step = 1; step < 1000; ++step)
        values.push_back (static_cast<float> (step) / 1000.0f);

    // A fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 random (4104);
    std::uniform_real_distribution<float> uniform (0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i)
        values.push_back (uniform (random));
    return values;
}

struct HostValueRange
{
    const char* name;
    juce::NormalisableRange<float> range;
};

// GoogleTest finds this function by argument type and prints the range's name in its messages
// instead of the object's raw bytes.
void PrintTo (const HostValueRange& c, std::ostream* os)
{
    *os << c.name;
}

class FloatHostValue : public testing::TestWithParam<HostValueRange>
{
};

TEST_P (FloatHostValue, ReadsBackAsTheHostSetItAndASecondSetChangesNothing)
{
    // One parameter takes the whole spread in turn, so each set starts from the value before it
    // and nothing may linger from there.
    const auto parameter = makeFloat (GetParam().range);
    int notKept = 0;
    int moved = 0;
    std::ostringstream examples;
    // Nine significant digits are enough to tell any two floats apart, so a mismatch in the last
    // bit still shows in the message.
    examples << std::setprecision (9);

    for (const float sent : hostValueSpread())
    {
        parameter->setValue (sent);
        const float read = parameter->getValue();
        const float plain = parameter->value.load();

        // Sends back what was just read, as a host does when it restores a saved state; neither
        // form may drift.
        parameter->setValue (read);

        // The counter rises on every mismatch, but only the first five are written out. Checking
        // the totals after the loop keeps a broken range from printing thousands of failures.
        if (read != sent && ++notKept <= 5)
            examples << "set " << sent << ", read " << read << "\n";
        if ((parameter->getValue() != read || parameter->value.load() != plain) && ++moved <= 5)
            examples << "read " << read << " (plain " << plain << "), set again, read " << parameter->getValue() << " (plain " << parameter->value.load() << ")\n";
    }

    EXPECT_EQ (notKept, 0) << examples.str();
    EXPECT_EQ (moved, 0) << examples.str();
}

TEST_P (FloatHostValue, AFreshParameterReadsAsItsDefaultAndAResetKeepsIt)
{
    for (const float normalisedDefault : { 0.0f, 0.25f, 0.5f, 0.7f, 1.0f })
    {
        const auto parameter = makeFloat (GetParam().range, normalisedDefault);
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << normalisedDefault;

        // Moves away from the default first, so that setting it again is a real change and not a
        // repeat that is ignored.
        parameter->setValue (0.3f);
        parameter->setValue (parameter->getDefaultValue());
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << normalisedDefault;
    }
}

// Mixes the curves of makeParameterRange with JUCE's own linear and skewed ranges, since each
// converts to plain and back with different rounding, yet all have to return the sent float
// exactly.
INSTANTIATE_TEST_SUITE_P (
    Ranges,
    FloatHostValue,
    testing::Values (HostValueRange { "percent (kind 0)", torvel::makeParameterRange (0, 0.0f, 1.0f) },
                     HostValueRange { "vibrato rate (kind 4, 1 to 12)", torvel::makeParameterRange (4, 1.0f, 12.0f) },
                     HostValueRange { "drift rate (kind 4, 0.001 to 1)", torvel::makeParameterRange (4, 0.001f, 1.0f) },
                     HostValueRange { "effect rate (kind 4, 0.01 to 20)", torvel::makeParameterRange (4, 0.01f, 20.0f) },
                     HostValueRange { "feedback (kind 11)", torvel::makeParameterRange (11, 0.0f, 1.0f) },
                     HostValueRange { "linear 0 to 1", juce::NormalisableRange<float> (0.0f, 1.0f) },
                     HostValueRange { "gain curve (kind 2, 0 to 4)", torvel::makeParameterRange (2, 0.0f, 4.0f) },
                     HostValueRange { "fourth power (kind 5, 1 to 8)", torvel::makeParameterRange (5, 1.0f, 8.0f) },
                     HostValueRange { "linear (kind 6, -1 to 1)", torvel::makeParameterRange (6, -1.0f, 1.0f) },
                     HostValueRange { "square (kind 7, 0 to 10)", torvel::makeParameterRange (7, 0.0f, 10.0f) },
                     HostValueRange { "negative (kind 12)", torvel::makeParameterRange (12, 0.0f, 1.0f) },
                     HostValueRange { "framework linear 20 to 20000", juce::NormalisableRange<float> (20.0f, 20000.0f) },
                     HostValueRange { "framework skew 20 to 20000", juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.25f) }));

// With an interval the sent value is not kept: 0.33 on 0 to 10 is plain 3.3, snaps to 3.5 and
// reads back as 0.35. Sending 0.35 has to land on 3.5 again, or a host that echoes values would
// make the parameter creep.
TEST (TorvelParameterFloat, ValueOnAnIntervalReadsBackSnappedAndASecondSetChangesNothing)
{
    const auto parameter = makeFloat ({ 0.0f, 10.0f, 0.5f });
    for (const float sent : hostValueSpread())
    {
        parameter->setValue (sent);
        const float plain = parameter->value.load();
        const float read = parameter->getValue();
        ASSERT_EQ (read, parameter->toNormalised (plain)) << "set " << sent;

        parameter->setValue (read);
        ASSERT_EQ (parameter->value.load(), plain) << "set " << sent;
        ASSERT_EQ (parameter->getValue(), read) << "set " << sent;
    }
}

TEST (TorvelParameterFloat, PlainValueWrittenDirectlyIsWhatItReportsAfterwards)
{
    const auto parameter = makeFloat (torvel::makeParameterRange (4, 1.0f, 12.0f), 0.3f);
    // Writes the plain value past setValue, so the 0.3 from construction no longer belongs to it.
    // The reading has to be worked out from 6 instead of returning the remembered normalised
    // value.
    parameter->value.store (6.0f);
    EXPECT_EQ (parameter->getValue(), parameter->toNormalised (6.0f));
}
} // namespace
