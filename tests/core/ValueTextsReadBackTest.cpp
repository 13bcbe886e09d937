// Every text a parameter of the organ shows reads back as the value it shows, and the forms a
// person types read as they mean: all 52 parameters of a real processor, over a dense spread of
// values with the ends of each range and the values on the texts' rounding edges. A parameter
// tells the texts in which it finds a value from the slips in which it finds none.
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"
#include "core/CheckedValueText.h"
#include "support/ValueTextTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

/** The texts are asked for as a host asks for them. */
constexpr int hostTextLength = 1024;
class ValueTextsReadBack : public testing::Test
{
protected:
    juce::AudioProcessorParameter& parameter (int index) { return testsupport::parameterAt (*fixture.processor, index); }
    void setEchoSync (bool isOn) { parameter (valuetexttable::echoSyncIndex).setValueNotifyingHost (isOn ? 1.0f : 0.0f); }

    testsupport::ProcessorFixture fixture;
};

TEST_F (ValueTextsReadBack, EveryTextShownReadsBackAsTheValueItShows)
{
    valuetexttable::Failures failures;
    for (const bool echoSyncOn : { true, false })
    {
        setEchoSync (echoSyncOn);
        for (const auto& row : valuetexttable::parameters())
        {
            if (! echoSyncOn && row.texts != valuetexttable::Texts::echoRate)
                continue;

            auto& shown = parameter (row.index);
            ASSERT_EQ (shown.getName (100), row.name);
            for (const float value : valuetexttable::valuesToTry (row.texts, 1000))
            {
                // value -> text -> value -> text, then the value read set as a host sets it.
                failures.tried();
                const auto text = shown.getText (value, hostTextLength);
                const auto readBack = shown.getValueForText (text);
                const auto again = shown.getText (readBack, hostTextLength);
                shown.setValueNotifyingHost (readBack);
                const auto afterSetting = shown.getCurrentValueAsText();
                if (again != text || afterSetting != text)
                    failures.add (std::string (row.name) + (echoSyncOn ? "" : " (Echo Sync off)"),
                                  juce::String (value, 9).toStdString() + " shows \"" + text.toStdString() + "\", read back as " + juce::String (readBack, 9).toStdString() + " shows \"" + again.toStdString() + "\", once set \"" + afterSetting.toStdString() + "\"");
            }
        }
    }

    EXPECT_TRUE (failures.empty()) << "Texts that do not read back as the value they show: " << failures.summary();
}

TEST_F (ValueTextsReadBack, TypedFormsReadAsTheyMean)
{
    for (const auto& typed : valuetexttable::typedCases())
    {
        SCOPED_TRACE (std::string (typed.name) + " \"" + typed.typed + "\"");
        setEchoSync (! typed.echoSyncOff);
        auto& shown = parameter (valuetexttable::indexNamed (typed.name));

        const auto value = shown.getValueForText (typed.typed);
        EXPECT_EQ (shown.getText (value, hostTextLength).toStdString(), typed.shown);
        shown.setValueNotifyingHost (value);
        EXPECT_EQ (shown.getCurrentValueAsText().toStdString(), typed.shown);
    }
}

TEST_F (ValueTextsReadBack, EveryParameterTellsATextWithoutAValueFromOneItReads)
{
    const auto readsAsValue = [] (const juce::AudioProcessorParameter& shown, const juce::String& text) {
        const auto* checked = dynamic_cast<const torvel::CheckedValueText*> (&shown);
        return checked != nullptr && checked->readsAsValue (text);
    };
    for (const auto& typed : valuetexttable::typedCases())
    {
        setEchoSync (! typed.echoSyncOff);
        EXPECT_TRUE (readsAsValue (parameter (valuetexttable::indexNamed (typed.name)), typed.typed)) << typed.name << " \"" << typed.typed << "\"";
    }
    for (const auto& refused : valuetexttable::refusedCases())
    {
        setEchoSync (! refused.echoSyncOff);
        EXPECT_FALSE (readsAsValue (parameter (valuetexttable::indexNamed (refused.name)), refused.typed)) << refused.name << " \"" << refused.typed << "\"";
    }
    // Every text each parameter shows reads as a value.
    setEchoSync (true);
    for (const auto& row : valuetexttable::parameters())
        for (const float value : valuetexttable::valuesToTry (row.texts, 20))
            EXPECT_TRUE (readsAsValue (parameter (row.index), parameter (row.index).getText (value, hostTextLength))) << row.name << " at " << value;
}
} // namespace
