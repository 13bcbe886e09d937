// The knob's vector mode on its side of the drawing: set-up and sizes, where the value is edited
// in place and how that editing reaches the window, and the frames it no longer uses.
#include "controls/TorvelKnobPopups.h"

#include "KnobTestSupport.h"
#include "MessagePump.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Knob = torvel::TorvelKnob;

// Places one knob on a small panel, drives its vector mode by calling the knob directly, and reads
// back its bounds, its editor and the parameter. Members are built in the order they are declared,
// so JUCE runs before the first component exists, and the knob goes before the panel, window and
// processor it refers to. The constructor picks the style without popups, which in-place editing
// depends on; a test that needs another style sets it itself. A typed value travels from the
// label's editor through the message queue, so the tests drain the queue before they read values.
struct VectorFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::KnobProcessor processor;
    controlstest::WindowStandIn window;
    juce::Component panel;
    Knob knob { "Volume" };

    VectorFixture()
    {
        panel.setBounds (0, 0, 400, 300);
        panel.setVisible (true);
        panel.addAndMakeVisible (knob);
        knob.setPopupStyle (Knob::noPopup, nullptr);
        knob.addListeners (&window, nullptr);
    }

    void setUpEditable (int size)
    {
        // Showing the value text is the one condition for in-place editing that the plain vector
        // style lacks here; the fixture's constructor has already chosen the style without popups.
        auto style = Knob::makeVectorStyle (juce::Colour (0xffc04020));
        style.showValueText = true;
        knob.setupVector (processor.parameters.volume, 20, 30, size, juce::Slider::RotaryHorizontalVerticalDrag, style);
    }
};

TEST_F (VectorFixture, TheAccentColourTintsArcPointerAndCentreDot)
{
    const juce::Colour accent (0xff30a050);
    const auto style = Knob::makeVectorStyle (accent);
    EXPECT_EQ (style.accentColour, accent);
    EXPECT_EQ (style.pointerColour, accent);
    EXPECT_EQ (style.centreDotColour, accent);
    EXPECT_EQ (style.trackColour, Knob::VectorStyle().trackColour);
    EXPECT_EQ (style.size, 70);
}

TEST_F (VectorFixture, SetUpAndSizesAreAtLeastSixteenPixels)
{
    struct Case
    {
        // side is the expected width on the panel, and the frame is side times scale: 40 at scale
        // 2 gives a frame of 80 in bounds of 40. A request of 10 is raised to 16, while 0 falls
        // back to the style's own 70.
        int requested, scale, side;
    } const cases[] = { { 70, 1, 70 }, { 10, 1, 16 }, { 40, 2, 40 }, { 0, 1, 70 } };
    for (const auto& c : cases)
    {
        knob.setImageScale (c.scale);
        knob.setupVector (processor.parameters.volume, 20, 30, c.requested, juce::Slider::RotaryHorizontalVerticalDrag, Knob::VectorStyle());
        EXPECT_TRUE (knob.isVectorMode());
        EXPECT_EQ (knob.frameWidth, c.side * c.scale) << c.requested;
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (20, 30, c.side, c.side)) << c.requested;
        EXPECT_EQ (knob.getKnobArea(), juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (c.side), static_cast<float> (c.side)));
    }

    knob.setImageScale (1);
    knob.setVectorSize (10, true);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (20, 30, 16, 16));
    // Zero and negative sizes are ignored rather than raised to the minimum or reset to 70, so the
    // 16 from the call before stays.
    knob.setVectorSize (0, true);
    knob.setVectorSize (-5, true);
    EXPECT_EQ (knob.vectorStyle.size, 16);
    // With false the new size is stored but the bounds stay as they are until resizeToFrame
    // applies it.
    knob.setVectorSize (50, false);
    EXPECT_EQ (knob.getWidth(), 16);
    knob.resizeToFrame();
    EXPECT_EQ (knob.getWidth(), 50);

    knob.useFilmStrip (true);
    EXPECT_FALSE (knob.isVectorMode());
    EXPECT_EQ (knob.frameWidth, 0);
}

TEST_F (VectorFixture, WithTheLabelStyleTheKnobAreaLeavesRoomForTheLabel)
{
    knob.setPopupStyle (Knob::labelPopup, nullptr);
    knob.setupVector (processor.parameters.volume, 0, 0, 60, juce::Slider::RotaryHorizontalVerticalDrag, Knob::VectorStyle());
    // The label adds 26 pixels below the knob, so the component is 86 high while the knob area
    // stays a square of 60.
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (0, 0, 60, 60 + 10 + 16));
    EXPECT_EQ (knob.getKnobArea(), juce::Rectangle<float> (0.0f, 0.0f, 60.0f, 60.0f));
    EXPECT_TRUE (knob.valueLabel.isVisible());
}

