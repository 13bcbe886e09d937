// What picking a lock or learn item does to a control's command state, the message it reports, and
// the window's back channel.
#include "controls/ControlCommandState.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Checks how a control's command state reacts to menu picks, lock requests and controller numbers
// pushed by the window. A helper builds a state with known values, makes one pick and copies what
// changed into a plain result that table rows can be compared with. The tables run under two sets
// of menu ids, and the texts of the messages are pinned on their own. The lock and back channel
// tests skip the menu and call the state's setters directly. Each case starts from a fresh state,
// so the order of the rows does not matter.
struct Outcome
{
    juce::String message;
    std::optional<bool> lockedBy;
    int learnState;
    bool removeRequested;
};

/** A learning control with a parameter, lock feature on and a learned controller of 74. */
Outcome pick (int itemId, const torvel::ControlCommandState::MenuIds& ids = torvel::ControlCommandState::controlIds)
{
    // The ids decide which command an item number stands for, so the same number can give a
    // different message under another set.
    torvel::ControlCommandState state (ids);
    state.learnEnabled = true;
    state.lockEnabled = true;
    state.learnState = torvel::LearnState::learned;
    state.learnedCC = 74;

    // Stays empty unless choose runs the callback, which keeps "not asked to lock or unlock" apart
    // from "asked to unlock".
    std::optional<bool> lockedBy;
    // The callback writes to a local by reference, so choose has to run it before it returns for
    // the value to be seen below.
    const auto message = state.choose (itemId, [&] (bool shouldLock) { lockedBy = shouldLock; });
    EXPECT_EQ (state.learnedCC, 74) << "only the window changes the learned controller";
    return { message, lockedBy, state.learnState, state.removeCCRequested.load() };
}
} // namespace

TEST (ControlCommandState, EachItemChangesTheStateAndNamesItsMessage)
{
    using torvel::LearnState;
    struct Case
    {
        int itemId;
        const char* message;
        // Items 3 and 4 expect no value here: the commands for all parameters are only reported by
        // message and do not go through this control's own callback.
        std::optional<bool> lockedBy;
        int learnState;
        bool removeRequested;
    } const cases[] = {
        { 1, "LockParameterUpdate", true, LearnState::learned, false },
        { 2, "LockParameterUpdate", false, LearnState::learned, false },
        { 3, "LockParameterAll", std::nullopt, LearnState::learned, false },
        { 4, "unLockParameterAll", std::nullopt, LearnState::learned, false },
        { 5, "midiLearning", std::nullopt, LearnState::learning, false },
        { 6, "midiLearnCancel", std::nullopt, LearnState::none, false },
        { 7, "removeMidiLearned", std::nullopt, LearnState::none, true },
        { 0, "", std::nullopt, LearnState::learned, false }, // dismissed
        { 8, "", std::nullopt, LearnState::learned, false }, // the knob's own "Edit Value"
        { 42, "", std::nullopt, LearnState::learned, false },
    };
    // Every row begins as learned with controller 74, so an expected state of learned means that
    // the pick left it alone. Item 7 goes to none and raises the removal request, while the helper
    // still expects 74 to be stored.
    for (const auto& c : cases)
    {
        const auto outcome = pick (c.itemId);
        EXPECT_EQ (outcome.message, c.message) << "item " << c.itemId;
        EXPECT_EQ (outcome.lockedBy, c.lockedBy) << "item " << c.itemId;
        EXPECT_EQ (outcome.learnState, c.learnState) << "item " << c.itemId;
        EXPECT_EQ (outcome.removeRequested, c.removeRequested) << "item " << c.itemId;
    }
}

