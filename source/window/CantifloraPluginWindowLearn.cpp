// The controls' lock and MIDI-learn commands, turned into the processor's locked list and
// MIDI-learn state, and the learned controllers shown back on the controls.
#include "CantifloraPluginWindow.h"
#include "SavedStateWatch.h"

#include "../controls/ControlCommand.h"
#include "../core/CantifloraProcessor.h"

#include <atomic>

namespace
{
/** Parameter names are compared and stored with at most this many characters. */
constexpr int nameLength = 50;
} // namespace

void CantifloraPluginWindow::actionListenerCallback (const juce::String& message)
{
    using torvel::ControlMessage;
    if (message == ControlMessage::lockParameterUpdate)
    {
        followLockedParameters();
    }
    else if (message == ControlMessage::lockParameterAll || message == ControlMessage::unlockParameterAll)
    {
        const SavedStateWatch watch (processor);
        const bool lock = message == ControlMessage::lockParameterAll;
        for (auto* knob : knobs)
            knob->setLocked (lock);
        for (auto* button : buttons)
            button->setLocked (lock);
        collectLockedParameters();
        // "Unlock All" leaves nothing locked, not even a name that no control shows.
        if (! lock && ! processor.lockedParameters.isEmpty())
        {
            processor.lockedParameters.clear();
            processor.lockedParametersText = {};
        }
        applyLockedParameters();
    }
    else if (message == ControlMessage::midiLearning)
    {
        setLearnTarget();
    }
    else if (message == ControlMessage::midiLearnCancel)
    {
        processor.midiLearn.learnTarget.store (-1);
        std::atomic_thread_fence (std::memory_order_seq_cst);
    }
    else if (message == ControlMessage::removeMidiLearned)
    {
        removeLearnedControllers();
    }
}

int CantifloraPluginWindow::indexOf (const juce::RangedAudioParameter* parameter) const
{
    if (parameter == nullptr)
        return -1;
    return processor.getParameters().indexOf (const_cast<juce::RangedAudioParameter*> (parameter));
}

void CantifloraPluginWindow::setLearnTarget()
{
    // When several controls are learning, the last one in list order wins.
    const auto target = [this] (const torvel::ControlCommandState& commands, const juce::RangedAudioParameter* parameter) {
        if (commands.learnState == torvel::LearnState::learning)
        {
            processor.midiLearn.learnTarget.store (indexOf (parameter));
            std::atomic_thread_fence (std::memory_order_seq_cst);
        }
    };
    for (auto* knob : knobs)
        target (knob->commands, knob->parameter);
    for (auto* button : buttons)
        target (button->commands, button->parameter);
}

void CantifloraPluginWindow::removeLearnedControllers()
{
    const auto remove = [this] (torvel::ControlCommandState& commands, const juce::RangedAudioParameter* parameter) {
        if (! commands.removeCCRequested.load())
            return;
        // Unbinding also rewrites the map file.
        const int index = indexOf (parameter);
        if (index >= 0)
            processor.midiLearn.unbindParameter (index);
        commands.removeCCRequested.store (false);
        commands.learnedCC = -1;
    };
    for (auto* knob : knobs)
        remove (knob->commands, knob->parameter);
    for (auto* button : buttons)
        remove (button->commands, button->parameter);
}

void CantifloraPluginWindow::pushLearnedControllers()
{
    const auto controllerOf = [this] (const juce::RangedAudioParameter* parameter) {
        const int index = indexOf (parameter);
        return index >= 0 ? processor.midiLearn.getControllerForParameter (index) : -1;
    };
    // Cleared first: a binding made while the controls are updated raises it again.
    processor.midiLearn.midiLearnChanged.store (false);
    for (auto* knob : knobs)
        if (knob->parameter != nullptr)
            knob->setLearnedCC (controllerOf (knob->parameter));
    for (auto* button : buttons)
        if (button->parameter != nullptr)
            button->setLearnedCC (controllerOf (button->parameter));
}

void CantifloraPluginWindow::collectLockedParameters()
{
    // Only the controls the user changed since they last showed the list are taken in; a list the
    // host restored meanwhile keeps every other entry, in its order.
    auto& locked = processor.lockedParameters;
    bool changed = false;
    const auto take = [&] (const torvel::ControlCommandState& commands, const juce::RangedAudioParameter* parameter) {
        // A switch held locked with its lock feature off (the bypass) is never listed.
        if (parameter == nullptr || ! commands.lockEnabled)
            return;
        const auto name = parameter->getName (nameLength);
        if (commands.locked == shownLockedParameters.contains (name))
            return;
        if (commands.locked && ! locked.contains (name))
            locked.add (name);
        else if (! commands.locked && locked.contains (name))
            locked.removeString (name);
        else
            return;
        changed = true;
    };
    for (auto* knob : knobs)
        take (knob->commands, knob->parameter);
    for (auto* button : buttons)
        take (button->commands, button->parameter);

    if (changed)
        processor.lockedParametersText = locked.joinIntoString ("|");
}

void CantifloraPluginWindow::applyLockedParameters()
{
    const auto& locked = processor.lockedParameters;
    for (auto* knob : knobs)
        if (knob->parameter != nullptr && knob->commands.lockEnabled)
            if (const bool isNamed = locked.contains (knob->parameter->getName (nameLength)); isNamed != knob->commands.locked)
                knob->setLocked (isNamed);
    for (auto* button : buttons)
        if (button->parameter != nullptr && button->commands.lockEnabled)
            if (const bool isNamed = locked.contains (button->parameter->getName (nameLength)); isNamed != button->commands.locked)
                button->setLocked (isNamed);
    shownLockedParameters = locked;
}

void CantifloraPluginWindow::followLockedParameters()
{
    // The watch sees only what the user changed: a restored list is in place before it starts.
    const SavedStateWatch watch (processor);
    collectLockedParameters();
    applyLockedParameters();
}
