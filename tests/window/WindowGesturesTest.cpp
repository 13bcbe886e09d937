// The gestures of a window's knob drags: a drag's start and end make one gesture however often the
// slider reports them, and a gesture still open ends when its knob goes, when the knob no longer
// shows, and when the window's record of them goes. And the window's reports of a changed state:
// the locks' commands report one when the locked list changes, the page buttons none.
#include "WindowTestSupport.h"

#include "controls/ControlCommand.h"
#include "window/WindowGestures.h"

#include <functional>
#include <memory>

namespace
{
using windowtest::GestureRecorder;
using windowtest::PluginWindowTest;

class WindowGesturesTest : public PluginWindowTest
{
protected:
    /** A knob bound to Volume, on no window: it does not show. */
    std::unique_ptr<torvel::TorvelKnob> volumeKnob()
    {
        auto knob = std::make_unique<torvel::TorvelKnob>();
        knob->bindParameter (organ.params.volume, juce::Slider::RotaryHorizontalVerticalDrag);
        return knob;
    }
};

TEST_F (WindowGesturesTest, AStartAndAnEndMakeOneGestureWhateverElseTheSliderReports)
{
    auto knob = volumeKnob();
    GestureRecorder recorder (*organ.params.volume);
    WindowGestures gestures;

    gestures.dragEnded (*knob);
    EXPECT_EQ (recorder.events, "") << "an end without a start ends nothing";
    gestures.dragStarted (*knob);
    gestures.dragStarted (*knob);
    EXPECT_EQ (recorder.events, "b");
    EXPECT_TRUE (gestures.isAnyOpen());
    gestures.dragEnded (*knob);
    gestures.dragEnded (*knob);
    EXPECT_EQ (recorder.events, "be");
    EXPECT_FALSE (gestures.isAnyOpen());
}

TEST_F (WindowGesturesTest, AnOpenGestureEndsWhenItsKnobGoesOrNoLongerShowsOrTheRecordGoes)
{
    GestureRecorder recorder (*organ.params.volume);
    {
        SCOPED_TRACE ("the knob deleted");
        auto knob = volumeKnob();
        WindowGestures gestures;
        gestures.dragStarted (*knob);
        knob.reset();
        gestures.endLostDrags();
        EXPECT_EQ (recorder.events, "be");
        EXPECT_FALSE (gestures.isAnyOpen());
    }
    recorder.events.clear();
    {
        SCOPED_TRACE ("the knob not showing");
        auto knob = volumeKnob();
        WindowGestures gestures;
        gestures.dragStarted (*knob);
        gestures.endLostDrags();
        EXPECT_EQ (recorder.events, "be");
        gestures.dragEnded (*knob);
        EXPECT_EQ (recorder.events, "be") << "the drag's own end comes too late to end anything";
    }
    recorder.events.clear();
    {
        SCOPED_TRACE ("the record gone");
        auto knob = volumeKnob();
        {
            WindowGestures gestures;
            gestures.dragStarted (*knob);
        }
        EXPECT_EQ (recorder.events, "be");
    }
}

TEST_F (WindowGesturesTest, ClosingTheEditorEndsADragOfThePanelAndOfTheTuningPage)
{
    open();
    GestureRecorder volume (*organ.params.volume);
    GestureRecorder tune (*organ.params.masterTune);
    window().sliderDragStarted (&window().volumeKnob);
    window().tuning.sliderDragStarted (&window().tuning.tuneKnob);
    EXPECT_EQ (volume.events + tune.events, "bb");
    editor.reset();
    EXPECT_EQ (volume.events, "be");
    EXPECT_EQ (tune.events, "be");
}
/** Counts the processor's reports of a changed state beyond the parameters, as a format adapter
    hears them. */
struct StateReports final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { count += details.nonParameterStateChanged ? 1 : 0; }
    int count = 0;
};

TEST_F (WindowGesturesTest, TheLockCommandsReportAChangedListOnceAndThePageButtonsNothing)
{
    open();
    StateReports reports;
    organ.addListener (&reports);
    const struct
    {
        const char* what;
        std::function<void()> act;
        int expected;
    } steps[] = {
        { "Lock All", [this] { window().actionListenerCallback (torvel::ControlMessage::lockParameterAll); }, 1 },
        { "Lock All again", [this] { window().actionListenerCallback (torvel::ControlMessage::lockParameterAll); }, 0 },
        { "Unlock All", [this] { window().actionListenerCallback (torvel::ControlMessage::unlockParameterAll); }, 1 },
        { "the FX page", [this] { window().fxButton.triggerClick(); }, 0 },
        { "the TUNE page", [this] { window().tuneButton.triggerClick(); }, 0 },
    };
    for (const auto& step : steps)
    {
        reports.count = 0;
        step.act();
        messagepump::drain();
        EXPECT_EQ (reports.count, step.expected) << step.what;
    }
    EXPECT_EQ (organ.page, 1);
    organ.removeListener (&reports);
}
} // namespace
