/*
 * Pins down how normalised parameter values become display text and how typed text becomes a value
 * again. Two tables feed parameterised tests, one for writing and one for reading, where an empty
 * optional stands for text that is refused. Round-trip loops then read a text, write the result
 * and expect the same text, which catches rounding drift between the two directions. The echo rate
 * functions also take the sync switch as an argument, so they get a fixture that owns one and
 * cover both its states.
 */
#include "core/CantifloraValueTexts.h"
#include "core/TorvelParameterBool.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
// One row of the writing table. The std::function member lets converters of the same signature
// share a table; the echo rate functions need a sync pointer as well, so they are tested
// separately.
struct ToTextCase
{
    // Only a label for failure output; the call goes through toText, so keep the two in step when
    // adding rows.
    const char* function;
    std::function<juce::String (float)> toText;
    float value;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo (const ToTextCase& c, std::ostream* os)
{
    *os << c.function << "(" << c.value << ")";
}

class OrganValueToText : public testing::TestWithParam<ToTextCase>
{
};

TEST_P (OrganValueToText, WritesTheText)
{
    EXPECT_EQ (GetParam().toText (GetParam().value), GetParam().expected);
}

// Envelope rows follow 5 s times the value squared: 0.4 gives 0.8 s, "800ms". The pair 0.447 and
// 0.4473 straddles the change of unit, at about 999.05 ms and 1000.4 ms. Master tune is linear,
// 420 Hz plus 40 times the value; key tuning is -100 plus 200 times the value, with a plus sign
// above the middle.
INSTANTIATE_TEST_SUITE_P (Functions,
                          OrganValueToText,
                          testing::Values (ToTextCase { "envelope", envelopeTimeToText, 0.4f, "800ms" },
                                           ToTextCase { "envelope", envelopeTimeToText, 0.6f, "1.8sec" },
                                           ToTextCase { "envelope", envelopeTimeToText, 1.0f, "5 sec" },
                                           ToTextCase { "envelope", envelopeTimeToText, 0.0006f, "0ms" },
                                           ToTextCase { "envelope", envelopeTimeToText, 0.447f, "999ms" },
                                           ToTextCase { "envelope", envelopeTimeToText, 0.4473f, "1.0sec" },
                                           ToTextCase { "masterTune", masterTuneToText, 0.0f, "420.0Hz" },
                                           ToTextCase { "masterTune", masterTuneToText, 0.5f, "440.0Hz" },
                                           ToTextCase { "masterTune", masterTuneToText, 1.0f, "460.0Hz" },
                                           ToTextCase { "keyTuning", keyTuningToText, 0.0f, "-100" },
                                           ToTextCase { "keyTuning", keyTuningToText, 0.5f, "0" },
                                           ToTextCase { "keyTuning", keyTuningToText, 0.75f, "+50" },
                                           ToTextCase { "keyTuning", keyTuningToText, 1.0f, "+100" },
                                           ToTextCase { "keyTuning", keyTuningToText, 0.25f, "-50" }));

struct FromTextCase
{
    const char* function;
    std::function<std::optional<float> (const juce::String&)> fromText;
    const char* text;
    // Empty means the text must be refused, which differs from out-of-range numbers that are
    // limited to 0 or 1.
    std::optional<float> expected;
};

void PrintTo (const FromTextCase& c, std::ostream* os)
{
    *os << c.function << "(\"" << c.text << "\")";
}

class OrganTextToValue : public testing::TestWithParam<FromTextCase>
{
};

TEST_P (OrganTextToValue, ReadsTheValueOrNone)
{
    const auto read = GetParam().fromText (GetParam().text);
    // Has to be an ASSERT: it leaves the test on a mismatch, so both optionals hold a value when
    // they are dereferenced below.
    ASSERT_EQ (read.has_value(), GetParam().expected.has_value());
    if (read)
    {
        EXPECT_NEAR (*read, *GetParam().expected, 1.0e-6f);
    }
}

// A bare envelope number counts as milliseconds: "800" is 0.8 s, and the square root of 0.8 / 5 is
// 0.4. Units are read in either case, "-5" and "9000" land on the ends of the range, and a unit of
// another quantity, such as Hz on a time, gives no value.
INSTANTIATE_TEST_SUITE_P (Functions,
                          OrganTextToValue,
                          testing::Values (FromTextCase { "envelope", envelopeTimeFromText, "800", 0.4f },
                                           FromTextCase { "envelope", envelopeTimeFromText, "1.8sec", 0.6f },
                                           FromTextCase { "envelope", envelopeTimeFromText, "1.8 s", 0.6f },
                                           FromTextCase { "envelope", envelopeTimeFromText, "5 sec", 1.0f },
                                           FromTextCase { "envelope", envelopeTimeFromText, "5s", 1.0f },
                                           FromTextCase { "envelope", envelopeTimeFromText, "800 ms", 0.4f },
                                           FromTextCase { "envelope", envelopeTimeFromText, "0.8 SEC", 0.4f },
                                           FromTextCase { "envelope", envelopeTimeFromText, "-5", 0.0f },
                                           FromTextCase { "envelope", envelopeTimeFromText, "9000", 1.0f },
                                           FromTextCase { "envelope", envelopeTimeFromText, "800 MSEC", 0.4f },
                                           FromTextCase { "envelope", envelopeTimeFromText, "0.8 seconds", 0.4f },
                                           FromTextCase { "envelope", envelopeTimeFromText, "1 bar", std::nullopt },
                                           FromTextCase { "envelope", envelopeTimeFromText, "800 Hz", std::nullopt },
                                           FromTextCase { "masterTune", masterTuneFromText, "440", 0.5f },
                                           FromTextCase { "masterTune", masterTuneFromText, "500", 1.0f },
                                           FromTextCase { "masterTune", masterTuneFromText, "0.44kHz", 0.5f },
                                           FromTextCase { "masterTune", masterTuneFromText, "0.44 KHZ", 0.5f },
                                           FromTextCase { "masterTune", masterTuneFromText, "tune", std::nullopt },
                                           FromTextCase { "keyTuning", keyTuningFromText, "+50", 0.75f },
                                           FromTextCase { "keyTuning", keyTuningFromText, "-100", 0.0f },
                                           FromTextCase { "keyTuning", keyTuningFromText, "+50 cents", 0.75f },
                                           FromTextCase { "keyTuning", keyTuningFromText, "-100ct", 0.0f },
                                           FromTextCase { "keyTuning", keyTuningFromText, "+50%", std::nullopt },
                                           FromTextCase { "keyTuning", keyTuningFromText, "flat", std::nullopt }));

TEST (OrganValueTexts, EveryTimeTextReadsBackUnchanged)
{
    for (int ms = 0; ms < 1000; ++ms)
    {
        const auto text = juce::String (ms) + "ms";
        EXPECT_EQ (envelopeTimeToText (envelopeTimeFromText (text).value_or (-1.0f)), text);
    }
    // Covers 1.0 to 4.9 s in the steps the text can show. It stops short of 50 because the top of
    // the range is written "5 sec", without a decimal, and is checked after the loop.
    for (int tenths = 10; tenths < 50; ++tenths)
    {
        const auto text = juce::String (tenths / 10.0, 1) + "sec";
        EXPECT_EQ (envelopeTimeToText (envelopeTimeFromText (text).value_or (-1.0f)), text);
    }
    EXPECT_EQ (envelopeTimeToText (envelopeTimeFromText ("5 sec").value_or (-1.0f)), "5 sec");
}

TEST (OrganValueTexts, EveryCentsTextReadsBackUnchanged)
{
    for (int cents = -100; cents <= 100; ++cents)
    {
        // Zero gets no sign here, matching the exact middle, which is written "0".
        const auto text = (cents > 0 ? "+" : "") + juce::String (cents);
        EXPECT_EQ (keyTuningToText (keyTuningFromText (text).value_or (-1.0f)), text);
    }
    // Just above the middle: under one cent sharp.
    EXPECT_EQ (keyTuningToText (keyTuningFromText ("+0").value_or (-1.0f)), "+0");
    EXPECT_EQ (keyTuningToText (keyTuningFromText ("92").value_or (-1.0f)), "+92");
}

class EchoRateTexts : public testing::Test
{
protected:
    // The synced tests never set this, so they rely on it starting on. GoogleTest builds a new
    // fixture for each test, so switching it off in one does not reach the others.
    torvel::TorvelParameterBool echoSync { juce::ParameterID { "Echo Sync", 2 }, "Echo Sync", true, nullptr, { "off", "on" } };
};

TEST_F (EchoRateTexts, EveryNoteTextReadsBackAsItself)
{
    // Stops the test before the loop can index past the end of the texts.
    ASSERT_EQ (echoNoteTexts().size(), numEchoNoteValues);
    for (int row = 0; row < numEchoNoteValues; ++row)
    {
        const auto& text = echoNoteTexts()[row];
        const auto value = echoRateFromText (&echoSync, text);
        ASSERT_TRUE (value.has_value()) << text;
        // Rows lie 1/20 apart, so row 10 reads as 0.5.
        EXPECT_NEAR (*value, static_cast<float> (row) / 20.0f, 1.0e-6f) << text;
        // The value sits on the lower edge of its row, so a result slightly too small would show
        // the previous row's text.
        EXPECT_EQ (echoRateToText (&echoSync, *value), text);
    }
}

TEST_F (EchoRateTexts, SyncedTextsCoverTheirRowsAndOnlyNoteTextsRead)
{
    EXPECT_EQ (echoRateToText (&echoSync, 0.0f), "2 BAR");
    EXPECT_EQ (echoRateToText (&echoSync, 0.5f), "1/8");
    // A row holds until the next one begins: 0.549 * 20 is 10.98, which is cut to row 10, not
    // rounded to 11.
    EXPECT_EQ (echoRateToText (&echoSync, 0.549f), "1/8");
    EXPECT_EQ (echoRateToText (&echoSync, 1.0f), "1/64T");
    EXPECT_EQ (echoRateToText (&echoSync, echoRateFromText (&echoSync, " 1 bar ").value_or (-1.0f)), "1 BAR"); // any case, spaces around
    EXPECT_FALSE (echoRateFromText (&echoSync, "quarter").has_value());
    // With sync on, plain numbers and times are refused, though the same texts are valid once sync
    // is off.
    EXPECT_FALSE (echoRateFromText (&echoSync, "500").has_value());
    EXPECT_FALSE (echoRateFromText (&echoSync, "500ms").has_value());
}

TEST_F (EchoRateTexts, WithoutSyncTheRateIsATime)
{
    echoSync.setValue (0.0f);
    // The unsynced time falls as the value rises: 1000 ms minus 999 times the value. At 0.9 that
    // is 100.9 ms, shown as "100ms" because the fraction is dropped.
    EXPECT_EQ (echoRateToText (&echoSync, 0.0f), "1.0sec");
    EXPECT_EQ (echoRateToText (&echoSync, 0.5f), "500ms");
    EXPECT_EQ (echoRateToText (&echoSync, 0.9f), "100ms");
    // A null sync parameter counts as sync off.
    EXPECT_EQ (echoRateToText (nullptr, 0.5f), "500ms");
    // The inverse is (1000 - ms) / 999, here 500 / 999. The -1 fallback lies far from the expected
    // values, so a refused text fails the check.
    EXPECT_NEAR (echoRateFromText (&echoSync, "500").value_or (-1.0f), 0.5005f, 1.0e-6f);
    EXPECT_NEAR (echoRateFromText (&echoSync, "1000").value_or (-1.0f), 0.0f, 1.0e-6f);
    EXPECT_NEAR (echoRateFromText (&echoSync, "1").value_or (-1.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (echoRateFromText (&echoSync, "0").value_or (-1.0f), 1.001001f, 1.0e-6f); // limited to 1 by the parameter
    EXPECT_NEAR (echoRateFromText (&echoSync, "0.5 s").value_or (-1.0f), 0.5005f, 1.0e-6f);
    EXPECT_NEAR (echoRateFromText (&echoSync, "1.0sec").value_or (-1.0f), 0.0f, 1.0e-6f);
    EXPECT_FALSE (echoRateFromText (&echoSync, "fast").has_value());
    EXPECT_FALSE (echoRateFromText (&echoSync, "1/8").has_value());
}

TEST_F (EchoRateTexts, WithoutSyncEveryTimeTextReadsBackUnchanged)
{
    echoSync.setValue (0.0f);
    // Starts at 1 because 0 ms reads as a value above 1, outside the parameter's range. 1000 ms is
    // left to the check after the loop, since it is written in seconds.
    for (int ms = 1; ms < 1000; ++ms)
    {
        const auto text = juce::String (ms) + "ms";
        EXPECT_EQ (echoRateToText (&echoSync, echoRateFromText (&echoSync, text).value_or (-1.0f)), text);
    }
    EXPECT_EQ (echoRateToText (&echoSync, echoRateFromText (&echoSync, "1.0sec").value_or (-1.0f)), "1.0sec");
}
} // namespace
