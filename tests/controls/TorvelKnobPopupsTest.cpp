// The knob's value popups without a display: the value bubble's place above a panel knob and its
// fades, the edit bubble opened by Shift-click and what Return, Escape, a drag and a click on the
// window do with it, the arrow popup's life, and the disabled style.
#include "controls/TorvelKnobPopups.h"

#include "KnobOnPanel.h"
#include "MessagePump.h"
#include "Snapshot.h"

#include <gtest/gtest.h>

namespace
{
using Keys = juce::ModifierKeys;
using Writes = std::vector<juce::String>;

// Adds the volume binding and the window to the shared knob on a panel. Mouse handlers are called
// directly, so a check right after a call sees the immediate effect, while settlesAt runs the
// message loop and lets timers and fades go on. The order of these two kinds of check is what
// tells "at once" from "soon after".
struct PopupFixture : testing::Test, controlstest::KnobOnPanel
{
    PopupFixture()
        : KnobOnPanel ("Volume")
    {
        controlstest::setUpPanelKnob (knob, processor.parameters.volume, skin->getPanelImage (SharedData::knobBig), panel, 150, 150);
        knob.addListeners (&window, nullptr);
        processor.takeWrites();
    }

    juce::Point<float> centre() { return knob.getLocalBounds().getCentre().toFloat(); }

    void pressWith (int held) { knob.mouseDown (controlstest::knobEvent (knob, centre(), centre(), held)); }
    void release() { knob.mouseUp (controlstest::knobEvent (knob, centre(), centre())); }

    // Waits for both alpha and visibility, since a finished fade-out must also hide the component.
    // An alpha of 0.95 is stored as 242 of 255, about 0.949, so an exact comparison would fail;
    // the tolerance is a little more than one step of 1/255.
    static bool settlesAt (juce::Component& component, float alpha, bool visible)
    {
        // Components keep their alpha in 8 bits.
        return messagepump::until ([&] { return std::abs (component.getAlpha() - alpha) < 0.005f && component.isVisible() == visible; }, 10000);
    }
};

TEST_F (PopupFixture, TheValueBubbleStandsCentredAboveAPanelKnobAndFadesAfterTheRelease)
{
    pressWith (Keys::leftButtonModifier);
    ASSERT_NE (knob.valueBubble, nullptr);
    // The reference is used across the release and the second press, so it relies on the knob
    // hiding and reusing this one object.
    auto& bubble = *knob.valueBubble;
    EXPECT_EQ (bubble.getParentComponent(), &panel);
    EXPECT_EQ (bubble.text, knob.getTextFromValue (knob.getValue()));

    const int textWidth = bubble.font.getStringWidth (bubble.text);
    EXPECT_EQ (bubble.getY(), knob.getY() - 27);
    // The text gets 20 pixels of room and is centred on the knob, one pixel to the right. For a
    // text 40 wide over a knob 50 wide, x is the knob's x + 1 + (50 - 60) / 2, four pixels left of
    // the knob, and the width is 61.
    EXPECT_EQ (bubble.getX(), knob.getX() + 1 + (knob.getWidth() - (textWidth + 20)) / 2);
    EXPECT_EQ (bubble.getWidth(), textWidth + 21);
    // The product is cut, not rounded: a font height of 14 gives 22.4, so 22 + 3 = 25.
    EXPECT_EQ (bubble.getHeight(), static_cast<int> (bubble.font.getHeight() * 1.6f) + 3);
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_TRUE (settlesAt (bubble, 0.95f, true));
    // Both start as true, so the false expected below can come from the bubble alone.
    bool takesClicks = true, childrenTakeClicks = true;
    bubble.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);

    controlstest::saveSnapshot (panel, "knob-value-bubble.png", 2.0f);

    // Dragging updates the text and the place.
    knob.mouseDrag (controlstest::knobEvent (knob, centre() + juce::Point<float> (0.0f, -50.0f), centre()));
    EXPECT_EQ (bubble.text, knob.getTextFromValue (knob.getValue()));
    EXPECT_NE (bubble.text, processor.parameters.volume->getText (0.5f, 4));
    // The width is worked out again from the new text; a bubble that kept its first width could
    // cut a longer value.
    EXPECT_EQ (bubble.getWidth(), bubble.font.getStringWidth (bubble.text) + 21);
    EXPECT_TRUE (bubble.isVisible());

    release();
    EXPECT_TRUE (bubble.isVisible()); // stays 500 ms
    EXPECT_TRUE (settlesAt (bubble, 0.0f, false));

    // A second press shows it again.
    pressWith (Keys::leftButtonModifier);
    EXPECT_TRUE (settlesAt (bubble, 0.95f, true));
    release();
}

