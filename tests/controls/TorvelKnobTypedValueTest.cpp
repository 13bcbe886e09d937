// The value typed into a knob's edit bubble (Shift-click, type, Return): for every float parameter
// of the organ, each text the knob shows, typed back, leaves the parameter at a value that shows
// that text, and the forms a person types read as they mean. A text that stands for no value,
// typed into the bubble or the knob's label, leaves the value as it was.
#include "controls/TorvelKnobPopups.h"

#include "KnobOnPanel.h"
#include "MessagePump.h"
#include "support/ValueTextTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

/** The edit bubble reads parameter texts with at most this many characters. */
constexpr int bubbleTextLength = 12;

struct TypedValueFixture : testing::Test, controlstest::KnobOnPanel
{
    TypedValueFixture()
        : KnobOnPanel ("Typed")
    {
        knob.addListeners (&window, nullptr);
    }

    juce::RangedAudioParameter& parameter (int index) { return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]); }
    void setEchoSync (bool isOn) { parameter (valuetexttable::echoSyncIndex).setValueNotifyingHost (isOn ? 1.0f : 0.0f); }

    /** Binds the knob to the parameter and opens its edit bubble with a Shift-click. */
    juce::TextEditor* openEditBubble (int index)
    {
        controlstest::setUpPanelKnob (knob, &parameter (index), skin->getPanelImage (SharedData::knobBig), panel, 150, 150);
        const auto middle = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDown (controlstest::knobEvent (knob, middle, middle, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
        knob.mouseUp (controlstest::knobEvent (knob, middle, middle));
        return knob.editBubble != nullptr ? &knob.editBubble->editor : nullptr;
    }

    /** Types text into the bubble and presses Return; the text the bubble shows afterwards. */
    juce::String type (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setText (text, false);
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        messagepump::drain();
        processor.takeWrites();
        return editor.getText();
    }

    static bool isFloat (valuetexttable::Texts texts) { return texts != valuetexttable::Texts::onOff && texts != valuetexttable::Texts::choice; }
};

TEST_F (TypedValueFixture, EveryTextAKnobShowsTypedBackShowsAgain)
{
    valuetexttable::Failures failures;
    for (const bool echoSyncOn : { true, false })
    {
        setEchoSync (echoSyncOn);
        for (const auto& row : valuetexttable::parameters())
        {
            if (! isFloat (row.texts) || (! echoSyncOn && row.texts != valuetexttable::Texts::echoRate))
                continue;

            auto* editor = openEditBubble (row.index);
            ASSERT_NE (editor, nullptr) << row.name;
            auto& typedInto = parameter (row.index);
            for (const float value : valuetexttable::valuesToTry (row.texts, 10))
            {
                failures.tried();
                const auto text = typedInto.getText (value, bubbleTextLength);
                const auto shownAfter = type (*editor, text);
                const auto parameterShows = typedInto.getCurrentValueAsText();
                if (shownAfter != text || parameterShows != text)
                    failures.add (std::string (row.name) + (echoSyncOn ? "" : " (Echo Sync off)"),
                                  "typed \"" + text.toStdString() + "\", the bubble shows \"" + shownAfter.toStdString() + "\", the parameter \"" + parameterShows.toStdString() + "\"");
            }
        }
    }

    EXPECT_TRUE (failures.empty()) << "Typed texts that show another text: " << failures.summary();
}

TEST_F (TypedValueFixture, TypedFormsReadAsTheyMean)
{
    for (const auto& typed : valuetexttable::typedCases())
    {
        const int index = valuetexttable::indexNamed (typed.name);
        if (! isFloat (valuetexttable::parameters()[static_cast<std::size_t> (index)].texts))
            continue;

        SCOPED_TRACE (std::string (typed.name) + " \"" + typed.typed + "\"");
        setEchoSync (! typed.echoSyncOff);
        auto* editor = openEditBubble (index);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (type (*editor, typed.typed).toStdString(), typed.shown);
        EXPECT_EQ (parameter (index).getCurrentValueAsText().toStdString(), typed.shown);
    }
}
TEST_F (TypedValueFixture, ATextWithoutTheValueTypedLeavesTheValue)
{
    for (const auto& refused : valuetexttable::refusedCases())
    {
        const int index = valuetexttable::indexNamed (refused.name);
        if (! isFloat (valuetexttable::parameters()[static_cast<std::size_t> (index)].texts))
            continue;

        SCOPED_TRACE (std::string (refused.name) + " \"" + refused.typed + "\"");
        setEchoSync (! refused.echoSyncOff);
        auto& typedInto = parameter (index);
        auto* editor = openEditBubble (index);
        ASSERT_NE (editor, nullptr);
        typedInto.setValueNotifyingHost (0.75f);
        processor.takeWrites();
        const auto before = typedInto.getValue();
        const auto shownBefore = typedInto.getText (before, bubbleTextLength);

        // The bubble shows the value's text again, and the host hears of no edit.
        editor->setText (juce::String::fromUTF8 (refused.typed), false);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        messagepump::drain();
        EXPECT_TRUE (processor.takeWrites().empty());
        EXPECT_EQ (typedInto.getValue(), before);
        EXPECT_EQ (editor->getText(), shownBefore);

        // The same through the knob's label.
        knob.valueLabel.setText (juce::String::fromUTF8 (refused.typed), juce::dontSendNotification);
        knob.labelTextChanged (&knob.valueLabel);
        messagepump::drain();
        EXPECT_TRUE (processor.takeWrites().empty());
        EXPECT_EQ (typedInto.getValue(), before);
    }
}
} // namespace
