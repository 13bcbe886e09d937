// The knob in a real window on the (virtual) display, driven by X's own pointer through xdotool
// and XTest: a right tap (a left one for a left-handed user) shows the context menu, which a right
// click held for a while opens too without picking from it, a drag turns the knob and the
// parameter follows inside one gesture, hovering brightens a vector knob. Run under xvfb-run.
#include "controls/TorvelKnob.h"

#include "KnobTestSupport.h"
#include "MenuDescription.h"
#include "MessagePump.h"
#include "OnScreenMenu.h"
#include "RealPointer.h"
#include "Snapshot.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "controls/SharedData.h"
#include "controls/TorvelKnobPopups.h"
#include "controls/TorvelLookAndFeel.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct KnobUnderTheRealPointer : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::KnobProcessor processor;
    controlstest::WindowStandIn window;
    controlstest::MessageRecorder recorder;
    std::shared_ptr<SharedData> skin = SharedData::acquire();
    torvel::TorvelLookAndFeel lookAndFeel;
    controlstest::TestWindow testWindow;
    torvel::TorvelKnob knob { "Volume" };

    KnobUnderTheRealPointer()
    {
        // Away from the top left corner and the centre, where the other window tests open theirs
        // and their dialogs: the pointer's events must reach this window. (ctest runs these tests
        // alone, since they move the display's one pointer.)
        testWindow.setBounds (1300, 680, 600, 380);
        testWindow.setLookAndFeel (&lookAndFeel);
        testWindow.addAndMakeVisible (knob);
        controlstest::setUpPanelKnob (knob, processor.parameters.volume, skin->getPanelImage (SharedData::knobBig), testWindow, 100, 120);
        knob.addListeners (&window, &recorder);
        messagepump::until ([this] { return testWindow.isShowing(); });
        messagepump::drain();
        processor.takeWrites();
    }

    ~KnobUnderTheRealPointer() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        messagepump::until ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        messagepump::drain();
        testWindow.setLookAndFeel (nullptr);
    }

    /** The knob's edit bubble is open on the window. */
    bool editBubbleShown() const { return knob.editBubble != nullptr && knob.editBubble->isVisible(); }

    /** Runs xdotool with args; positions given with --window are in the test window's pixels. */
    bool xdotool (const juce::StringArray& args)
    {
        const auto done = realpointer::xdotool (args);
        messagepump::drain();
        return done;
    }

    juce::String windowId() const
    {
        return realpointer::windowIdOf (testWindow);
    }

    /** The arguments that put the pointer on the knob's centre. */
    juce::StringArray toKnobCentre()
    {
        const auto centre = knob.getBounds().getCentre();
        return { "windowraise", windowId(), "mousemove", "--window", windowId(), juce::String (centre.x), juce::String (centre.y), "sleep", "0.1" };
    }

    /** Taps button on the knob, the release on the server before the knob takes the press; true
        when a menu opened and stayed open after the release. The menu opens beside the pointer,
        which is outside it, so the release picks nothing. Waits until the release has reached the
        knob. */
    bool tapOnKnob (int button)
    {
        EXPECT_TRUE (xdotool (toKnobCentre()));
        EXPECT_TRUE (realpointer::tap (button));
        const bool opened = messagepump::until ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; });
        messagepump::until ([this] { return ! knob.mouseIsDown; });
        messagepump::drain();
        return opened && juce::Component::getCurrentlyModalComponent() != nullptr && juce::Component::getCurrentlyModalComponent()->isShowing();
    }
};

