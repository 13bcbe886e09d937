// The plug-in window's controls and the processor's parameters: a switch writes its parameter
// inside one gesture, values changed from outside (automation from another thread, a preset)
// reach the controls through the refresh, the labels follow the switches, and the FX lamp is the
// pedals' master switch.
#include "WindowTestSupport.h"

#include <thread>

namespace
{
using windowtest::GestureRecorder;
using windowtest::PluginWindowTest;

/** Long enough for a few refresh ticks. */
constexpr int refreshWaitMs = 200;

TEST_F (PluginWindowTest, AClickedSwitchWritesItsParameterInsideOneGesture)
{
    open();
    auto& w = window();
    // One switch from each part of the window: a rocker (index 1 is Octave 4), the speakers, the
    // small sync switch and a pedal's enable switch.
    torvel::TorvelButton* const switches[] = { &w.rockerSwitches[1], &w.speakersSwitch, &w.echoSyncSwitch, &w.flangerEnableSwitch };
    for (auto* control : switches)
    {
        auto& parameter = *control->parameter;
        // Read before the click, so the test holds whether the parameter starts on or off.
        const bool wasOn = parameter.getValue() >= 0.5f;
        GestureRecorder recorder (parameter);
        control->triggerClick();
        // triggerClick() only posts the click as a message; nothing has changed until the messages
        // are drained.
        messagepump::drain();
        // One letter for each event in order: gesture begin, value, gesture end. A value written
        // outside the gesture or a second gesture would change the string.
        EXPECT_EQ (recorder.events, "bve") << parameter.getName (50);
        EXPECT_EQ (parameter.getValue(), wasOn ? 0.0f : 1.0f) << parameter.getName (50);
        EXPECT_EQ (control->getToggleState(), ! wasOn);
    }
}

TEST_F (PluginWindowTest, KnobListenerCallbacksWriteTheParameterBetweenBeginAndEnd)
{
    open();
    auto& knob = window().reverbAmountKnob;
    GestureRecorder recorder (*knob.parameter);
    // The listener callbacks are called directly, in the order a mouse drag would cause. The
    // synchronous notification makes each setValue() reach the window before it returns, so no
    // messages need pumping.
    window().sliderDragStarted (&knob);
    knob.setValue (0.3, juce::sendNotificationSync);
    knob.setValue (0.35, juce::sendNotificationSync);
    window().sliderDragEnded (&knob);
    // Two value changes within one drag are still expected as a single v between begin and end.
    EXPECT_EQ (recorder.events, "bve");
    EXPECT_FLOAT_EQ (knob.parameter->getValue(), 0.35f);
}

TEST_F (PluginWindowTest, AutomationFromAnotherThreadShowsWithinTheRefresh)
{
    open();
    auto& w = window();
    auto& p = organ.params;
    // Taken before the thread starts, so the thread can flip the switch whatever its default is.
    const bool octave4WasOn = p.octave4->getValue() >= 0.5f;
    std::thread host ([&] {
        // 0.125 and 0.875 have exact binary forms, so they pass from float parameter to double
        // knob value unchanged and can be compared closely below.
        p.volume->setValueNotifyingHost (0.125f);
        p.echoMix->setValueNotifyingHost (0.875f);
        p.octave4->setValueNotifyingHost (octave4WasOn ? 0.0f : 1.0f);
    });
    // Joined before any messages are pumped: all three values are in place, and what the controls
    // show comes from the refresh on this thread.
    host.join();
    pumpFor (refreshWaitMs);

    EXPECT_DOUBLE_EQ (w.volumeKnob.getValue(), 0.125);
    EXPECT_DOUBLE_EQ (w.echoMixKnob.getValue(), 0.875);
    EXPECT_EQ (w.rockerSwitches[1].getToggleState(), ! octave4WasOn);
    // The label's colour follows the new state, the opposite of octave4WasOn: if the switch was on
    // before, the colour for off is expected now.
    EXPECT_EQ (w.switchLabels[1]->findColour (juce::Label::textColourId), juce::Colour (octave4WasOn ? 0xff262526 : 0xffbd7000));
}

TEST_F (PluginWindowTest, APresetLoadShowsOnEveryControlWithinTheRefresh)
{
    open();
    auto& w = window();
    auto& p = organ.params;
    // These three values go into the preset file. They are overwritten with different ones after
    // saving, so that loading has something to change.
    p.volume->setValueNotifyingHost (0.2f);
    p.flangerRegen->setValueNotifyingHost (0.7f);
    p.voxII->setValueNotifyingHost (1.0f);
    const auto preset = data.root().getChildFile ("Bright.qmp");
    ASSERT_TRUE (organ.savePresetFile (preset.getFullPathName()).wasOk());

    p.volume->setValueNotifyingHost (0.9f);
    p.flangerRegen->setValueNotifyingHost (0.1f);
    p.voxII->setValueNotifyingHost (0.0f);
    pumpFor (refreshWaitMs);
    // Shows that the controls had followed the overwritten values. Without this, controls that
    // never moved from the saved values would pass the checks after the load.
    ASSERT_DOUBLE_EQ (w.volumeKnob.getValue(), static_cast<double> (0.9f));

    ASSERT_TRUE (organ.loadPresetFile (preset.getFullPathName()));
    pumpFor (refreshWaitMs);
    // The knob must match its parameter exactly, while the comparisons with the saved numbers
    // leave 0.01 for what writing and reading the file may round.
    EXPECT_DOUBLE_EQ (w.volumeKnob.getValue(), static_cast<double> (p.volume->getValue()));
    EXPECT_NEAR (w.volumeKnob.getValue(), 0.2, 0.01);
    EXPECT_NEAR (w.flangerRegenKnob.getValue(), 0.7, 0.01);
    // The rockers are indexed in panel order, three octaves and then the voices, so VOX II is
    // index 4.
    EXPECT_TRUE (w.rockerSwitches[4].getToggleState());
}

TEST_F (PluginWindowTest, ThePageButtonsSelectThePageAndKeepTheirButtonOn)
{
    open();
    auto& w = window();
    w.tuneButton.triggerClick();
    messagepump::drain();
    pumpFor (refreshWaitMs);
    EXPECT_EQ (organ.page, 1);
    EXPECT_TRUE (w.tuning.isVisible());
    EXPECT_FALSE (w.keyboard.isVisible() || w.routingWindow.isVisible() || w.fxLamp.isVisible());
    EXPECT_EQ (w.tuneLabel->findColour (juce::Label::textColourId), juce::Colour (0xffffac5c));
    EXPECT_EQ (w.keysLabel->findColour (juce::Label::textColourId), juce::Colour (0xffc1c1c1));
    EXPECT_EQ (w.fxLabel->findColour (juce::Label::textColourId), juce::Colour (0xffc1c1c1));

    // A second click on the button of the page already shown must not switch it off, as it would
    // with an ordinary toggle.
    w.tuneButton.triggerClick();
    messagepump::drain();
    EXPECT_EQ (organ.page, 1);
    EXPECT_TRUE (w.tuneButton.getToggleState());
}

TEST_F (PluginWindowTest, TheFxLampSwitchesThePedalsOffAndBackAsTheyWere)
{
    auto& p = organ.params;
    p.echoEnable->setValueNotifyingHost (1.0f);
    p.phaserEnable->setValueNotifyingHost (1.0f);
    p.flangerEnable->setValueNotifyingHost (0.0f);
    // Set before opening, so the window is built with the FX page and its lamp showing.
    organ.page = 2;
    open();
    auto& lamp = window().fxLamp;
    // The lamp is lit although the flanger is off, so it does not need all three pedals on.
    ASSERT_TRUE (lamp.getToggleState());
    // One digit for each pedal in the order echo, phaser, flanger: "110" is echo and phaser on,
    // flanger off.
    const auto states = [&p] {
        return juce::String (p.echoEnable->getValue()) + juce::String (p.phaserEnable->getValue()) + juce::String (p.flangerEnable->getValue());
    };

    lamp.triggerClick();
    messagepump::drain();
    // The parameters are written by the click itself. The tiles' disabled layers follow only at
    // the next refresh, hence the pumping before they are checked.
    EXPECT_EQ (states(), "000");
    pumpFor (refreshWaitMs);
    EXPECT_TRUE (window().routingWindow.tile (0).disabledLayer.isVisible());

    lamp.triggerClick();
    messagepump::drain();
    EXPECT_EQ (states(), "110");
    pumpFor (refreshWaitMs);
    EXPECT_FALSE (window().routingWindow.tile (0).disabledLayer.isVisible());
    // Tile 2 is the flanger, which was off before the lamp was used and must stay off when the
    // others return.
    EXPECT_TRUE (window().routingWindow.tile (2).disabledLayer.isVisible());

    // With nothing remembered and all off, the lamp turns all three on.
    editor.reset();
    // The remembered pedal states live in the processor and outlast the editor, so they are
    // cleared here. Restoring three remembered offs would leave "000", and the lamp would seem
    // dead.
    organ.pedalShownEnabled = { false, false, false };
    for (auto* enable : { p.echoEnable, p.phaserEnable, p.flangerEnable })
        enable->setValueNotifyingHost (0.0f);
    open();
    ASSERT_FALSE (window().fxLamp.getToggleState());
    window().fxLamp.triggerClick();
    messagepump::drain();
    EXPECT_EQ (states(), "111");
}

TEST_F (PluginWindowTest, EchoSyncStepsTheEchoRateKnobFromWhenThePanelIsBuilt)
{
    struct Case
    {
        // With sync on the knob moves in steps of 1/21. An interval of 0.0 is a JUCE slider
        // without steps.
        float sync;
        double interval;
    } const cases[] = { { 1.0f, 1.0 / 21.0 }, { 0.0f, 0.0 } };
    for (const auto& c : cases)
    {
        organ.params.echoSync->setValueNotifyingHost (c.sync);
        open();
        EXPECT_DOUBLE_EQ (window().echoRateKnob.getInterval(), c.interval) << c.sync;
        // Changing sync while the panel is open leaves the knob's interval as it was built; only
        // the next editor, opened on the next turn of the loop, takes the new one.
        organ.params.echoSync->setValueNotifyingHost (1.0f - c.sync);
        pumpFor (refreshWaitMs);
        EXPECT_DOUBLE_EQ (window().echoRateKnob.getInterval(), c.interval) << c.sync;
        editor.reset();
    }
}
} // namespace
