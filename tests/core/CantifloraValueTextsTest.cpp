#include "core/CantifloraValueTexts.h"
#include "core/TorvelParameterBool.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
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

class OrganValueToText : public testing::TestWithParam<ToTextCase>
{
};

TEST_P (OrganValueToText, WritesTheText)
{
    EXPECT_EQ (GetParam().toText (GetParam().value), GetParam().expected);
}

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
    std::function<float (const juce::String&)> fromText;
    const char* text;
    float expected;
};

void PrintTo (const FromTextCase& c, std::ostream* os)
{
    *os << c.function << "(\"" << c.text << "\")";
}

class OrganTextToValue : public testing::TestWithParam<FromTextCase>
{
};

TEST_P (OrganTextToValue, ReadsTheValue)
{
    EXPECT_NEAR (GetParam().fromText (GetParam().text), GetParam().expected, 1.0e-6f);
}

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
                                           FromTextCase { "masterTune", masterTuneFromText, "440", 0.5f },
                                           FromTextCase { "masterTune", masterTuneFromText, "500", 1.0f },
                                           FromTextCase { "masterTune", masterTuneFromText, "tune", 0.0f },
                                           FromTextCase { "keyTuning", keyTuningFromText, "+50", 0.75f },
                                           FromTextCase { "keyTuning", keyTuningFromText, "-100", 0.0f },
                                           FromTextCase { "keyTuning", keyTuningFromText, "flat", 0.5f }));

TEST (OrganValueTexts, EveryTimeTextReadsBackUnchanged)
{
    for (int ms = 0; ms < 1000; ++ms)
    {
        const auto text = juce::String (ms) + "ms";
        EXPECT_EQ (envelopeTimeToText (envelopeTimeFromText (text)), text);
    }
    for (int tenths = 10; tenths < 50; ++tenths)
    {
        const auto text = juce::String (tenths / 10.0, 1) + "sec";
        EXPECT_EQ (envelopeTimeToText (envelopeTimeFromText (text)), text);
    }
    EXPECT_EQ (envelopeTimeToText (envelopeTimeFromText ("5 sec")), "5 sec");
}

TEST (OrganValueTexts, EveryCentsTextReadsBackUnchanged)
{
    for (int cents = -100; cents <= 100; ++cents)
    {
        const auto text = (cents > 0 ? "+" : "") + juce::String (cents);
        EXPECT_EQ (keyTuningToText (keyTuningFromText (text)), text);
    }
    // Just above the middle: under one cent sharp.
    EXPECT_EQ (keyTuningToText (keyTuningFromText ("+0")), "+0");
    EXPECT_EQ (keyTuningToText (keyTuningFromText ("92")), "+92");
}

class EchoRateTexts : public testing::Test
{
protected:
    torvel::TorvelParameterBool echoSync { juce::ParameterID { "Echo Sync", 2 }, "Echo Sync", true, nullptr, { "off", "on" } };
};

TEST_F (EchoRateTexts, EveryNoteTextReadsBackAsItself)
{
    ASSERT_EQ (echoNoteTexts().size(), numEchoNoteValues);
    for (int row = 0; row < numEchoNoteValues; ++row)
    {
        const auto& text = echoNoteTexts()[row];
        const float value = echoRateFromText (&echoSync, text);
        EXPECT_NEAR (value, static_cast<float> (row) / 20.0f, 1.0e-6f) << text;
        EXPECT_EQ (echoRateToText (&echoSync, value), text);
    }
}

TEST_F (EchoRateTexts, SyncedTextsCoverTheirRowsAndUnknownTextsGiveTheMiddle)
{
    EXPECT_EQ (echoRateToText (&echoSync, 0.0f), "2 BAR");
    EXPECT_EQ (echoRateToText (&echoSync, 0.5f), "1/8");
    EXPECT_EQ (echoRateToText (&echoSync, 0.549f), "1/8");
    EXPECT_EQ (echoRateToText (&echoSync, 1.0f), "1/64T");
    EXPECT_EQ (echoRateToText (&echoSync, echoRateFromText (&echoSync, " 1 bar ")), "1 BAR"); // any case, spaces around
    EXPECT_FLOAT_EQ (echoRateFromText (&echoSync, "quarter"), 0.5f);
    EXPECT_FLOAT_EQ (echoRateFromText (&echoSync, "500"), 0.5f);
}

TEST_F (EchoRateTexts, WithoutSyncTheRateIsATime)
{
    echoSync.setValue (0.0f);
    EXPECT_EQ (echoRateToText (&echoSync, 0.0f), "1.0sec");
    EXPECT_EQ (echoRateToText (&echoSync, 0.5f), "500ms");
    EXPECT_EQ (echoRateToText (&echoSync, 0.9f), "100ms");
    EXPECT_EQ (echoRateToText (nullptr, 0.5f), "500ms");
    EXPECT_NEAR (echoRateFromText (&echoSync, "500"), 0.5005f, 1.0e-6f);
    EXPECT_NEAR (echoRateFromText (&echoSync, "1000"), 0.0f, 1.0e-6f);
    EXPECT_NEAR (echoRateFromText (&echoSync, "1"), 1.0f, 1.0e-6f);
    EXPECT_NEAR (echoRateFromText (&echoSync, "fast"), 1.001001f, 1.0e-6f); // no number reads as 0 ms
    EXPECT_NEAR (echoRateFromText (&echoSync, "0.5 s"), 0.5005f, 1.0e-6f);
    EXPECT_NEAR (echoRateFromText (&echoSync, "1.0sec"), 0.0f, 1.0e-6f);
}

TEST_F (EchoRateTexts, WithoutSyncEveryTimeTextReadsBackUnchanged)
{
    echoSync.setValue (0.0f);
    for (int ms = 1; ms < 1000; ++ms)
    {
        const auto text = juce::String (ms) + "ms";
        EXPECT_EQ (echoRateToText (&echoSync, echoRateFromText (&echoSync, text)), text);
    }
    EXPECT_EQ (echoRateToText (&echoSync, echoRateFromText (&echoSync, "1.0sec")), "1.0sec");
}
} // namespace