TEST_F (KnobUnderTheRealPointer, ARightTapShowsTheMenuAndALeftHandedLeftTapToo)
{
    ASSERT_TRUE (tapOnKnob (3));
    EXPECT_FALSE (knob.mouseIsDown); // the release reached the knob: the poll keeps working
    EXPECT_EQ (controlstest::describeMenu (knob.controlMenu), "8:Edit Value -- MIDI Learn>{5:Learn...} -- Parameter Lock>{1:Lock[icon] -- 3:Lock All 4:Unlock All}");
    EXPECT_TRUE (processor.takeWrites().empty());

    // With the pointer off the menu (nothing highlighted): down to "MIDI Learn", into it, and
    // pick "Learn...".
    ASSERT_TRUE (xdotool ({ "mousemove", "--window", windowId(), "580", "360", "sleep", "0.2" }));
    for (const auto key : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::rightKey, juce::KeyPress::returnKey })
    {
        juce::Component::getCurrentlyModalComponent()->keyPressed (juce::KeyPress (key));
        messagepump::drain();
    }
    ASSERT_TRUE (messagepump::until ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    messagepump::drain();
    EXPECT_EQ (recorder.messages.joinIntoString (","), "midiLearning");
    EXPECT_EQ (knob.commands.learnState, torvel::LearnState::learning);

    knob.setLeftHandedMouse (true);
    EXPECT_TRUE (tapOnKnob (1));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (messagepump::until ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    EXPECT_TRUE (processor.takeWrites().empty());
}

TEST_F (KnobUnderTheRealPointer, ARightClickHeldForAnyTimeOpensTheMenuAndPicksNothing)
{
    // The menu's first item is "Edit Value": a release that picked it would open the edit bubble.
    // JUCE's menu takes a release as a choice once it has been open a quarter of a second and its
    // timer saw the button down over it; the menu opens inside the window (the organ's look and
    // feel), beside the pointer.
    // Each click further right than a double click's reach (8 pixels) from the last: a double
    // click resets the knob.
    constexpr int step = 10;
    int offset = -2 * step;
    for (const int holdMs : { 100, 250, 400, 500 })
    {
        const auto point = knob.getBounds().getCentre().translated (offset += step, 0);
        const juce::StringArray args { "windowraise", windowId(), "mousemove", "--window", windowId(), juce::String (point.x), juce::String (point.y), "sleep", "0.1", "mousedown", "3", "sleep", juce::String (holdMs / 1000.0, 3), "mouseup", "3" };
        ASSERT_TRUE (xdotool (args)) << holdMs;
        ASSERT_TRUE (messagepump::until ([this] { return juce::Component::getCurrentlyModalComponent() != nullptr || editBubbleShown(); })) << holdMs;
        ASSERT_TRUE (onscreenmenu::waitUntilReleaseJudged()) << holdMs;
        EXPECT_NE (juce::Component::getCurrentlyModalComponent(), nullptr) << holdMs << " ms: the menu closed on the click's own release";
        EXPECT_FALSE (editBubbleShown()) << holdMs;
        EXPECT_TRUE (recorder.messages.isEmpty()) << holdMs;
        const auto writes = processor.takeWrites();
        EXPECT_TRUE (writes.empty()) << holdMs << " ms: " << juce::StringArray (writes.data(), static_cast<int> (writes.size())).joinIntoString (", ");
        onscreenmenu::dismissAll();
    }
}

TEST_F (KnobUnderTheRealPointer, ARealDragTurnsTheKnobAndTheParameterFollowsInOneGesture)
{
    auto* volume = processor.parameters.volume;
    const auto before = volume->getValue();
    ASSERT_LT (before, 0.7f);

    auto args = toKnobCentre();
    args.addArray (juce::StringArray { "mousedown", "1", "sleep", "0.1" });
    for (int i = 0; i < 6; ++i)
        args.addArray (juce::StringArray { "mousemove_relative", "--", "0", "-10", "sleep", "0.05" });
    args.addArray (juce::StringArray { "sleep", "0.1", "mouseup", "1", "sleep", "0.1" });
    ASSERT_TRUE (xdotool (args));
    ASSERT_TRUE (messagepump::until ([this] { return ! knob.mouseIsDown; }));
    messagepump::drain();

    EXPECT_NEAR (volume->getValue(), before + 60.0f / 250.0f, 0.01f);
    EXPECT_NEAR (knob.getValue(), static_cast<double> (volume->getValue()), 1.0e-6);
    const auto writes = processor.takeWrites();
    ASSERT_GE (writes.size(), 3u);
    EXPECT_EQ (writes.front(), "begin");
    EXPECT_EQ (writes.back(), "end");
    EXPECT_EQ (std::count (writes.begin(), writes.end(), "begin"), 1);
    EXPECT_EQ (std::count (writes.begin(), writes.end(), "end"), 1);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F (KnobUnderTheRealPointer, HoveringAVectorKnobBrightensItsAccentAndPointer)
{
    torvel::TorvelKnob vector;
    testWindow.addAndMakeVisible (vector);
    vector.setPopupStyle (torvel::TorvelKnob::noPopup, nullptr);
    vector.setupVector (processor.parameters.attack, 400, 120, 70, juce::Slider::RotaryHorizontalVerticalDrag, torvel::TorvelKnob::makeVectorStyle (juce::Colour (0xff3070a0)));
    EXPECT_EQ (vector.getDrawnVectorStyle().accentColour, juce::Colour (0xff3070a0));

    ASSERT_TRUE (xdotool ({ "mousemove", "--window", windowId(), "435", "155", "sleep", "0.1" }));
    ASSERT_TRUE (messagepump::until ([&vector] { return vector.isMouseOver(); }));
    const auto drawn = vector.getDrawnVectorStyle();
    EXPECT_EQ (drawn.accentColour, juce::Colour (0xff3070a0).brighter (0.05f));
    EXPECT_EQ (drawn.pointerColour, juce::Colour (0xff3070a0).brighter (0.05f));
    EXPECT_EQ (drawn.centreDotColour, juce::Colour (0xff3070a0));
    ASSERT_TRUE (xdotool ({ "mousemove", "--window", windowId(), "5", "5" }));
}

TEST_F (KnobUnderTheRealPointer, HoveringALabelledKnobShowsItsValueAndLeavingItItsNameAgain)
{
    torvel::TorvelKnob labelled;
    testWindow.addAndMakeVisible (labelled);
    labelled.setPopupStyle (torvel::TorvelKnob::labelPopup, nullptr);
    labelled.setImageScale (2);
    labelled.setup (processor.parameters.attack, skin->getPanelImage (SharedData::knobBig), 129, 250, 200, juce::Slider::RotaryHorizontalVerticalDrag);
    labelled.setShowNameWhenIdle (true);
    EXPECT_EQ (labelled.valueLabel.getText(), "Attack");
    const auto valueText = labelled.getTextFromValue (labelled.getValue());
    ASSERT_NE (valueText, "Attack");

    const auto centre = labelled.getBounds().getCentre();
    ASSERT_TRUE (xdotool ({ "windowraise", windowId(), "mousemove", "--window", windowId(), juce::String (centre.x), juce::String (centre.y) }));
    EXPECT_TRUE (messagepump::until ([&] { return labelled.valueLabel.getText() == valueText; }, 5000));
    ASSERT_TRUE (xdotool ({ "mousemove", "--window", windowId(), "580", "360" }));
    EXPECT_TRUE (messagepump::until ([&] { return labelled.valueLabel.getText() == "Attack"; }, 5000));
    controlstest::saveSnapshot (testWindow, "knob-window.png");
}
} // namespace
