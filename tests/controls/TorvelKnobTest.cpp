// The knob without a display: binding to the organ's parameters, the frame of the skin strip it
// draws for a value, the poll, the texts, and what drags, resets and the wheel write through the
// window, played with synthetic mouse events that carry their buttons and modifier keys.
#include "controls/TorvelKnob.h"

#include "KnobTestSupport.h"
#include "MessagePump.h"
#include "Snapshot.h"
#include "controls/SharedData.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Keys = juce::ModifierKeys;
using Writes = std::vector<juce::String>;

struct KnobFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::KnobProcessor processor;
    controlstest::WindowStandIn window;
    std::shared_ptr<SharedData> skin = SharedData::acquire();
    juce::Image strip = skin->getPanelImage (SharedData::knobBig);
    controlstest::SolidPanel panel { juce::Colour (0xff2a2a2a) };
    torvel::TorvelKnob knob { "Volume" };

    KnobFixture()
    {
        panel.setBounds (0, 0, 400, 300);
        panel.setVisible (true);
        panel.addAndMakeVisible (knob);
    }

    void bind (juce::RangedAudioParameter* parameter)
    {
        controlstest::setUpPanelKnob (knob, parameter, strip, panel, 100, 120);
        knob.addListeners (&window, nullptr);
        // Setting up may follow earlier changes to the parameter, so the list is emptied here and
        // a test sees its own writes alone. A parameter's starting value is therefore best set
        // before bind, which also makes the knob adopt it.
        processor.takeWrites();
    }

    juce::Point<float> centre() { return knob.getLocalBounds().getCentre().toFloat(); }

    /** A press at the centre, a drag by (dx, dy) in steps of 5 pixels, and the release. */
    void drag (float dx, float dy)
    {
        const auto start = centre();
        knob.mouseDown (controlstest::knobEvent (knob, start, start));
        // The longer axis sets the number of steps: (0, -50) gives 10. Under 5 pixels there are
        // none, and the drag is then a press and a release.
        const int steps = static_cast<int> (std::max (std::abs (dx), std::abs (dy)) / 5.0f);
        for (int i = 1; i <= steps; ++i)
        {
            // Runs up to exactly 1, so the last drag event is at the full distance. Every event
            // also carries the same starting point, from which the slider measures the movement.
            const auto t = static_cast<float> (i) / static_cast<float> (steps);
            knob.mouseDrag (controlstest::knobEvent (knob, start + juce::Point<float> (dx * t, dy * t), start));
        }
        knob.mouseUp (controlstest::knobEvent (knob, start + juce::Point<float> (dx, dy), start));
    }

    void clickWith (int held)
    {
        // Press and release carry the same buttons and keys, as with a modifier held through the
        // whole click.
        knob.mouseDown (controlstest::knobEvent (knob, centre(), centre(), held));
        knob.mouseUp (controlstest::knobEvent (knob, centre(), centre(), held));
    }

    /** Mean difference per channel between the knob as painted at scale 2 and frame of the strip. */
    double differenceToFrame (const juce::Image& painted, int frame) const
    {
        const int w = strip.getWidth();
        // The strip holds 129 frames one above the other. A knob is half a frame in size, so
        // painted at scale 2 it has the frame's own pixel size and the two can be compared pixel
        // by pixel.
        const int h = strip.getHeight() / 129;
        double sum = 0.0;
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2)
            {
                const auto a = painted.getPixelAt (x, y);
                const auto b = strip.getPixelAt (x, frame * h + y);
                sum += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) + std::abs (a.getAlpha() - b.getAlpha());
            }
        // Every second pixel was read in both directions, a quarter of the frame. The result
        // serves to rank frames against each other, so its scale does not matter.
        return sum / (w * h / 4);
    }
};

