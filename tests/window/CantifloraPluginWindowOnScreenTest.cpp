// The plug-in window on the display, driven by its real pointer (xdotool): a drag on a pedal knob
// of the FX page or a note knob of the TUNE page writes the knob's parameter inside one change
// gesture, a pedal tile dragged across the FX page changes the pedals' order, and a click on the
// Options button opens the options menu, whose picks act. ctest runs these alone.
#include "WindowTestSupport.h"

#include "controls/OnScreenMenu.h"
#include "controls/RealPointer.h"
#include "controls/Snapshot.h"

namespace
{
using windowtest::GestureRecorder;

class PluginWindowUnderTheRealPointer : public windowtest::PluginWindowTest
{
protected:
    void show() { showOnDisplay ({ 900, 300 }); }

    /** Drags knob upward from its middle in steps, as a hand does, and checks the one gesture. */
    void dragUpward (torvel::TorvelKnob& knob)
    {
        GestureRecorder recorder (*knob.parameter);
        const auto before = knob.parameter->getValue();
        const auto centre = knob.getScreenBounds().getCentre();
        juce::StringArray args { "mousemove", juce::String (centre.x), juce::String (centre.y), "sleep", "0.1", "mousedown", "1", "sleep", "0.1" };
        for (int i = 0; i < 6; ++i)
            args.addArray (juce::StringArray { "mousemove_relative", "--", "0", "-8", "sleep", "0.05" });
        args.addArray (juce::StringArray { "sleep", "0.1", "mouseup", "1", "sleep", "0.1" });
        ASSERT_TRUE (realpointer::xdotool (args));
        ASSERT_TRUE (messagepump::until ([&knob] { return ! knob.mouseIsDown; }, 5000));
        messagepump::drain();

        EXPECT_EQ (recorder.events, "bve");
        EXPECT_GT (knob.parameter->getValue(), before + 0.05f);
        EXPECT_DOUBLE_EQ (knob.getValue(), static_cast<double> (knob.parameter->getValue()));
    }

    ~PluginWindowUnderTheRealPointer() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        messagepump::drain();
    }
};

TEST_F (PluginWindowUnderTheRealPointer, ADragOnAPedalKnobWritesItsParameterInOneGesture)
{
    organ.page = 2;
    organ.params.echoMix->setValueNotifyingHost (0.2f);
    show();
    dragUpward (window().echoMixKnob);
}

TEST_F (PluginWindowUnderTheRealPointer, ADragOnANoteKnobWritesItsParameterInOneGesture)
{
    organ.page = 1;
    organ.params.keyTuning[4]->setValueNotifyingHost (0.2f);
    show();
    dragUpward (window().tuning.noteKnobs[4]);
}

TEST_F (PluginWindowUnderTheRealPointer, APedalTileDraggedToTheFrontPutsItsPedalFirst)
{
    organ.page = 2;
    show();
    auto& flanger = window().routingWindow.tile (2);
    // Taken by the picture below its knobs, and moved left by its own left edge and a bit more.
    const auto start = flanger.getScreenPosition() + juce::Point<int> (115, 135);
    juce::StringArray args { "mousemove", juce::String (start.x), juce::String (start.y), "sleep", "0.1", "mousedown", "1", "sleep", "0.1" };
    for (int i = 0; i < 12; ++i)
        args.addArray (juce::StringArray { "mousemove_relative", "--", "-40", "0", "sleep", "0.05" });
    args.addArray (juce::StringArray { "sleep", "0.1", "mouseup", "1", "sleep", "0.1" });
    ASSERT_TRUE (realpointer::xdotool (args));
    ASSERT_TRUE (messagepump::until ([&flanger] { return ! flanger.isDragging; }, 5000));
    ASSERT_TRUE (messagepump::until ([&flanger] { return ! flanger.animator.isAnimating(); }, 5000));
    messagepump::drain();

    EXPECT_EQ (organ.effectOrder.load(), (RoutingWindow::Order { { 2, 0, 1 } }));
    EXPECT_EQ (flanger.getBounds(), RoutingWindow::slotBounds (0));
    EXPECT_EQ (window().routingWindow.tile (0).getBounds(), RoutingWindow::slotBounds (1));
    EXPECT_EQ (window().routingWindow.tile (1).getBounds(), RoutingWindow::slotBounds (2));
}

TEST_F (PluginWindowUnderTheRealPointer, TheOptionsButtonOpensTheMenuAndAPickActsOnTheWindow)
{
    show();
    auto& button = window().optionsButton;
    ASSERT_TRUE (realpointer::moveTo (button.getScreenBounds().getCentre()));
    ASSERT_TRUE (realpointer::click (1));
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());
    realpointer::pause (300);
    controlstest::saveSnapshot (*onscreenmenu::open(), "window-options-menu.png");

    // Below the button, and its fifth item is "Case Sound".
    EXPECT_GE (onscreenmenu::open()->getScreenY(), button.getScreenBounds().getBottom() - 1);
    ASSERT_TRUE (organ.caseSound);
    ASSERT_TRUE (onscreenmenu::pickWithKeys (5));
    EXPECT_FALSE (organ.caseSound);

    // Opened again, the menu shows the new tick; the pick of "Case Sound" turns it back.
    ASSERT_TRUE (realpointer::click (1));
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());
    realpointer::pause (300);
    ASSERT_TRUE (onscreenmenu::pickWithKeys (5));
    EXPECT_TRUE (organ.caseSound);
}
} // namespace
