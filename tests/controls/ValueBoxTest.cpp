// The value box without a menu on screen: its label, what a menu result selects under each
// numbering of the items, the "x" of a box without values, and its slider's silence on a
// selection.
#include "MessagePump.h"
#include "SelectorTestSupport.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The box is declared after the counter it notifies and is therefore destroyed first.
struct ValueBoxFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::ChangeCounter changes;
    torvel::ValueBox box;

    ValueBoxFixture()
    {
        box.setBounds (10, 10, 140, 28);
        box.addChangeListener (&changes);
    }
};

TEST_F (ValueBoxFixture, TheLabelFillsTheBoxCentredInAPlainSixteenPixelFont)
{
    EXPECT_EQ (box.valueLabel.getParentComponent(), &box);
    EXPECT_TRUE (box.valueLabel.isVisible());
    EXPECT_EQ (box.valueLabel.getBounds(), box.getLocalBounds());
    EXPECT_EQ (box.valueLabel.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (box.valueLabel.getFont().getHeight(), 16.0f);
    EXPECT_FALSE (box.valueLabel.getFont().isBold() || box.valueLabel.getFont().isItalic());
    EXPECT_TRUE (box.valueLabel.getText().isEmpty());
    // Both start as true, so the getter has to write false for the check to pass. Clicks then fall
    // through the label to the box.
    bool clicks = true, childClicks = true;
    box.valueLabel.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    // No menu has been opened yet, so there is no target.
    EXPECT_EQ (box.menuTarget.getComponent(), nullptr);
}

TEST_F (ValueBoxFixture, AMenuResultSelectsThePositionOfItsValue)
{
    // Ids of -1 number the items by position plus one; otherwise an item's number is its id plus
    // one. With { 2, 0, 1 }, result 1 looks for id 0 and finds position 1. The slider runs
    // downwards, 1 - position / (count - 1), so position 2 of 5 gives 0.5. A result past the end
    // takes the last item, and one that finds no position gives -1, an empty label and 1.0.
    struct Case
    {
        const char* what;
        int values;
        std::initializer_list<int> ids;
        int result;
        int position;
        const char* label;
        double sliderValue;
        const char* menu;
    } const cases[] = {
        { "numbered by position", 5, { -1, -1, -1, -1, -1 }, 3, 2, "C", 0.5, "1:A 2:B 3:C[ticked] 4:D 5:E" },
        { "past the last value", 5, { -1, -1, -1, -1, -1 }, 9, 4, "E", 0.0, "1:A 2:B 3:C 4:D 5:E[ticked]" },
        { "numbered by the list", 3, { 2, 0, 1 }, 1, 1, "B", 0.5, "3:A 1:B[ticked] 2:C" },
        { "numbered by the list, last", 3, { 2, 0, 1 }, 3, 0, "A", 1.0, "3:A[ticked] 1:B 2:C" },
        { "a value without a position", 5, { -1 }, 3, -1, "", 1.0, "1:A 2:B 3:C 4:D 5:E" },
        { "no ids: the menu is cleared", 5, {}, 2, -1, "", 1.0, "" },
    };
    for (const auto& c : cases)
    {
        controlstest::fillItems (box.items, c.values);
        box.items.itemIds = juce::Array<int> (c.ids);
        // A stale position and label are planted first. Where the expected position is 0 as well,
        // the label shows that the selection took effect.
        box.items.currentPosition = 0;
        box.valueLabel.setText ("old", juce::dontSendNotification);

        torvel::ValueBox::valueMenuCallback (c.result, &box);
        EXPECT_EQ (box.items.currentPosition, c.position) << c.what;
        EXPECT_EQ (box.valueLabel.getText(), c.label) << c.what;
        EXPECT_NEAR (box.valueSlider.getValue(), c.sliderValue, 1.0e-9) << c.what;
        EXPECT_EQ (controlstest::describeMenu (box.valueMenu), c.menu) << c.what;
        // One change message is sent per selection, even when no position was found.
        EXPECT_EQ (changes.takeDelivered(), 1) << c.what;
    }
}

TEST_F (ValueBoxFixture, TheMenuGetsASeparatorBeforeEachListedPosition)
{
    controlstest::fillItems (box.items, 5);
    // Positions count from 0, so 2 puts the separator before the third item.
    box.separatorPositions = { 2 };
    box.rebuildValueMenu();
    EXPECT_EQ (controlstest::describeMenu (box.valueMenu), "1:A 2:B -- 3:C 4:D 5:E");

    // Separators take no number: result 4 is still D. The selection rebuilds the menu with the
    // tick and keeps the separator.
    torvel::ValueBox::valueMenuCallback (4, &box);
    EXPECT_EQ (controlstest::describeMenu (box.valueMenu), "1:A 2:B -- 3:C 4:D[ticked] 5:E");
}

TEST_F (ValueBoxFixture, WithoutValuesAnySelectionShowsAnX)
{
    // Names and ids are filled in but the values stay empty, and that decides the outcome.
    box.items.itemNames = { "A", "B" };
    box.items.itemIds = { -1, -1 };
    struct Step
    {
        const char* what;
        std::function<void()> act;
    } const steps[] = {
        { "menu result", [this] { torvel::ValueBox::valueMenuCallback (2, &box); } },
        { "wheel step", [this] { box.stopTimer(), box.valueLabel.setText ({}, juce::dontSendNotification), controlstest::turnWheel (box, 1.0f); } },
    };
    // Both steps use the same box in this order. The wheel step clears the label first, so the "x"
    // has to be written anew.
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (box.valueLabel.getText(), "x") << step.what;
        EXPECT_EQ (box.items.currentPosition, -1) << step.what;
        EXPECT_EQ (changes.takeDelivered(), 1) << step.what;
    }
}

TEST_F (ValueBoxFixture, ASelectionSetsTheSliderSilentlyWhileTheWheelMovesItAudibly)
{
    controlstest::SliderCounter listener;
    box.valueSlider.addListener (&listener);
    controlstest::fillItems (box.items, 5);

    // Result 2 is position 1 of 5, so the slider goes to 1 - 1 / 4 = 0.75. Draining the messages
    // first makes sure that a late notification would be counted.
    torvel::ValueBox::valueMenuCallback (2, &box);
    messagepump::drain();
    EXPECT_EQ (listener.changes, 0);
    EXPECT_EQ (box.valueSlider.getValue(), 0.75);

    box.stopTimer();
    // The wheel moves one position on, from 1 to 2, which is 0.5 on the slider.
    controlstest::turnWheel (box, -2.0f);
    EXPECT_EQ (listener.changes, 1) << "the slider reports the wheel at once";
    EXPECT_EQ (box.items.currentPosition, 2);
    messagepump::drain();
    EXPECT_EQ (listener.changes, 1) << "then sits on the item without a word";
    EXPECT_EQ (box.valueSlider.getValue(), 0.5);
    // The listener is a local and dies before the box, so it has to be removed or the slider would
    // keep a dangling pointer.
    box.valueSlider.removeListener (&listener);
}
} // namespace