TEST_F (KnobFixture, ThePanelSetUpSizesTheKnobToHalfAFrameOfTheSkinStrip)
{
    ASSERT_TRUE (strip.isValid());
    // A remainder would mean that the frames are not cut where the strip was drawn, and each later
    // frame would be shifted further.
    ASSERT_EQ (strip.getHeight() % 129, 0);
    bind (processor.parameters.volume);

    EXPECT_EQ (knob.frameCount, 129);
    EXPECT_EQ (knob.lastFrame, 128);
    EXPECT_FALSE (knob.horizontalStrip);
    EXPECT_EQ (knob.frameWidth, strip.getWidth());
    EXPECT_EQ (knob.frameHeight, strip.getHeight() / 129);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (100, 120, juce::roundToInt (strip.getWidth() / 2.0), juce::roundToInt (strip.getHeight() / 129 / 2.0)));
    EXPECT_EQ (knob.getTitle(), "Volume");
    // The knob works in the parameter's normalised range whatever units the text shows, and an
    // interval of 0 leaves a continuous parameter unsnapped.
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 1.0);
    EXPECT_EQ (knob.getInterval(), 0.0);
    EXPECT_DOUBLE_EQ (knob.getValue(), static_cast<double> (processor.parameters.volume->getValue()));
    EXPECT_TRUE (knob.commands.lockEnabled);
    EXPECT_TRUE (knob.editValueEnabled);
    EXPECT_TRUE (knob.contextMenuEnabled);
    EXPECT_FALSE (knob.lockBadge.isVisible());
    // The badge is already on the panel while hidden, so locking later has no parent to find.
    EXPECT_EQ (knob.lockBadge.getParentComponent(), &panel);
}

TEST_F (KnobFixture, TheFrameDrawnFollowsTheValue)
{
    bind (processor.parameters.volume);
    struct Case
    {
        // The frame is the value times 128, cut down and not rounded: 63.99 gives 63. A value that
        // misses a whole number by a rounding error, such as 63.9999995, must still give 64, or
        // the knob would draw one frame too low.
        double value;
        int frame;
    } const cases[] = { { 0.0, 0 }, { 1.0, 128 }, { 0.5, 64 }, { 63.9999995 / 128.0, 64 }, { 63.99 / 128.0, 63 }, { 0.25, 32 } };
    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.getCurrentFrame(), c.frame) << c.value;

        // The painted pixels are those of that frame, closer to it than to any other.
        const auto painted = knob.createComponentSnapshot (knob.getLocalBounds(), false, 2.0f);
        // All 129 frames are compared, not just the expected one, since neighbours look much alike
        // and a small difference alone would not prove that the right one was painted.
        int nearest = -1;
        double best = 1.0e9;
        for (int frame = 0; frame < 129; ++frame)
            if (const auto d = differenceToFrame (painted, frame); d < best)
                best = d, nearest = frame;
        EXPECT_EQ (nearest, c.frame) << c.value;
    }

    // A look at a few values, at the window's scale.
    for (const auto value : { 0.0, 0.5, 1.0 })
    {
        knob.setValue (value, juce::dontSendNotification);
        controlstest::saveSnapshot (knob, "knob-big-" + juce::String (value, 1) + "-x2.png", 2.0f);
    }
}

TEST_F (KnobFixture, DiscreteParametersMakeASteppedKnobAndNoParameterABareOne)
{
    bind (processor.parameters.oversampling);
    // A step of 0.25 means five positions from 0 to 1, so 0.3 snaps back to 0.25.
    EXPECT_DOUBLE_EQ (knob.getStepSize(), 0.25);
    EXPECT_DOUBLE_EQ (knob.getInterval(), 0.25);
    knob.setValue (0.3, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.25);
    EXPECT_EQ (knob.getTextFromValue (0.25), "2X");

    // Binding again on the same knob must also clear what the first parameter left: its title, its
    // step, and the lock and edit features, which have nothing to act on without a parameter.
    bind (nullptr);
    EXPECT_EQ (knob.getTextFromValue (0.7), "na");
    knob.setNameInValueText (true);
    // The name is asked for, but with no parameter there is none to put in front.
    EXPECT_EQ (knob.getTextFromValue (0.7), "na");
    EXPECT_DOUBLE_EQ (knob.getInterval(), 0.001);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
    EXPECT_DOUBLE_EQ (knob.getDoubleClickReturnValue(), 0.5);
    EXPECT_FALSE (knob.commands.lockEnabled);
    EXPECT_FALSE (knob.editValueEnabled);
    EXPECT_TRUE (knob.getTitle().isEmpty());
    EXPECT_EQ (knob.getValueForText ("12"), 0.0);
}

