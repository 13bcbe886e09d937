// The value texts as a host meets them in its value field: every text that each of the 52
// parameters shows reads back, through the format's own text calls (CLAP text_to_value and
// value_to_text; VST2 effString2Parameter and effGetParamDisplay), as the value it shows, and
// the forms a person types read as they mean. A slip in which a parameter finds no value, or
// finds another value than the one typed, is refused through both and changes nothing. Through
// both, bytes that are not UTF-8 are refused and change nothing (the AddressSanitizer run shows
// that nothing reads or writes past them).
#include "HostFixture.h"

#include "support/ValueTextTable.h"

#include <cmath>
#include <string>

namespace hosttest
{
namespace
{

using ValueTextsHostTest = HostTest;

TEST_P (ValueTextsHostTest, EveryTextShownReadsBackAsTheValueItShows)
{
    ASSERT_EQ (instance->numParameters(), static_cast<int> (valuetexttable::parameters().size()));

    // The eleven even steps of every parameter are the round trips a host's own check makes.
    valuetexttable::Failures failures, atEvenSteps;
    for (const bool echoSyncOn : { true, false })
    {
        instance->setParameterNormalised (valuetexttable::echoSyncIndex, echoSyncOn ? 1.0 : 0.0);
        for (const auto& row : valuetexttable::parameters())
        {
            if (! echoSyncOn && row.texts != valuetexttable::Texts::echoRate)
                continue;

            ASSERT_EQ (instance->parameterInfo (row.index).name, row.name);
            const auto name = std::string (row.name) + (echoSyncOn ? "" : " (Echo Sync off)");
            for (const float value : valuetexttable::valuesToTry (row.texts, 10))
            {
                const bool isEvenStep = echoSyncOn && value == std::round (value * 10.0f) / 10.0f;
                failures.tried();
                if (isEvenStep)
                    atEvenSteps.tried();

                // value -> text -> value -> text, then the value read set as the host's automation.
                const auto text = instance->parameterText (row.index, value);
                const auto readBack = instance->parameterFromText (row.index, text);
                auto what = std::to_string (value) + " shows \"" + text + "\"";
                if (readBack.has_value())
                {
                    const auto again = instance->parameterText (row.index, *readBack);
                    instance->setParameterNormalised (row.index, *readBack);
                    const auto afterSetting = instance->parameterText (row.index, instance->parameterNormalised (row.index));
                    if (again == text && afterSetting == text)
                        continue;
                    what += ", read back as " + std::to_string (*readBack) + " shows \"" + again + "\", once set \"" + afterSetting + "\"";
                }
                else
                {
                    what += ", which the plug-in does not read";
                }

                failures.add (name, what);
                if (isEvenStep)
                    atEvenSteps.add (name, what);
            }
        }
    }

    EXPECT_TRUE (failures.empty()) << "Texts that do not read back as the value they show: " << failures.summary()
                                   << "At the eleven even steps of each parameter: " << atEvenSteps.summary();
}

TEST_P (ValueTextsHostTest, TypedFormsReadAsTheyMean)
{
    for (const auto& typed : valuetexttable::typedCases())
    {
        SCOPED_TRACE (std::string (typed.name) + " \"" + typed.typed + "\"");
        instance->setParameterNormalised (valuetexttable::echoSyncIndex, typed.echoSyncOff ? 0.0 : 1.0);
        const int index = valuetexttable::indexNamed (typed.name);

        const auto value = instance->parameterFromText (index, typed.typed);
        ASSERT_TRUE (value.has_value());
        EXPECT_EQ (instance->parameterText (index, *value), std::string (typed.shown));
    }
}

TEST_P (ValueTextsHostTest, ATextWithoutTheValueTypedIsRefusedAndChangesNothing)
{
    for (const auto& refused : valuetexttable::refusedCases())
    {
        SCOPED_TRACE (std::string (refused.name) + " \"" + refused.typed + "\"");
        instance->setParameterNormalised (valuetexttable::echoSyncIndex, refused.echoSyncOff ? 0.0 : 1.0);
        const int index = valuetexttable::indexNamed (refused.name);
        instance->setParameterNormalised (index, 0.75);
        const auto before = instance->parameterNormalised (index);

        const auto value = instance->parameterFromText (index, refused.typed);
        EXPECT_FALSE (value.has_value()) << "read as " << *value << ", which shows \"" << instance->parameterText (index, *value) << "\"";
        EXPECT_EQ (instance->parameterNormalised (index), before);
    }
}

TEST_P (ValueTextsHostTest, BytesThatAreNotUtf8AreRefusedAndChangeNothing)
{
    for (const auto& row : valuetexttable::malformedUtf8Cases())
    {
        SCOPED_TRACE (std::string (row.name) + ": " + row.what);
        const int index = valuetexttable::indexNamed (row.name);
        ASSERT_GE (index, 0);
        instance->setParameterNormalised (index, 0.75);
        const auto before = instance->parameterNormalised (index);

        const auto value = instance->parameterFromText (index, row.typed);
        EXPECT_FALSE (value.has_value()) << "read as " << *value;
        EXPECT_EQ (instance->parameterNormalised (index), before);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, ValueTextsHostTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace
} // namespace hosttest
