#pragma once

#include "Vst2Declarations.h"
#include "Vst2HostHandOver.h"

#include <atomic>
#include <memory>

class Vst2MessageLoop;

/** Whether the host has switched an effect on or off. Before it says either, the client switches
    itself on at the first process call, as some hosts need. */
enum class Vst2Switch
{
    neverSwitched,
    on,
    off
};

/** One effect's callbacks as the client set them, what it keeps for the host, its share of the
    message loop and how the host has switched it. */
struct Vst2GuardedEffect
{
    std::atomic<bool> isTaken { false };
    std::atomic<Vst2::AEffect*> effect { nullptr };
    std::atomic<Vst2Switch> state { Vst2Switch::neverSwitched };

    bool mayProcess() const noexcept { return state.load (std::memory_order_acquire) != Vst2Switch::off; }

    Vst2::AEffectDispatcherProc dispatcher = nullptr;
    Vst2::AEffectProcessProc processReplacing = nullptr;
    Vst2::AEffectProcessDoubleProc processDoubleReplacing = nullptr;
    Vst2::AEffectSetParameterProc setParameter = nullptr;
    Vst2HostHandOver handOver;
    std::shared_ptr<Vst2MessageLoop> messageLoop;
    /** The editor's size told to a host that asked before the client made an editor; the host
        keeps a pointer to it, which stays valid as long as the library is loaded. Under the
        HostCallLock. */
    Vst2::ERect editorRectWithoutEditor {};

    Vst2GuardedEffect* next = nullptr;
};

/** The records of the library's effects: a list that only grows while the library is loaded. */
class Vst2GuardedEffects
{
public:
    /** The list of this library. */
    static Vst2GuardedEffects& get();

    /** Frees the records when no effect is left. A process that exits with effects alive keeps
        them (an audio thread may still be reading them) and lets their loop go as
        Vst2MessageLoop::letGoAtExit says. */
    ~Vst2GuardedEffects();

    /** On the process's main thread, has the loops of effects still alive stop their threads the
        moment that thread calls exit() or returns from main: its thread_local objects go before
        any static one. Elsewhere nothing. Host thread.

        The price: glibc keeps a library whose thread_local object waits for its thread's end
        loaded until then, so once the host's main thread has made an effect or opened an editor,
        the library stays in the process after the host's last effClose and dlclose, and loading
        it again gives back the same one, its statics as they were. Nothing else runs the watch's
        work as early: an exit handler (watchForExitAfterTheStaticsMadeSoFar) runs after the
        function-local statics JUCE builds later than it, and a thread-specific key's destructor
        does not run for a thread that calls exit(). */
    static void watchForExitOnTheMainThread();

    /** Has exit(), from whichever thread, begin the exit (hasExitBegun, and the loops stopped as
        the watch above stops them) before any static object made so far goes: a host's own
        static engine made before this call then finds the library's calls returning at once
        when it closes its effects from its destructor, even though statics that JUCE made before
        this call (the fonts of an editor just opened) are gone by then. Each call adds one entry
        to the process's list of exit handlers. Host thread. */
    static void watchForExitAfterTheStaticsMadeSoFar();

    /** Stops the message loop's thread of the effects still alive (Vst2MessageLoop::
        stopThreadAtExit). The thread that called exit(). */
    void stopTheLoopsAtExit();

    /** True once the process has begun to exit with the library loaded: its main thread called
        exit() (or returned from main) after the watch above was set, or the library's statics are
        being destroyed, after which a host's own static objects may still call in (an engine
        that closes its effects from its destructor). From then on no call waits for the message
        loop's thread, stopped or about to be, and none reaches JUCE, whose statics go. Stays
        readable to the process's end. Any thread: lock-free. */
    static bool hasExitBegun() noexcept;

    /** A free record, taken for the caller. */
    Vst2GuardedEffect& take();

    /** The record of an effect, or null. Any thread: lock-free. */
    Vst2GuardedEffect* find (const Vst2::AEffect* effect) const noexcept;

private:
    Vst2GuardedEffects() = default;

    std::atomic<Vst2GuardedEffect*> head { nullptr };
};