TEST_F (KnobFixture, TheValueTextIsTheParametersWithItsNameOnRequest)
{
    auto* volume = processor.parameters.volume;
    bind (volume);
    EXPECT_EQ (knob.getTextFromValue (0.5), volume->getText (0.5f, 4));
    knob.setNameInValueText (true);
    EXPECT_EQ (knob.getTextFromValue (0.5), "Volume: " + volume->getText (0.5f, 4));
    // Both sides parse the same text, because the text for 0.25 may be rounded and need not give
    // 0.25 back.
    EXPECT_DOUBLE_EQ (knob.getValueForText (volume->getText (0.25f, 12)), static_cast<double> (volume->getValueForText (volume->getText (0.25f, 12))));
}

TEST_F (KnobFixture, ThePollAdoptsTheHostsValueSilentlyButNotDuringADrag)
{
    auto* volume = processor.parameters.volume;
    bind (volume);
    volume->setValueNotifyingHost (0.2f);
    processor.takeWrites();
    knob.updateFromParameter();
    EXPECT_NEAR (knob.getValue(), 0.2, 1.0e-6);
    // The poll must not notify: the window would take the host's own change for an edit by the
    // user and write it back.
    EXPECT_EQ (window.changes, 0);

    knob.mouseDown (controlstest::knobEvent (knob, centre(), centre()));
    volume->setValueNotifyingHost (0.7f);
    // While the button is down the user's hand wins, and this poll leaves the knob at 0.2.
    knob.updateFromParameter();
    EXPECT_TRUE (knob.mouseIsDown);
    EXPECT_NEAR (knob.getValue(), 0.2, 1.0e-6);

    knob.mouseUp (controlstest::knobEvent (knob, centre(), centre()));
    knob.updateFromParameter();
    // The release wrote nothing over the host's 0.7, so the next poll can still pick it up.
    EXPECT_NEAR (knob.getValue(), 0.7, 1.0e-6);
}

TEST_F (KnobFixture, ADragTurnsTheKnobAndTheWindowWritesItInOneGesture)
{
    auto* volume = processor.parameters.volume;
    // Set before bind, so the knob starts at 0.5 and the drag ends at 0.5 + 50 / 250 = 0.7.
    volume->setValueNotifyingHost (0.5f);
    bind (volume);

    drag (0.0f, -50.0f); // up: 50 of the 250 pixels of the full range
    EXPECT_NEAR (knob.getValue(), 0.7, 1.0e-6);
    EXPECT_NEAR (volume->getValue(), 0.7f, 1.0e-6f);
    const auto writes = processor.takeWrites();
    // How many values lie between the two ends depends on the drag's steps, so one is enough here;
    // what counts is a single gesture around them.
    ASSERT_GE (writes.size(), 3u);
    EXPECT_EQ (writes.front(), "begin");
    EXPECT_EQ (writes.back(), "end");
    EXPECT_EQ (std::count (writes.begin(), writes.end(), "begin"), 1);
    EXPECT_FALSE (knob.mouseIsDown);

    drag (-100.0f, 0.0f); // left
    // Moving left lowers the value at the same rate as moving down: 0.7 - 100 / 250 = 0.3.
    EXPECT_NEAR (knob.getValue(), 0.3, 1.0e-6);
}

