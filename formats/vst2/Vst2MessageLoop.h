#pragma once

#include <memory>
#include <vector>

/** The message loop of the VST2 deliverable, run by a thread of its own.

    JUCE's VST2 client on Linux runs its message loop only inside the host's calls to the editor
    (effEditIdle above all): whatever a user does in the window then waits for the host's next
    idle call, which some hosts make only every 100 to 250 ms. Instead, while the library has an
    effect, one thread of ours ("Cantiflora VST2") is JUCE's message thread. It dispatches JUCE's
    queue and the display's events as they come, those already in Xlib's own queue included, and
    JUCE's own message thread and host-driven loop are held stopped meanwhile. While it runs, the X
    errors of JUCE's display connection end nothing (DisplayErrorHandler). When the thread cannot be
    started, nothing waits for it: the host's calls to the editor run JUCE's queue instead.

    The host's calls that reach JUCE's message-thread state (the editor, the state) run under a
    HostCallLock: JUCE's message manager lock, which holds the thread between two
    messages for the length of the call. The last effect to go stops and joins the thread.
    Host threads, unless stated. */
class Vst2MessageLoop
{
public:
    ~Vst2MessageLoop();

    /** The loop of this library, made (and its thread started) on first use. */
    static std::shared_ptr<Vst2MessageLoop> acquire();

    /** Keeps the loop's thread out of JUCE for as long as it lives. Nests; any thread but the
        audio thread. The outermost one of a thread waits for the loop's thread to settle as it
        lets go when a call inside it skipped that wait (waitForTheThreadToSettle). */
    class HostCallLock
    {
    public:
        HostCallLock();
        ~HostCallLock();

        HostCallLock (const HostCallLock&) = delete;
        HostCallLock& operator= (const HostCallLock&) = delete;

        /** True while some thread holds a HostCallLock. */
        static bool isHeldAnywhere() noexcept;

    private:
        struct Held;
        std::unique_ptr<Held> held;
    };

    /** Waits until the loop's thread has come to its sleep twice since this call began, for a
        second at most; the call wakes it each time, so that it comes round at once unless a host
        call holds it or it is busy. What it does first after a host call that held it (the
        statics JUCE and Xlib make on first use, each of which registers with the process's list
        of exit handlers) is then done, so that a child the host forks at once after the call
        finds that list free when it calls exit(). Host thread; at once when no loop runs. A thread
        that holds the HostCallLock (or waits for it), inside a host call of ours, returns at once
        too: the loop's thread cannot come round before that call ends, and the thread's outermost
        HostCallLock waits instead as it lets go. */
    static void waitForTheThreadToSettle();

    /** How many waits for the thread to settle gave up at their bound in this process: a
        diagnostic, exported as cantifloraVst2SettleWaitsGivenUp. Any thread. */
    static unsigned long settleWaitsThatGaveUp() noexcept;

    /** True when the calling thread is the loop's thread. Any thread. */
    static bool isLoopThread() noexcept;

    /** True while the loop's thread runs; false when it could not be started (a machine out of
        threads), when JUCE's queue runs only in the host's idle calls, as in JUCE's own client.
        Any thread. */
    static bool isLoopRunning() noexcept;

    /** Lets the loops of effects still alive go when the process exits with them (a static
        destructor). A loop that can stop (exit called on a host thread while no HostCallLock is
        held anywhere) stops and joins its thread as when the last effect closes. One that cannot
        is left running for the process's end to take: exit called on the loop's thread itself
        (Xlib ends the process there when the display's connection breaks), or while a host call
        holds the loop, which then never reaches its end. A child that the host forked leaves
        every loop alone: the thread is its parent's. */
    static void letGoAtExit (std::vector<std::shared_ptr<Vst2MessageLoop>> loops);

    /** Stops the loop's thread as the process begins to exit with effects alive, before any static
        object goes: the thread would otherwise go on painting with JUCE's statics while exit()
        destroys them. The calling thread becomes JUCE's message thread. Does nothing where
        letGoAtExit would leave the loop running. The thread that called exit(). */
    void stopThreadAtExit();

private:
    class Thread;
    struct JuceLoop;

    /** False where a process that exits could not join the loop's thread. */
    static bool mayJoinTheThreadAtExit() noexcept;

    /** False in a child that a host forked: only the process that started the loop's thread may
        wait for it. */
    static bool isInTheProcessThatStartedIt() noexcept;

    Vst2MessageLoop();

    std::unique_ptr<JuceLoop> juceLoop;
    std::unique_ptr<Thread> thread;
};
