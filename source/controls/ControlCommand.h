#pragma once

namespace torvel
{
/** The vocabulary of the parameter-lock and MIDI-learn commands that every control bound to a
    parameter offers in its context menu and reports to the plug-in window. */

/** A control's MIDI-learn state, stored in a 32-bit int. */
struct LearnState
{
    enum : int
    {
        /** No controller bound, not learning. */
        none = 0,
        /** Waiting for the processor to bind the next controller. */
        learning = 1,
        /** A controller is bound; its number is the control's learned controller. */
        learned = 2
    };
};

/** Item ids of the knob's and the button's context menu. */
struct ControlMenuId
{
    enum : int
    {
        lock = 1,
        unlock,
        lockAll,
        unlockAll,
        learn,
        stopLearning,
        removeCC,
        /** The knob's own item. */
        editValue
    };
};

/** Item ids of the combo-box controls' context menu: the same items from 5 on, after the four of
    the boxes' own random lock. */
struct BoxMenuId
{
    enum : int
    {
        randomLock = 1,
        randomUnlock,
        randomLockAll,
        randomUnlockAll,
        lock,
        unlock,
        lockAll,
        unlockAll,
        learn,
        stopLearning,
        removeCC
    };
};

/** The action messages, compared exactly (case included) by the window. */
struct ControlMessage
{
    /** The sender locked or unlocked itself: the window collects the locked list. */
    static constexpr const char* lockParameterUpdate = "LockParameterUpdate";
    /** The window locks every control, then collects the locked list. */
    static constexpr const char* lockParameterAll = "LockParameterAll";
    /** The window unlocks every control, then collects the locked list. */
    static constexpr const char* unlockParameterAll = "unLockParameterAll";
    /** The sender is learning: the window makes its parameter the learn target. */
    static constexpr const char* midiLearning = "midiLearning";
    /** The sender stopped learning: the window clears the learn target. */
    static constexpr const char* midiLearnCancel = "midiLearnCancel";
    /** The sender asks to remove its binding: the window unlinks and rewrites the map file. */
    static constexpr const char* removeMidiLearned = "removeMidiLearned";
    /** The boxes' random lock; the window does not act on these. */
    static constexpr const char* lockRandomUpdate = "LockRandomUpdate";
    static constexpr const char* lockRandomAll = "LockRandomAll";
    static constexpr const char* unlockRandomAll = "unLockRandomAll";
};
} // namespace torvel