TEST_F (KnobFixture, DoubleClickAndAltClickResetToTheDefaultInAGesture)
{
    auto* attack = processor.parameters.attack;
    bind (attack);
    const auto defaultValue = static_cast<double> (attack->getDefaultValue());
    // With a default close to 0.9 a reset that did nothing would pass unnoticed.
    ASSERT_GT (std::abs (defaultValue - 0.9), 0.01);

    // Notifies, so that the window writes 0.9 to the parameter too and the reset changes both; the
    // writes are then dropped.
    knob.setValue (0.9, juce::sendNotificationSync);
    processor.takeWrites();
    clickWith (Keys::leftButtonModifier | Keys::altModifier);
    EXPECT_NEAR (knob.getValue(), defaultValue, 1.0e-6);
    EXPECT_EQ (processor.takeWrites(), (Writes { "begin", "value " + juce::String (defaultValue, 3), "end" }));
    EXPECT_EQ (knob.valueBubble, nullptr); // Alt-click touches no popup

    knob.setValue (0.9, juce::sendNotificationSync);
    processor.takeWrites();
    // The handler is called on its own, without the presses that come with a real double click, so
    // the gesture checked below is the reset's.
    knob.mouseDoubleClick (controlstest::knobEvent (knob, centre(), centre(), Keys::leftButtonModifier, 2));
    EXPECT_NEAR (knob.getValue(), defaultValue, 1.0e-6);
    EXPECT_EQ (processor.takeWrites(), (Writes { "begin", "value " + juce::String (defaultValue, 3), "end" }));
}

TEST_F (KnobFixture, MovingTheMouseAfterAnAltClickChangesNothing)
{
    // A drag first, so that the framework slider holds an old drag's start.
    auto* volume = processor.parameters.volume;
    bind (volume);
    const auto defaultValue = static_cast<double> (volume->getDefaultValue());
    // Leaves room above the default: the drag adds 40 / 250 = 0.16, and without being stopped at
    // the top it surely moves the knob away from the value the reset must restore.
    ASSERT_LT (defaultValue, 0.6);
    drag (0.0f, -40.0f);
    processor.takeWrites();

    const int altClick = Keys::leftButtonModifier | Keys::altModifier;
    // The reset happens on the press and starts no drag. If the moves that follow reached the
    // slider, it would measure them from the earlier drag's start and the value would jump.
    knob.mouseDown (controlstest::knobEvent (knob, centre(), centre(), altClick));
    for (const auto dy : { -20.0f, -60.0f })
        knob.mouseDrag (controlstest::knobEvent (knob, centre() + juce::Point<float> (0.0f, dy), centre(), altClick));
    knob.mouseUp (controlstest::knobEvent (knob, centre(), centre(), altClick));

    EXPECT_NEAR (knob.getValue(), defaultValue, 1.0e-6);
    EXPECT_EQ (processor.takeWrites(), (Writes { "begin", "value " + juce::String (defaultValue, 3), "end" }));
}

TEST_F (KnobFixture, DoubleClickingTheValueLabelDoesNotReset)
{
    bind (processor.parameters.attack);
    knob.setPopupStyle (torvel::TorvelKnob::labelPopup, nullptr);
    knob.setValue (0.9, juce::dontSendNotification);
    // The event comes from the label, whose mouse events can reach the knob's handler too. The
    // knob has to look at the event's component, or a double click on the label would throw the
    // value away.
    knob.mouseDoubleClick (controlstest::knobEvent (knob.valueLabel, { 3.0f, 3.0f }, { 3.0f, 3.0f }, Keys::leftButtonModifier, 2));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.9);
}

