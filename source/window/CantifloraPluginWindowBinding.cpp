// The plug-in window's controls and the parameters: the listener callbacks write a parameter
// inside a change gesture, and the refresh timer reads the parameters back into the controls.
#include "CantifloraPluginWindow.h"

#include "../core/CantifloraProcessor.h"

namespace
{
/** The tiles follow an order changed elsewhere (a preset, a restored state) with this slide. */
constexpr int orderFollowMs = 100;

juce::RangedAudioParameter* parameterOf (juce::Slider* slider)
{
    auto* knob = dynamic_cast<torvel::TorvelKnob*> (slider);
    return knob != nullptr ? knob->parameter : nullptr;
}
} // namespace

void CantifloraPluginWindow::sliderDragStarted (juce::Slider* slider)
{
    if (auto* knob = dynamic_cast<torvel::TorvelKnob*> (slider))
        gestures.dragStarted (*knob);
}

void CantifloraPluginWindow::sliderDragEnded (juce::Slider* slider)
{
    // A knob being destroyed is no TorvelKnob any more when the framework slider ends its drag:
    // the window ended that gesture before its knobs went.
    if (auto* knob = dynamic_cast<torvel::TorvelKnob*> (slider))
        gestures.dragEnded (*knob);
}

void CantifloraPluginWindow::sliderValueChanged (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
        parameter->setValueNotifyingHost (static_cast<float> (slider->getValue()));
}

void CantifloraPluginWindow::buttonClicked (juce::Button* button)
{
    auto* control = dynamic_cast<torvel::TorvelButton*> (button);
    if (control == nullptr || control->parameter == nullptr)
        return;
    control->parameter->beginChangeGesture();
    control->parameter->setValueNotifyingHost (control->getToggleState() ? 1.0f : 0.0f);
    control->parameter->endChangeGesture();
}

void CantifloraPluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the top bar's preset box is acted on; the routing window's messages are not. Bound to
    // the preset browser, the box loads through the browser (loadPresetFromBrowser) and sends no
    // change message itself; one that reaches the window all the same loads the preset the box
    // names, and the controls show it before the next refresh. A preset that is not loaded leaves
    // the box naming the processor's preset, the one that sounds.
    if (source != &presetBox)
        return;

    if (! loadPresetFile (presetBox.getText()))
        presetBox.setText (processor.currentPreset, false, false);
}

void CantifloraPluginWindow::timerCallback (int timerId)
{
    if (timerId == refreshTimerId)
    {
        refresh();
    }
    else if (timerId == lockTimerId)
    {
        followLockedParameters();
        updatePageVisibility();
        stopTimer (lockTimerId);
    }
}

void CantifloraPluginWindow::refresh()
{
    gestures.endLostDrags();
    tuning.gestures.endLostDrags();

    for (auto* knob : knobs)
        knob->updateFromParameter();
    for (auto* button : buttons)
        button->updateFromParameter();

    auto& p = processor.params;
    const auto isOn = [] (const juce::RangedAudioParameter* parameter) { return parameter->getValue() >= 0.5f; };
    if (processor.page == 1)
        for (auto* knob : tuning.knobs)
            knob->updateFromParameter();
    if (processor.page == 2)
        fxLamp.setToggleState (isOn (p.echoEnable) || isOn (p.flangerEnable) || isOn (p.phaserEnable), juce::dontSendNotification);

    routingWindow.syncFromProcessor (orderFollowMs);
    routingWindow.updateEnabledStates();

    routingWindow.tile (0).disabledLayer.setVisible (! isOn (p.echoEnable));
    routingWindow.tile (1).disabledLayer.setVisible (! isOn (p.phaserEnable));
    routingWindow.tile (2).disabledLayer.setVisible (! isOn (p.flangerEnable));

    updateLabelColours (false);
    refreshNotificationBell();

    if (processor.midiLearn.midiLearnChanged.load (std::memory_order_acquire))
        pushLearnedControllers();

    // A state the host restored (a host preset, an A/B compare, a project reopened) brings its own
    // locks: the controls show them, set and cleared.
    if (processor.lockedParameters != shownLockedParameters)
        followLockedParameters();
}
