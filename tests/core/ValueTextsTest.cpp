/*
 * Checks the functions that show a parameter value as text and read typed text back as a value.
 * Two tables hold literal cases, one for each direction, and each row carries the function it
 * calls, so one test body serves a whole table. The remaining tests send whole numbers through
 * both directions, check which pair of functions a range kind number selects, and repeat a few
 * conversions under a locale with a decimal comma. The two directions depend on each other:
 * several functions that write text cut off the fraction, so the reading side has to return values
 * that survive the cut.
 */
#include "core/ValueTexts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <optional>
#include <string>

namespace
{
using namespace torvel;

// One row of the value-to-text table. The row is called through `toText`, and the result must
// equal `expected` character for character, signs, blanks and number of decimals included.
struct ToTextCase
{
    // Only a label for failure messages. Rows for the same function repeat it, and nothing checks
    // that it matches `toText`.
    const char* function;
    std::function<juce::String (float)> toText;
    float value;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing row would be printed as raw bytes.
void PrintTo (const ToTextCase& c, std::ostream* os)
{
    *os << c.function << "(" << c.value << ")";
}

class ValueToText : public testing::TestWithParam<ToTextCase>
{
};

TEST_P (ValueToText, WritesTheText)
{
    const auto& c = GetParam();
    EXPECT_EQ (c.toText (c.value), juce::String (c.expected));
}

INSTANTIATE_TEST_SUITE_P (RangeKinds,
                          ValueToText,
                          testing::Values (ToTextCase { "percent", percentToText, 0.5f, "50%" },
                                           ToTextCase { "percent", percentToText, 0.999f, "99%" }, // truncates
                                           ToTextCase { "percent", percentToText, 1.0f, "100%" },
                                           ToTextCase { "percent", percentToText, 0.0f, "0%" },
                                           ToTextCase { "bipolar", bipolarPercentToText, 0.75f, "+50%" },
                                           ToTextCase { "bipolar", bipolarPercentToText, 0.25f, "-50%" },
                                           ToTextCase { "bipolar", bipolarPercentToText, 0.5f, "off" },
                                           ToTextCase { "decibel", decibelToText, 1.0f, "0.0 dB" },
                                           ToTextCase { "decibel", decibelToText, 0.5f, "-6.0 dB" },
                                           ToTextCase { "decibel", decibelToText, 0.0f, "-inf" },
                                           ToTextCase { "decibel", decibelToText, 1.0e-6f, "-100.0 dB" },
                                           ToTextCase { "decibel", decibelToText, -0.5f, "-100.0 dB" },
                                           ToTextCase { "decibelFloor", decibelFloorToText, 0.0f, "-100.0 dB" },
                                           ToTextCase { "decibelFloor", decibelFloorToText, 2.0f, "6.0 dB" },
                                           ToTextCase { "frequency", frequencyToText, 0.001f, "0.001Hz" },
                                           ToTextCase { "frequency", frequencyToText, 0.099f, "0.099Hz" },
                                           ToTextCase { "frequency", frequencyToText, 0.1f, "0.10Hz" },
                                           ToTextCase { "frequency", frequencyToText, 0.4472136f, "0.45Hz" },
                                           ToTextCase { "frequency", frequencyToText, 3.4641016f, "3.46Hz" },
                                           ToTextCase { "frequency", frequencyToText, 19.99f, "19.99Hz" },
                                           ToTextCase { "frequency", frequencyToText, 20.0f, "20Hz" },
                                           ToTextCase { "frequency", frequencyToText, 999.0f, "999Hz" },
                                           ToTextCase { "frequency", frequencyToText, 1500.0f, "1.5kHz" },
                                           ToTextCase { "signedNumber", signedNumberToText, 2.5f, "+2.5" },
                                           ToTextCase { "signedNumber", signedNumberToText, -1.0f, "-1.0" },
                                           ToTextCase { "signedNumber", signedNumberToText, 0.0f, "0.0" },
                                           ToTextCase { "plainNumber", plainNumberToText, 2.5f, "2.5" },
                                           ToTextCase { "pan", panToText, 30.0f, "30R" },
                                           ToTextCase { "pan", panToText, -30.0f, "30L" },
                                           ToTextCase { "pan", panToText, 0.0f, "Center" },
                                           ToTextCase { "panDash", panDashToText, 0.0f, "-" },
                                           ToTextCase { "stereoWidth", stereoWidthToText, 0.0f, "mono" },
                                           ToTextCase { "stereoWidth", stereoWidthToText, 0.5f, "off" },
                                           ToTextCase { "stereoWidth", stereoWidthToText, 1.0f, "wide" },
                                           ToTextCase { "stereoWidth", stereoWidthToText, 0.25f, "25%" },
                                           ToTextCase { "signedOff", signedOffToText, 50.7f, "+50" },
                                           ToTextCase { "signedOff", signedOffToText, -50.7f, "-50" },
                                           ToTextCase { "signedOff", signedOffToText, 0.0f, "off" },
                                           ToTextCase { "signedOff", signedOffToText, 0.0009f, "off" },
                                           ToTextCase { "signedOff", signedOffToText, -0.0009f, "off" },
                                           ToTextCase { "signedOff", signedOffToText, 0.5f, "+0" },
                                           ToTextCase { "signedOff", signedOffToText, -0.5f, "-0" }, // a plain "0" would read back as "off"
                                           ToTextCase { "signedOff", signedOffToText, -1.0f, "-1" },
                                           ToTextCase { "signedOff", signedOffToText, -100.0f, "-100" }));

// One row of the text-to-value table, the counterpart of the struct above, with the refusal of a
// text as a possible outcome.
struct FromTextCase
{
    const char* function;
    std::function<std::optional<float> (const juce::String&)> fromText;
    const char* text;
    // Empty when the text must be refused. That differs from an expected 0, which is a proper
    // reading of texts such as "off" or "Center".
    std::optional<float> expected;
};

// The quotes make blanks at either end visible in a failure message, as in the row for " -INF ".
void PrintTo (const FromTextCase& c, std::ostream* os)
{
    *os << c.function << "(\"" << c.text << "\")";
}

class TextToValue : public testing::TestWithParam<FromTextCase>
{
};

TEST_P (TextToValue, ReadsTheValueOrNone)
{
    const auto& c = GetParam();
    const auto read = c.fromText (c.text);
    // Has to be an ASSERT: when a value is expected but none was read, going on would dereference
    // an empty optional.
    ASSERT_EQ (read.has_value(), c.expected.has_value());
    if (c.expected)
    {
        // The tolerance is relative above 1 and absolute below it: 0.015 for 1500, but 0.00001 for
        // 0.5. At 0.0011 it is still narrow enough to tell the reading of "+0" from 0.
        EXPECT_NEAR (*read, *c.expected, 1.0e-5f * juce::jmax (1.0f, std::abs (*c.expected)));
    }
}

// A unit may be left out or typed in any case, but a foreign or partial one refuses the whole
// text: "50 Hz" is no percentage, and "1.5k" is no frequency. Bipolar "-50%" reads as 0.5 - 50 /
// 200 = 0.25, and -6.0206 dB as 10^(-6.0206 / 20) = 0.5. Left is negative for pan, and a bare
// number keeps its own sign. Signed-off readings lie slightly further from zero than the number
// typed. "+0" becomes 0.0011, beyond the 0.0009 that the first table still shows as "off", while a
// plain "0" reads as exactly that "off".
INSTANTIATE_TEST_SUITE_P (RangeKinds,
                          TextToValue,
                          testing::Values (FromTextCase { "percent", percentFromText, "50%", 0.5f },
                                           FromTextCase { "percent", percentFromText, "50", 0.5f },
                                           FromTextCase { "percent", percentFromText, "loud", std::nullopt },
                                           FromTextCase { "percent", percentFromText, "50 Hz", std::nullopt },
                                           FromTextCase { "bipolar", bipolarPercentFromText, "+50%", 0.75f },
                                           FromTextCase { "bipolar", bipolarPercentFromText, "-50%", 0.25f },
                                           FromTextCase { "bipolar", bipolarPercentFromText, "off", 0.5f },
                                           FromTextCase { "decibel", decibelFromText, "-6.0206 dB", 0.5f },
                                           FromTextCase { "decibel", decibelFromText, "-100 dB", 0.0f },
                                           FromTextCase { "decibel", decibelFromText, "-6.0206 DB", 0.5f },
                                           FromTextCase { "decibel", decibelFromText, " -INF ", 0.0f },
                                           FromTextCase { "decibel", decibelFromText, "-6%", std::nullopt },
                                           FromTextCase { "frequency", frequencyFromText, "1.5kHz", 1500.0f },
                                           FromTextCase { "frequency", frequencyFromText, "440Hz", 440.0f },
                                           FromTextCase { "frequency", frequencyFromText, "1.5KHz", 1500.0f }, // a unit in any case
                                           FromTextCase { "frequency", frequencyFromText, "1.5 khz", 1500.0f },
                                           FromTextCase { "frequency", frequencyFromText, "1.5k", std::nullopt },
                                           FromTextCase { "frequency", frequencyFromText, "1.5 MHz", std::nullopt },
                                           FromTextCase { "frequency", frequencyFromText, "  0.45Hz", 0.45f },
                                           FromTextCase { "number", numberFromText, "-2.5", -2.5f },
                                           FromTextCase { "number", numberFromText, "-2.5 units", std::nullopt },
                                           FromTextCase { "pan", panFromText, "30L", -30.0f },
                                           FromTextCase { "pan", panFromText, "30R", 30.0f },
                                           FromTextCase { "pan", panFromText, "Center", 0.0f },
                                           FromTextCase { "pan", panFromText, "center", 0.0f },
                                           FromTextCase { "pan", panFromText, "12 l", -12.0f },
                                           FromTextCase { "pan", panFromText, "12", 12.0f },
                                           FromTextCase { "pan", panFromText, "12 left", std::nullopt },
                                           FromTextCase { "panDash", panDashFromText, "-", 0.0f },
                                           FromTextCase { "panDash", panDashFromText, "12L", -12.0f },
                                           FromTextCase { "panDash", panDashFromText, "Center", std::nullopt },
                                           FromTextCase { "stereoWidth", stereoWidthFromText, "mono", 0.0f },
                                           FromTextCase { "stereoWidth", stereoWidthFromText, "OFF", 0.5f },
                                           FromTextCase { "stereoWidth", stereoWidthFromText, "wide", 1.0f },
                                           FromTextCase { "stereoWidth", stereoWidthFromText, "25%", 0.25f },
                                           FromTextCase { "signedOff", signedOffFromText, "+50", 50.0001f },
                                           FromTextCase { "signedOff", signedOffFromText, "-50", -50.0001f },
                                           FromTextCase { "signedOff", signedOffFromText, "off", 0.0f },
                                           FromTextCase { "signedOff", signedOffFromText, "0", 0.0f },
                                           FromTextCase { "signedOff", signedOffFromText, "+0", 0.0011f },
                                           FromTextCase { "signedOff", signedOffFromText, "-0", -0.0011f },
                                           FromTextCase { "signedOff", signedOffFromText, "+50%", 50.0001f },
                                           FromTextCase { "signedOff", signedOffFromText, "none", std::nullopt },
                                           FromTextCase { "percent", percentFromText, "53%", 0.53f },
                                           FromTextCase { "percent", percentFromText, "53 %", 0.53f }));

// Guards the small step away from zero that the reader adds. The writer truncates, so a reading a
// hair short of 50 would show as "+49".
TEST (ValueTexts, SignedOffTextOfATypedWholeNumberReadsBackUnchanged)
{
    for (int n = -100; n <= 100; ++n)
    {
        // juce::String writes the minus of a negative number itself, so only the plus has to be
        // added. Zero has no number form in this round trip, because the writer shows it as "off".
        const auto text = n == 0 ? juce::String ("off") : (n > 0 ? "+" : "") + juce::String (n);
        // A refused text turns into -1000, far outside the tested range, so it shows up as a
        // failed comparison and not as a read from an empty optional.
        EXPECT_EQ (signedOffToText (signedOffFromText (text).value_or (-1000.0f)), text);
    }
    // The loop cannot produce these two, since its zero is "off". They are the texts of values
    // smaller than 1 in size that are not near enough to zero to be "off", such as 0.5 and -0.5.
    for (const char* underOne : { "+0", "-0" })
        EXPECT_EQ (signedOffToText (signedOffFromText (underOne).value_or (-1000.0f)), underOne);
}

TEST (ValueTexts, PercentTextOfEveryWholeNumberReadsBackUnchanged)
{
    // The text truncates, and n / 100 in single precision is often a hair under n percent.
    for (int n = 0; n <= 100; ++n)
    {
        const auto text = juce::String (n) + "%";
        // 53 shows the problem: the float nearest to 0.53 is about 0.52999997, and a hundred times
        // that truncates to 52. The reader therefore has to return a value that the writer cuts to
        // 53 again.
        EXPECT_EQ (percentToText (percentFromText (text).value_or (-1.0f)), text);
        // The bare number takes the same trip, so leaving out the percent sign must not lose the
        // correction.
        EXPECT_EQ (percentToText (percentFromText (juce::String (n)).value_or (-1.0f)), text);
    }
}

// The functions reached through a range kind take two more arguments than the ones called directly
// above. These cases pass 0 for both.
TEST (ValueTexts, RangeKindChoosesItsTextPair)
{
    // Kind 10 reads percentages and its words; kinds 11 and 12 share the signed-off pair.
    EXPECT_EQ (valueTextsForRangeKind (10).toText (0.5f, 0.0f, 0), "off");
    // An optional compared with a plain float is equal only if it holds that value, so a refused
    // text fails here too.
    EXPECT_EQ (valueTextsForRangeKind (10).fromText ("25%"), 0.25f);
    EXPECT_EQ (valueTextsForRangeKind (10).fromText ("off"), 0.5f);
    // A kind wired to the pan texts would give "20L" for this value, so the case tells the two
    // signed forms apart.
    EXPECT_EQ (valueTextsForRangeKind (12).toText (-20.0f, 0.0f, 0), "-20");
    // The decimal stays in kHz even when it is zero.
    EXPECT_EQ (valueTextsForRangeKind (5).toText (2000.0f, 0.0f, 0), "2.0kHz");
    // Numbers outside the known kinds, above or below, give a pair whose members test as false.
    // Callers have to check a member before calling it.
    EXPECT_FALSE (static_cast<bool> (valueTextsForRangeKind (13).toText));
    EXPECT_FALSE (static_cast<bool> (valueTextsForRangeKind (-1).fromText));
}

TEST (ValueTexts, NumberFormsIgnoreTheProcessLocale)
{
    // A host may switch the C library to a locale with a decimal comma.
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    // Copied into a string because the next setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    // A null result means the locale was not changed, so skipping at this point leaves nothing to
    // restore.
    if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale installed";

    // Formatting through the C library would write "3,46Hz" under this locale.
    EXPECT_EQ (frequencyToText (3.4641016f), "3.46Hz");
    // A C library parser that follows the locale would stop at the point and read 3.
    EXPECT_EQ (frequencyFromText ("3.46Hz"), 3.46f);
    // A typed comma counts as a decimal point, so both spellings have to give the same float.
    EXPECT_EQ (frequencyFromText ("3,46Hz"), 3.46f);
    // The locale belongs to the whole process, so it must be put back for the tests that follow.
    // The checks above are EXPECT and not ASSERT, because a failed ASSERT would return before this
    // line.
    std::setlocale (LC_NUMERIC, saved.c_str());
}
} // namespace