TEST_F (KnobFixture, AValueTypedIntoTheLabelIsOneEditInsideAGesture)
{
    bind (processor.parameters.volume);
    knob.setPopupStyle (0, nullptr);
    knob.setValue (0.25, juce::sendNotificationSync);
    processor.takeWrites();

    knob.valueLabel.setText (processor.parameters.volume->getText (0.75f, 12), juce::dontSendNotification);
    // The text was set without a notification, so the label's callback is called by hand and runs
    // once. That makes exactly three writes the right count.
    knob.labelTextChanged (&knob.valueLabel);
    // The tolerance is wide because the value has been through its text, which may be rounded.
    EXPECT_NEAR (knob.getValue(), 0.75, 1.0e-3);
    const auto writes = processor.takeWrites();
    ASSERT_EQ (writes.size(), 3u);
    EXPECT_EQ (writes.front(), "begin");
    EXPECT_TRUE (writes[1].startsWith ("value "));
    EXPECT_EQ (writes.back(), "end");
}

TEST_F (KnobFixture, TheWheelStepsSteppedParametersAndWraps)
{
    struct Case
    {
        float from;
        // Without the smooth flag an event counts as one notch whatever its size: 0.1 up and 0.2
        // to the left both move one step of 0.25.
        juce::MouseWheelDetails wheel;
        float to;
    } const cases[] = {
        { 1.0f, controlstest::wheelOf (0.1f), 0.0f },                              // up from the top wraps to the bottom
        { 0.0f, controlstest::wheelOf (-0.1f), 1.0f },                             // down from the bottom wraps to the top
        { 0.25f, controlstest::wheelOf (0.1f), 0.5f },                             // one notch, one step
        { 0.25f, controlstest::wheelOf (0.1f, false, true), 0.0f },                // reversed
        { 0.25f, controlstest::wheelOf (0.0f, false, false, false, -0.2f), 0.5f }, // sideways, left is up
        { 0.25f, controlstest::wheelOf (0.5f, false, false, true), 0.25f },        // inertial: ignored
        { 0.25f, controlstest::wheelOf (0.0f), 0.25f },                            // no direction: nothing
    };
    bind (processor.parameters.oversampling);
    for (const auto& c : cases)
    {
        // Notifies so that the parameter starts at the same value as the knob; the write this
        // causes is dropped on the next line.
        knob.setValue (c.from, juce::sendNotificationSync);
        processor.takeWrites();
        knob.mouseWheelMove (controlstest::knobEvent (knob, centre(), centre(), 0), c.wheel);
        EXPECT_DOUBLE_EQ (knob.getValue(), c.to) << c.from << " by " << c.wheel.deltaY << "/" << c.wheel.deltaX;
        // A stepped wheel move is one write inside its own gesture.
        const Writes oneEdit { "begin", "value " + juce::String (c.to, 3), "end" };
        // An event that changes nothing must not open a gesture either, so the list is empty and
        // not a bare begin and end.
        EXPECT_EQ (processor.takeWrites(), c.to == c.from ? Writes {} : oneEdit);
    }
}

TEST_F (KnobFixture, SmoothWheelInputIsCarriedOverUntilItMakesAStep)
{
    auto* division = processor.division;
    bind (division);
    // The numbers below rest on this step: 0.05 makes 21 positions, counted from 0 to 20.
    ASSERT_DOUBLE_EQ (knob.getStepSize(), 0.05);
    knob.setValue (0.5, juce::sendNotificationSync);

    // Each smooth event of 0.05 is worth 0.6 of a step. The second brings the sum to 1.2, so the
    // knob moves one step and keeps 0.2. Five events make 3 whole steps, from 0.5 to 0.65.
    const double expected[] = { 0.5, 0.55, 0.55, 0.6, 0.65 }; // remainders 0.6, 0.2, 0.8, 0.4, 0
    for (const auto value : expected)
    {
        knob.mouseWheelMove (controlstest::knobEvent (knob, centre(), centre(), 0), controlstest::wheelOf (0.05f, true));
        EXPECT_NEAR (knob.getValue(), value, 1.0e-9);
    }
    // Nothing may be left over here, or the move below would not be exactly three steps.
    EXPECT_NEAR (knob.wheelRemainder, 0.0, 1.0e-6);
    EXPECT_NEAR (division->getValue(), 0.65f, 1.0e-6f);

    // A big smooth move past the top wraps round the 21 steps.
    knob.setValue (0.95, juce::sendNotificationSync);
    // 0.95 is position 19. Three steps on is 22, which wraps round the 21 positions to 1, or 0.05.
    knob.mouseWheelMove (controlstest::knobEvent (knob, centre(), centre(), 0), controlstest::wheelOf (0.25f, true)); // 3 steps
    EXPECT_NEAR (knob.getValue(), 0.05, 1.0e-9);
}

