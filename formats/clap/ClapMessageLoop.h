#pragma once

#include <memory>

namespace clapadapter
{
/** JUCE's message loop inside a CLAP host, shared by every plug-in instance of the library.

    JUCE has one message thread. While some instance's host drives us with its timer, the host's
    main thread is JUCE's message thread and the instances run JUCE's queue from their timer and
    file-descriptor callbacks. While no live instance has a host timer, a thread of our own runs
    the queue, as JUCE's VST2 client does; whenever the host's main thread is inside one of our
    calls it takes the message-thread role back for the length of the call (MainThreadScope).
    When the last instance lets go, the own thread is stopped and joined, so that no thread of
    ours outlives the instances. Main thread only, unless stated. */
class ClapMessageLoop
{
public:
    ~ClapMessageLoop();

    /** The loop of this library, made on first use. Main thread, with JUCE initialised. */
    static std::shared_ptr<ClapMessageLoop> acquire();

    /** An instance whose host calls its timer counts as host-driven; one without as self-driven. */
    void addHostDrivenInstance();
    void removeHostDrivenInstance();
    void addSelfDrivenInstance();
    void removeSelfDrivenInstance();

    /** Runs what JUCE has queued (messages, X11 events), a bounded number of rounds. */
    void dispatchPendingMessages();

    /** Runs JUCE's callback for one file descriptor that the host reported ready. */
    void dispatchFd (int fd);

    /** Makes the calling thread (the host's main thread) JUCE's message thread while it lives,
        pausing the own thread if it runs. Nests. */
    class MainThreadScope
    {
    public:
        explicit MainThreadScope (ClapMessageLoop& loopToUse);
        ~MainThreadScope();

        MainThreadScope (const MainThreadScope&) = delete;
        MainThreadScope& operator= (const MainThreadScope&) = delete;

    private:
        ClapMessageLoop& loop;
    };

    /** True while the own message thread runs; for tests. */
    bool isOwnThreadRunning() const noexcept;

private:
    class OwnThread;

    ClapMessageLoop();
    void updateOwnThread();
    static void makeCallingThreadTheMessageThread();

    std::unique_ptr<OwnThread> ownThread;
    int hostDrivenInstances = 0;
    int selfDrivenInstances = 0;
    int mainThreadScopes = 0;
};
} // namespace clapadapter
