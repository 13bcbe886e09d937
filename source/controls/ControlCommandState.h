#pragma once

#include "ControlCommand.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace torvel
{
/** The parameter-lock and MIDI-learn state of one control, and what picking a menu item does to
    it. The control owns one, keeps its lock badge in step with locked, and sends the message that
    choose returns; the plug-in window reads and writes the fields directly. Message thread, apart
    from removeCCRequested, which is atomic. */
class ControlCommandState
{
public:
    /** The ids under which a control's menu offers the commands. */
    struct MenuIds
    {
        int lock;
        int unlock;
        int lockAll;
        int unlockAll;
        int learn;
        int stopLearning;
        int removeCC;
    };

    /** The knob's and the button's ids, and the boxes'. */
    static const MenuIds controlIds;
    static const MenuIds boxIds;

    explicit ControlCommandState (const MenuIds& menuIds = controlIds) noexcept
        : ids (menuIds)
    {
    }

    /** With the lock feature on, stores the flag and returns true; otherwise changes nothing and
        returns false. */
    bool setLocked (bool shouldBeLocked) noexcept;

    /** The window's back channel: a controller number other than learnedCC is stored and moves the
        learn state to learned (0 .. 127) or none (-1); an unchanged number leaves the state. */
    void setLearnedCC (int controller) noexcept;

    /** Acts on the menu item itemId: for lock and unlock calls lockControl (the control's own
        setLocked, which also shows or hides its badge); for learn, stop learning and remove changes
        the learn state (remove also sets removeCCRequested). Returns the action message to send,
        or an empty string for a dismissed menu (0) or an id that is not a command. */
    juce::String choose (int itemId, const std::function<void (bool)>& lockControl);

    /** The ids this state's menu uses. */
    const MenuIds& menuIds() const noexcept { return ids; }

    /** The control offers the "MIDI Learn" commands. */
    bool learnEnabled = false;
    /** A LearnState value. */
    int learnState = LearnState::none;
    /** Learned controller 0 .. 127, -1 for none. */
    int learnedCC = -1;
    /** Set by the control, cleared by the window once it has removed the binding. */
    std::atomic<bool> removeCCRequested { false };
    /** The control offers the lock commands and shows a lock badge; set when it gets a parameter. */
    bool lockEnabled = false;
    bool locked = false;

private:
    MenuIds ids;

    JUCE_DECLARE_NON_COPYABLE (ControlCommandState)
};
} // namespace torvel
