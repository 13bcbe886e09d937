#include "core/ValueTexts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

namespace
{
using namespace torvel;

struct ToTextCase
{
    const char* function;
    std::function<juce::String (float)> toText;
    float value;
    const char* expected;
};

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

struct FromTextCase
{
    const char* function;
    std::function<float (const juce::String&)> fromText;
    const char* text;
    float expected;
};

void PrintTo (const FromTextCase& c, std::ostream* os)
{
    *os << c.function << "(\"" << c.text << "\")";
}

class TextToValue : public testing::TestWithParam<FromTextCase>
{
};

TEST_P (TextToValue, ReadsTheValue)
{
    const auto& c = GetParam();
    EXPECT_NEAR (c.fromText (c.text), c.expected, 1.0e-5f * juce::jmax (1.0f, std::abs (c.expected)));
}

INSTANTIATE_TEST_SUITE_P (RangeKinds,
                          TextToValue,
                          testing::Values (FromTextCase { "percent", percentFromText, "50%", 0.5f },
                                           FromTextCase { "percent", percentFromText, "50", 0.5f },
                                           FromTextCase { "percent", percentFromText, "loud", 0.0f },
                                           FromTextCase { "bipolar", bipolarPercentFromText, "+50%", 0.75f },
                                           FromTextCase { "bipolar", bipolarPercentFromText, "-50%", 0.25f },
                                           FromTextCase { "bipolar", bipolarPercentFromText, "off", 0.5f },
                                           FromTextCase { "decibel", decibelFromText, "-6.0206 dB", 0.5f },
                                           FromTextCase { "decibel", decibelFromText, "-100 dB", 0.0f },
                                           FromTextCase { "frequency", frequencyFromText, "1.5kHz", 1500.0f },
                                           FromTextCase { "frequency", frequencyFromText, "440Hz", 440.0f },
                                           FromTextCase { "frequency", frequencyFromText, "1.5KHz", 1.5f }, // only a lower-case k scales
                                           FromTextCase { "frequency", frequencyFromText, "  0.45Hz", 0.45f },
                                           FromTextCase { "number", numberFromText, "-2.5", -2.5f },
                                           FromTextCase { "pan", panFromText, "30L", -30.0f },
                                           FromTextCase { "pan", panFromText, "30R", 30.0f },
                                           FromTextCase { "pan", panFromText, "Center", 0.0f },
                                           FromTextCase { "panDash", panDashFromText, "-", 0.0f },
                                           FromTextCase { "panDash", panDashFromText, "12L", -12.0f },
                                           FromTextCase { "signedOff", signedOffFromText, "+50", 50.0001f },
                                           FromTextCase { "signedOff", signedOffFromText, "-50", -50.0001f },
                                           FromTextCase { "signedOff", signedOffFromText, "off", 0.0f },
                                           FromTextCase { "signedOff", signedOffFromText, "0", 0.0f },
                                           FromTextCase { "signedOff", signedOffFromText, "+0", 0.0011f },
                                           FromTextCase { "signedOff", signedOffFromText, "-0", -0.0011f },
                                           FromTextCase { "percent", percentFromText, "53%", 0.53f },
                                           FromTextCase { "percent", percentFromText, "53 %", 0.53f }));

TEST (ValueTexts, SignedOffTextOfATypedWholeNumberReadsBackUnchanged)
{
    for (int n = -100; n <= 100; ++n)
    {
        const auto text = n == 0 ? juce::String ("off") : (n > 0 ? "+" : "") + juce::String (n);
        EXPECT_EQ (signedOffToText (signedOffFromText (text)), text);
    }
    for (const char* underOne : { "+0", "-0" })
        EXPECT_EQ (signedOffToText (signedOffFromText (underOne)), underOne);
}

TEST (ValueTexts, PercentTextOfEveryWholeNumberReadsBackUnchanged)
{
    // The text truncates, and n / 100 in single precision is often a hair under n percent.
    for (int n = 0; n <= 100; ++n)
    {
        const auto text = juce::String (n) + "%";
        EXPECT_EQ (percentToText (percentFromText (text)), text);
        EXPECT_EQ (percentToText (percentFromText (juce::String (n))), text);
    }
}

struct NumberAndUnitCase
{
    const char* text;
    float number;
    const char* unit;
};

class ReadsNumberAndUnit : public testing::TestWithParam<NumberAndUnitCase>
{
};

TEST_P (ReadsNumberAndUnit, SplitsTheTextAfterTheNumber)
{
    const auto read = readNumberAndUnit (GetParam().text);
    EXPECT_FLOAT_EQ (read.number, GetParam().number);
    EXPECT_EQ (read.unit, GetParam().unit);
    EXPECT_FLOAT_EQ (read.number, readNumber (GetParam().text));
}

INSTANTIATE_TEST_SUITE_P (Texts,
                          ReadsNumberAndUnit,
                          testing::Values (NumberAndUnitCase { "5 sec", 5.0f, "sec" },
                                           NumberAndUnitCase { "3.2sec", 3.2f, "sec" },
                                           NumberAndUnitCase { "  800 ms ", 800.0f, "ms" },
                                           NumberAndUnitCase { "-12.5%", -12.5f, "%" },
                                           NumberAndUnitCase { "1e3ms", 1000.0f, "ms" },
                                           NumberAndUnitCase { "440", 440.0f, "" },
                                           NumberAndUnitCase { "fast", 0.0f, "fast" },
                                           NumberAndUnitCase { "", 0.0f, "" },
                                           // Grouped digits: with both marks the last is the decimal one.
                                           NumberAndUnitCase { "1,000.5 ms", 1000.5f, "ms" },
                                           NumberAndUnitCase { "1.000,5", 1000.5f, "" },
                                           NumberAndUnitCase { "-1,234,567.25%", -1234567.25f, "%" },
                                           NumberAndUnitCase { "1.000.000 sec", 1.0e6f, "sec" },
                                           NumberAndUnitCase { "1,000.5e3", 1000500.0f, "" },
                                           // A lone comma is a decimal comma, whatever follows it.
                                           NumberAndUnitCase { "1,000", 1.0f, "" },
                                           NumberAndUnitCase { "1,5 sec", 1.5f, "sec" },
                                           // Groups not of three read up to the second mark.
                                           NumberAndUnitCase { "1,00.5", 1.0f, ".5" },
                                           NumberAndUnitCase { "1.5,3", 1.5f, ",3" },
                                           NumberAndUnitCase { "1,000,5", 1.0f, ",5" }));

TEST (ValueTexts, AReadableNumberIsOneReadAsWritten)
{
    for (const char* readable : { "5", " -3e2 ms", ".5", "1,5 sec", "1,000.5", "1.000,5 sec", "1,234,567", "0,001.5", "1e38", "5 sec 3" })
        EXPECT_TRUE (startsWithReadableNumber (readable)) << readable;
    for (const char* unreadable : { "1 000", "1,00.5", "1,000,5", "12,34,567.5", "1.000,000.5", "1234,567.5", "1e39", "1e309", "-1e309", "inf", "nan", "loud", "" })
        EXPECT_FALSE (startsWithReadableNumber (unreadable)) << unreadable;
}

TEST (ValueTexts, SignBeforeNumberIsOnlyASignFollowedByDigits)
{
    EXPECT_EQ (signBeforeNumber ("+0"), '+');
    EXPECT_EQ (signBeforeNumber (" -0"), '-');
    EXPECT_EQ (signBeforeNumber ("-.5"), '-');
    EXPECT_EQ (signBeforeNumber ("0"), 0);
    EXPECT_EQ (signBeforeNumber ("+off"), 0);
    EXPECT_EQ (signBeforeNumber ("-"), 0);
    EXPECT_EQ (signBeforeNumber (""), 0);
}

TEST (ValueTexts, RangeKindChoosesItsTextPair)
{
    // Kind 10 reads percentages but writes widths; kinds 11 and 12 share the signed-off pair.
    EXPECT_EQ (valueTextsForRangeKind (10).toText (0.5f, 0.0f, 0), "off");
    EXPECT_FLOAT_EQ (valueTextsForRangeKind (10).fromText ("25%"), 0.25f);
    EXPECT_EQ (valueTextsForRangeKind (12).toText (-20.0f, 0.0f, 0), "-20");
    EXPECT_EQ (valueTextsForRangeKind (5).toText (2000.0f, 0.0f, 0), "2.0kHz");
    EXPECT_FALSE (static_cast<bool> (valueTextsForRangeKind (13).toText));
    EXPECT_FALSE (static_cast<bool> (valueTextsForRangeKind (-1).fromText));
}

TEST (ValueTexts, NumberFormsIgnoreTheProcessLocale)
{
    // A host may switch the C library to a locale with a decimal comma.
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale installed";

    EXPECT_EQ (frequencyToText (3.4641016f), "3.46Hz");
    EXPECT_FLOAT_EQ (frequencyFromText ("3.46Hz"), 3.46f);
    std::setlocale (LC_NUMERIC, saved.c_str());
}
} // namespace
