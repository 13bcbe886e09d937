// The randomizer behind the top bar's dice: every panel knob and switch that is not locked takes a
// random value through its listener (so the host hears each change), and the pedal order is
// shuffled.
#include "CantifloraPluginWindow.h"
#include "SavedStateWatch.h"

#include "../core/CantifloraProcessor.h"

#include <utility>

namespace
{
/** Parameter names are compared with at most this many characters. */
constexpr int nameLength = 50;
/** Echo feedback and mix stay below this, clear of runaway repeats. */
constexpr float echoCeiling = 0.5f;

/** Sets a knob with notification inside a change gesture, as one edit for the host. */
void setKnob (torvel::TorvelKnob& knob, double value)
{
    if (knob.parameter != nullptr)
        knob.parameter->beginChangeGesture();
    knob.setValueAndUpdateText (juce::sendNotificationSync, value);
    if (knob.parameter != nullptr)
        knob.parameter->endChangeGesture();
}
} // namespace

bool CantifloraPluginWindow::isLocked (const torvel::ControlCommandState& commands, const juce::RangedAudioParameter* parameter) const
{
    // The processor's list counts too: a state restored by the host names its locked parameters
    // there before the controls show their badges.
    // The bypass is held locked with its lock feature off, and so is passed by as well.
    if (commands.locked)
        return true;
    return parameter != nullptr && processor.lockedParameters.contains (parameter->getName (nameLength));
}

void CantifloraPluginWindow::randomize()
{
    const SavedStateWatch watch (processor);
    for (auto* knob : knobs)
        if (! isLocked (knob->commands, knob->parameter))
            setKnob (*knob, std::floor (random.nextFloat() * 100.0f) / 100.0);

    if (! isLocked (volumeKnob.commands, volumeKnob.parameter))
        setKnob (volumeKnob, randomizedVolume);

    for (auto* knob : { &echoMixKnob, &echoFeedbackKnob })
        if (! isLocked (knob->commands, knob->parameter))
            setKnob (*knob, static_cast<double> (random.nextFloat() * echoCeiling));

    // The pedals are switched on and off more rarely than the other switches: a quarter of the
    // time they are drawn again.
    for (auto* pedal : { &echoEnableSwitch, &flangerEnableSwitch })
        if (! isLocked (pedal->commands, pedal->parameter) && random.nextBool() && random.nextBool())
            pedal->setToggleState (random.nextBool(), juce::sendNotificationSync);

    for (auto* button : buttons)
        if (! isLocked (button->commands, button->parameter))
            button->setToggleState (random.nextBool(), juce::sendNotificationSync);

    // Shuffled in a copy and published whole, so that no block sees a pedal twice.
    auto order = processor.effectOrder.load();
    std::swap (order[2], order[static_cast<size_t> (random.nextInt (3))]);
    std::swap (order[1], order[static_cast<size_t> (random.nextInt (2))]);
    processor.effectOrder.store (order);
    routingWindow.syncFromProcessor (100);
}
