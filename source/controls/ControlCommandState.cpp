/*
 * Turns a menu pick, or a controller number handed back, into changes of one control's lock and
 * learn state. A pick that changes state does so before its message is returned, so a receiver
 * finds the new state in place.
 */
#include "ControlCommandState.h"

namespace torvel
{
// The entries are matched by position and must keep the field order of MenuIds.
const ControlCommandState::MenuIds ControlCommandState::controlIds {
    ControlMenuId::lock,
    ControlMenuId::unlock,
    ControlMenuId::lockAll,
    ControlMenuId::unlockAll,
    ControlMenuId::learn,
    ControlMenuId::stopLearning,
    ControlMenuId::removeCC,
};

// Here lock is 5, so the random-lock ids 1 to 4 match nothing in choose and give an empty string.
const ControlCommandState::MenuIds ControlCommandState::boxIds {
    BoxMenuId::lock,
    BoxMenuId::unlock,
    BoxMenuId::lockAll,
    BoxMenuId::unlockAll,
    BoxMenuId::learn,
    BoxMenuId::stopLearning,
    BoxMenuId::removeCC,
};

bool ControlCommandState::setLocked (bool shouldBeLocked) noexcept
{
    if (! lockEnabled)
        return false;

    locked = shouldBeLocked;
    return true;
}

void ControlCommandState::setLearnedCC (int controller) noexcept
{
    // Handing back -1 while still waiting must not end learning: -1 equals the stored -1 and
    // returns here, whereas 74 moves on to learned.
    if (controller == learnedCC)
        return;

    learnedCC = controller;
    learnState = controller == -1 ? LearnState::none : LearnState::learned;
}

juce::String ControlCommandState::choose (int itemId, const std::function<void (bool)>& lockControl)
{
    if (itemId == 0)
        return {};

    if (itemId == ids.lock || itemId == ids.unlock)
    {
        // The flag is not written here, so without a callback the message still goes out but
        // locked stays as it was.
        if (lockControl)
            lockControl (itemId == ids.lock);
        return ControlMessage::lockParameterUpdate;
    }
    if (itemId == ids.lockAll)
        return ControlMessage::lockParameterAll;
    if (itemId == ids.unlockAll)
        return ControlMessage::unlockParameterAll;
    if (itemId == ids.learn)
    {
        learnState = LearnState::learning;
        return ControlMessage::midiLearning;
    }
    if (itemId == ids.stopLearning)
    {
        learnState = LearnState::none;
        return ControlMessage::midiLearnCancel;
    }
    if (itemId == ids.removeCC)
    {
        // learnedCC keeps its number here; a later setLearnedCC (-1) clears it.
        learnState = LearnState::none;
        removeCCRequested.store (true);
        return ControlMessage::removeMidiLearned;
    }
    return {};
}
} // namespace torvel