TEST (ControlCommandState, BoxesNumberTheSameCommandsFromFive)
{
    // These ids are the control ids plus 4: 5 locks as 1 does, and 11 removes as 7 does. Items 1
    // and 4 lie below the range and must give an empty message, although both are commands under
    // the control ids.
    const struct
    {
        int itemId;
        const char* message;
    } cases[] = {
        { 5, "LockParameterUpdate" },
        { 6, "LockParameterUpdate" },
        { 7, "LockParameterAll" },
        { 8, "unLockParameterAll" },
        { 9, "midiLearning" },
        { 10, "midiLearnCancel" },
        { 11, "removeMidiLearned" },
        { 1, "" },
        { 4, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pick (c.itemId, torvel::ControlCommandState::boxIds).message, c.message) << "item " << c.itemId;

    // Items 5 and 6 share one message, so only the callback's argument tells locking from
    // unlocking.
    EXPECT_EQ (pick (5, torvel::ControlCommandState::boxIds).lockedBy, true);
    EXPECT_EQ (pick (6, torvel::ControlCommandState::boxIds).lockedBy, false);
}

TEST (ControlCommandState, TheMessageTextsAreExact)
{
    // The literals are written out so that changing a constant fails here. Case counts: the unlock
    // texts begin with a small "un".
    EXPECT_STREQ (torvel::ControlMessage::lockParameterUpdate, "LockParameterUpdate");
    EXPECT_STREQ (torvel::ControlMessage::lockParameterAll, "LockParameterAll");
    EXPECT_STREQ (torvel::ControlMessage::unlockParameterAll, "unLockParameterAll");
    EXPECT_STREQ (torvel::ControlMessage::midiLearning, "midiLearning");
    EXPECT_STREQ (torvel::ControlMessage::midiLearnCancel, "midiLearnCancel");
    EXPECT_STREQ (torvel::ControlMessage::removeMidiLearned, "removeMidiLearned");
    EXPECT_STREQ (torvel::ControlMessage::lockRandomUpdate, "LockRandomUpdate");
    EXPECT_STREQ (torvel::ControlMessage::lockRandomAll, "LockRandomAll");
    EXPECT_STREQ (torvel::ControlMessage::unlockRandomAll, "unLockRandomAll");
}

TEST (ControlCommandState, LockingNeedsTheLockFeature)
{
    // The lock feature is off in a new state, so the request is refused and the flag stays as it
    // was.
    torvel::ControlCommandState state;
    EXPECT_FALSE (state.setLocked (true));
    EXPECT_FALSE (state.locked);

    state.lockEnabled = true;
    EXPECT_TRUE (state.setLocked (true));
    EXPECT_TRUE (state.locked);
    // The result says whether the request was accepted, not whether the control is now locked:
    // unlocking returns true as well.
    EXPECT_TRUE (state.setLocked (false));
    EXPECT_FALSE (state.locked);
}

TEST (ControlCommandState, TheBackChannelMovesTheLearnStateOnlyOnANewController)
{
    using torvel::LearnState;
    struct Case
    {
        // A controller of -1 means none, while 0 is a real controller number, as the last row
        // shows.
        int stateBefore, ccBefore, pushed;
        int stateAfter, ccAfter;
    } const cases[] = {
        { LearnState::learning, -1, 7, LearnState::learned, 7 },
        { LearnState::learning, -1, -1, LearnState::learning, -1 }, // unchanged: still learning
        { LearnState::learned, 7, -1, LearnState::none, -1 },
        { LearnState::learned, 7, 7, LearnState::learned, 7 },
        { LearnState::none, 7, 7, LearnState::none, 7 }, // removed, not yet confirmed by the window
        { LearnState::none, 7, 0, LearnState::learned, 0 },
    };
    for (const auto& c : cases)
    {
        torvel::ControlCommandState state;
        state.learnState = c.stateBefore;
        state.learnedCC = c.ccBefore;
        // The pushed number is compared with the stored one first. From none with 7, pushing 7
        // again changes nothing, so a removal is not undone by a repeated value, but pushing 0
        // differs and gives learned.
        state.setLearnedCC (c.pushed);
        EXPECT_EQ (state.learnState, c.stateAfter) << c.stateBefore << ", " << c.ccBefore << " <- " << c.pushed;
        EXPECT_EQ (state.learnedCC, c.ccAfter) << c.stateBefore << ", " << c.ccBefore << " <- " << c.pushed;
    }
}