TEST_F (VectorFixture, InPlaceEditingNeedsEveryCondition)
{
    setUpEditable (70);
    EXPECT_TRUE (knob.canEditInPlace());

    // Each condition is broken alone and restored before the next, so a failure points to one
    // condition. The film strip comes last because it ends vector mode.
    knob.vectorStyle.showValueText = false;
    EXPECT_FALSE (knob.canEditInPlace());
    knob.vectorStyle.showValueText = true;

    knob.setPopupStyle (Knob::bubblePopup, &panel);
    EXPECT_FALSE (knob.canEditInPlace());
    knob.setPopupStyle (Knob::noPopup, nullptr);

    knob.editValueEnabled = false;
    EXPECT_FALSE (knob.canEditInPlace());
    knob.editValueEnabled = true;

    knob.useFilmStrip (false);
    EXPECT_FALSE (knob.canEditInPlace());
}

TEST_F (VectorFixture, TheInPlaceEditorSitsOnTheValueTextBox)
{
    // The value text box is 0.6 of the knob's side, centred. The editor takes the greater of the
    // box's height and the font's height plus 4, so a font of 20 changes nothing at size 150,
    // where the box is already 90 high.
    struct Case
    {
        int size;
        float fontHeight;
        juce::Rectangle<int> bounds;
    } const cases[] = {
        { 70, -1.0f, { 8, 14, 54, 42 } },    // box 42 by 42 at (14, 14): 12 wider, as tall
        { 70, 50.0f, { 8, 8, 54, 54 } },     // a big font: ceil (50 + 4) tall
        { 16, -1.0f, { 0, 0, 16, 16 } },     // a narrow box gets 44 by 18, clipped to the knob
        { 150, 20.0f, { 24, 30, 102, 90 } }, // box 90 by 90 at (30, 30)
    };
    for (const auto& c : cases)
    {
        setUpEditable (c.size);
        knob.valueFontHeight = c.fontHeight;
        const auto expected = c.bounds;
        EXPECT_EQ (knob.getInPlaceEditorBounds(), expected) << c.size << " @ " << c.fontHeight;
    }
}

TEST_F (VectorFixture, EditingInPlaceTypesAValueThatTheWindowWrites)
{
    auto* volume = processor.parameters.volume;
    volume->setValueNotifyingHost (0.25f);
    setUpEditable (70);
    processor.takeWrites();

    // The same call that opens a bubble in other styles here opens the label's own editor inside
    // the knob, so editBubble stays null.
    knob.showEditBubble();
    EXPECT_EQ (knob.editBubble, nullptr);
    EXPECT_TRUE (knob.inPlaceEditing);
    EXPECT_EQ (knob.valueLabel.getParentComponent(), &knob);
    EXPECT_TRUE (knob.valueLabel.isVisible());
    EXPECT_EQ (knob.valueLabel.getBounds(), knob.getInPlaceEditorBounds());
    auto* editor = knob.valueLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), volume->getText (0.25f, 12).trim());
    // The whole text is selected, so the first key typed replaces the old value.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, editor->getText().length()));
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), knob.vectorStyle.textColour);

    knob.dismissBubble(); // a click elsewhere in the window leaves in-place editing alone
    EXPECT_TRUE (knob.inPlaceEditing);

    const auto typed = volume->getText (0.75f, 12);
    editor->setText (typed, false);
    // The label deletes its editor when editing ends, so the pointer must not be used after the
    // queue is drained.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    messagepump::drain();
    EXPECT_FALSE (knob.inPlaceEditing);
    EXPECT_FALSE (knob.valueLabel.isVisible());
    messagepump::drain();
    // The expected value is read back from the text, not taken as 0.75, because the text may hold
    // fewer digits than the value.
    EXPECT_NEAR (knob.getValue(), static_cast<double> (volume->getValueForText (typed)), 1.0e-6);
    EXPECT_NEAR (volume->getValue(), volume->getValueForText (typed), 1.0e-6f);
    // Opening, typing and committing together reach the window as a single change.
    EXPECT_EQ (window.changes, 1);
}

TEST_F (VectorFixture, ClosingTheEditBubbleAtOnceCommitsTheInPlaceEdit)
{
    auto* volume = processor.parameters.volume;
    setUpEditable (70);
    knob.showEditBubble();
    auto* editor = knob.valueLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText (volume->getText (0.5f, 12), false);

    // A close with a delay leaves the in-place edit open; only the call with a delay of 0 ends it
    // and commits the text.
    knob.closeEditBubble (150, false);
    EXPECT_TRUE (knob.inPlaceEditing);
    knob.closeEditBubble (0, false);
    EXPECT_FALSE (knob.inPlaceEditing);
    messagepump::drain();
    EXPECT_NEAR (knob.getValue(), static_cast<double> (volume->getValueForText (volume->getText (0.5f, 12))), 1.0e-6);
}

TEST_F (VectorFixture, TheDrawnStyleIsTheKnobsOwnWhileNotHovered)
{
    setUpEditable (70);
    const auto drawn = knob.getDrawnVectorStyle();
    EXPECT_EQ (drawn.accentColour, knob.vectorStyle.accentColour);
    EXPECT_EQ (drawn.pointerColour, knob.vectorStyle.pointerColour);
}
} // namespace