TEST_F (PopupFixture, ShiftClickOpensTheEditBubbleAndReturnWritesInAGesture)
{
    auto* volume = processor.parameters.volume;
    // The test does not poll the knob after this, yet the editor must open with 0.25: its text
    // comes from the parameter.
    volume->setValueNotifyingHost (0.25f);
    processor.takeWrites();

    pressWith (Keys::leftButtonModifier | Keys::shiftModifier);
    release();
    ASSERT_NE (knob.editBubble, nullptr);
    auto& bubble = *knob.editBubble;
    EXPECT_EQ (bubble.getParentComponent(), &panel);
    // The bubble is at least 50 wide and centred over a narrower knob. A knob 40 wide gives a
    // width of 50 and an x of the knob's x + 1 - 5; from 50 on, the bubble takes the knob's own
    // width.
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (knob.getX() + 1 - (juce::jmax (knob.getWidth(), 50) - knob.getWidth()) / 2, knob.getY() - 27, juce::jmax (knob.getWidth(), 50), 28));
    EXPECT_EQ (bubble.editor.getBounds(), juce::Rectangle<int> (0, -2, bubble.getWidth(), 28));
    EXPECT_EQ (bubble.editor.getText(), volume->getText (0.25f, 12));
    // All of the text is selected, so the first key typed replaces the old value.
    EXPECT_EQ (bubble.editor.getHighlightedRegion(), juce::Range<int> (0, bubble.editor.getText().length()));
    EXPECT_TRUE (settlesAt (bubble, 0.95f, true));
    EXPECT_EQ (window.changes, 0); // no drag started
    EXPECT_TRUE (processor.takeWrites().empty());

    const auto typed = volume->getText (0.75f, 12);
    bubble.editor.setText (typed, false);
    bubble.editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The text editor posts its Return and Escape notifications as messages, so nothing is written
    // until the queue has run.
    messagepump::drain();
    // Taken from the typed text and not from 0.75, because the text may hold fewer digits than the
    // value.
    const auto expected = volume->getValueForText (typed);
    EXPECT_EQ (processor.takeWrites(), (Writes { "begin", "value " + juce::String (expected, 3), "end" }));
    EXPECT_EQ (bubble.editor.getText(), volume->getText (expected, 12));
    EXPECT_TRUE (bubble.isVisible());

    // The knob follows through the window's poll.
    knob.updateFromParameter();
    EXPECT_NEAR (knob.getValue(), static_cast<double> (expected), 1.0e-6);

    bubble.editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    messagepump::drain();
    // Escape starts a delayed fade, so the bubble is still there at this point.
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_TRUE (settlesAt (bubble, 0.0f, false));
}

TEST_F (PopupFixture, DraggingClosesTheEditBubbleAtOnceAndAClickOnTheWindowSoonAfter)
{
    knob.showEditBubble();
    auto& bubble = *knob.editBubble;
    ASSERT_TRUE (settlesAt (bubble, 0.95f, true));

    pressWith (Keys::leftButtonModifier);
    knob.mouseDrag (controlstest::knobEvent (knob, centre() + juce::Point<float> (0.0f, -10.0f), centre()));
    // No message has been run since the drag, so a fade would still show the bubble here.
    EXPECT_FALSE (bubble.isVisible());
    release();

    knob.showEditBubble();
    ASSERT_TRUE (settlesAt (bubble, 0.95f, true));
    // Stands for the click on the window: the bubble fades, where a drag hides it at once.
    knob.dismissBubble();
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_TRUE (settlesAt (bubble, 0.0f, false));
}

TEST_F (PopupFixture, AnEditBubbleNeedsAParameter)
{
    knob.setup (nullptr, {}, 0, 10, 10, juce::Slider::RotaryHorizontalVerticalDrag);
    knob.showEditBubble();
    EXPECT_EQ (knob.editBubble, nullptr);
}

TEST_F (PopupFixture, TheArrowPopupLivesFromThePressTillHalfASecondAfterTheRelease)
{
    knob.setPopupStyle (torvel::TorvelKnob::popupDisplayStyle, &panel);
    pressWith (Keys::leftButtonModifier);
    ASSERT_NE (knob.popupDisplay, nullptr);
    EXPECT_EQ (knob.popupDisplay->getParentComponent(), &panel);
    EXPECT_TRUE (knob.popupDisplay->isVisible());
    EXPECT_EQ (knob.popupDisplay->text, knob.getTextFromValue (knob.getValue()));
    int width = 0, height = 0;
    knob.popupDisplay->getContentSize (width, height);
    EXPECT_EQ (width, knob.popupDisplay->font.getStringWidth (knob.popupDisplay->text) + 18);
    release();
    EXPECT_NE (knob.popupDisplay, nullptr);
    // This popup is deleted, not hidden like the value bubble, so the test goes through the knob's
    // pointer each time and keeps no reference.
    EXPECT_TRUE (messagepump::until ([this] { return knob.popupDisplay == nullptr; }));
}

TEST_F (PopupFixture, TheDisabledStyleTakesTheKnobOutOfUse)
{
    knob.setPopupStyle (torvel::TorvelKnob::disabledPopup, &panel);
    // The style has to be in place before the set-up: with a parameter, setup otherwise switches
    // on the features checked below.
    knob.setup (processor.parameters.volume, skin->getPanelImage (SharedData::knobBig), 129, 10, 10, juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_FALSE (knob.isEnabled());
    EXPECT_FALSE (knob.commands.lockEnabled);
    EXPECT_FALSE (knob.editValueEnabled);
    EXPECT_FALSE (knob.contextMenuEnabled);
    // The panel was passed in with the style, but a disabled knob must not hold on to it.
    EXPECT_EQ (knob.popupParent, nullptr);
}

TEST_F (PopupFixture, HoverBubblesComeFastAndGoAtOnce)
{
    knob.setBubbleOnHover (true);
    knob.mouseEnter (controlstest::knobEvent (knob, centre(), centre(), 0));
    ASSERT_NE (knob.valueBubble, nullptr);
    EXPECT_TRUE (settlesAt (*knob.valueBubble, 0.95f, true));
    knob.mouseExit (controlstest::knobEvent (knob, centre(), centre(), 0));
    // Read without running the message loop: leaving the knob hides the bubble directly, with no
    // delay and no fade.
    EXPECT_FALSE (knob.valueBubble->isVisible());
    EXPECT_EQ (knob.valueBubble->getAlpha(), 0.0f);
}
} // namespace