TEST_F (KnobFixture, TheWheelMovesAContinuousKnobInAGesture)
{
    auto* volume = processor.parameters.volume;
    volume->setValueNotifyingHost (0.5f);
    bind (volume);
    knob.mouseWheelMove (controlstest::knobEvent (knob, centre(), centre(), 0), controlstest::wheelOf (0.2f));
    // How far one notch turns a continuous knob is left open; the direction and the single write
    // in its gesture are fixed.
    EXPECT_GT (knob.getValue(), 0.5);
    const auto writes = processor.takeWrites();
    ASSERT_EQ (writes.size(), 3u);
    EXPECT_EQ (writes.front(), "begin");
    EXPECT_EQ (writes.back(), "end");
}

TEST_F (KnobFixture, TheFramesStepAndWrap)
{
    bind (processor.parameters.volume);
    knob.setValue (1.0, juce::dontSendNotification);
    // From the last frame, 128, one step on wraps to 0, and one step back from there wraps to 128
    // again.
    knob.nextFrame();
    EXPECT_EQ (knob.getCurrentFrame(), 0);
    knob.previousFrame();
    EXPECT_EQ (knob.getCurrentFrame(), 128);
    knob.previousFrame();
    EXPECT_EQ (knob.getCurrentFrame(), 127);

    std::atomic<float> source { 5.4f };
    // The knob keeps the address and reads the number afresh at each call, so the change below
    // needs no further set-up. A source below the first frame is held at 0.
    knob.setFrameSource (true, &source);
    EXPECT_EQ (knob.getCurrentFrame(), 5);
    source = -3.0f;
    EXPECT_EQ (knob.getCurrentFrame(), 0);
}

TEST_F (KnobFixture, LabelStyleSizesTheKnobForTheLabelAndTakesTypedValues)
{
    auto* volume = processor.parameters.volume;
    // Style and scale come before the set-up, which works out the bounds from both.
    knob.setPopupStyle (torvel::TorvelKnob::labelPopup, nullptr);
    knob.setImageScale (2);
    knob.setup (volume, strip, 129, 10, 20, juce::Slider::RotaryHorizontalVerticalDrag);
    knob.addListeners (&window, nullptr);
    const int frameHeight = strip.getHeight() / 129;

    // With a frame 100 pixels high the knob is (10 + 100) / 2 + 16 = 71 high and the label starts
    // at (100 + 6) / 2 = 53. The label's 16 pixels end at 69, inside the knob.
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (10, 20, strip.getWidth() / 2, (10 + frameHeight) / 2 + 16));
    EXPECT_EQ (knob.valueLabel.getBounds(), juce::Rectangle<int> (0, (frameHeight + 6) / 2, knob.getWidth(), 16));
    EXPECT_TRUE (knob.valueLabel.isVisible());
    EXPECT_EQ (knob.valueLabel.getText(), "Volume"); // the name until the first refresh

    knob.valueLabel.setText ("0", juce::sendNotificationSync);
    messagepump::drain();
    EXPECT_NEAR (knob.getValue(), static_cast<double> (volume->getValueForText ("0")), 1.0e-6);
    // The label does not keep the typed "0" but shows the value in the parameter's own format.
    EXPECT_EQ (knob.valueLabel.getText(), volume->getText (static_cast<float> (knob.getValue()), 4));
    EXPECT_NEAR (volume->getValue(), static_cast<float> (knob.getValue()), 1.0e-6f);
}
} // namespace
