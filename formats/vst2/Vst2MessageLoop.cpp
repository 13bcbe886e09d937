// The X11 declarations of JUCE's window system, as JUCE's VST2 client reads them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "Vst2MessageLoop.h"

#include "DisplayErrorHandler.h"
#include "QueuedDisplayEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's run loop (its watched descriptors) and the client's own message thread and host-driven
// loop, which this loop holds stopped.
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
// The longest the thread sleeps between two looks at Xlib's queue: events that a host call's round
// trip read there wait at most this long.
constexpr int longestSleepMs = 4;
// Bounds one batch so that the thread looks at Xlib's queue between messages that keep posting.
constexpr int maxRoundsPerBatch = 16;

std::atomic<juce::Thread::ThreadID> loopThreadId { nullptr };
std::atomic<int> heldHostCallLocks { 0 };
/** The HostCallLocks that this thread holds or waits for: more than none inside a host call of
    ours, where a host's callback made a call of its own (an effect made inside the callback of
    another one's entry point). */
thread_local int hostCallLocksOfThisThread = 0;
/** A wait for the loop's thread to settle that this thread skipped while it held the loop: it is
    made once this thread's outermost HostCallLock lets go. */
thread_local bool isSettleOwed = false;
/** The waits for the loop's thread to settle that gave up at their bound. */
std::atomic<unsigned long> settleWaitsGivenUp { 0 };
/** The process that started the loop's thread: a child that a host forks has no such thread. */
std::atomic<pid_t> loopProcess { 0 };

/** How often the loop's thread has come to its sleep, and the wait of those who wait for that. */
std::mutex sleepsLock;
std::condition_variable sleepBegins;
unsigned long sleepsBegun = 0;

/** An event counter among the descriptors the loop's thread sleeps on: a write wakes it at once.
    -1 while no loop runs. Under sleepsLock, so that it is never written once closed. */
int wakeDescriptor = -1;

/** Has the loop's thread leave its sleep at once, or not begin the next one. Under sleepsLock. */
void wakeTheThread()
{
    const eventfd_t one = 1;
    if (wakeDescriptor >= 0)
        static_cast<void> (eventfd_write (wakeDescriptor, one));
}

/** Counts one more sleep and wakes the threads that wait for one. The loop's thread. */
void noteTheSleep()
{
    {
        const std::lock_guard<std::mutex> guard (sleepsLock);
        ++sleepsBegun;
    }
    sleepBegins.notify_all();
}
} // namespace

/** JUCE kept initialised, and its own message thread kept stopped: the client's host-driven loop
    stops that thread while any part of the client holds it, and this loop holds it for good. */
struct Vst2MessageLoop::JuceLoop
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> clientLoopHeldStopped;
};

class Vst2MessageLoop::Thread final : private juce::Thread
{
public:
    // The kernel keeps 15 characters of a thread's name; a longer one is refused and the thread
    // goes on under its creator's name.
    Thread()
        : juce::Thread ("Cantiflora VST2")
        , wake (eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        loopProcess.store (getpid());
        {
            const std::lock_guard<std::mutex> guard (sleepsLock);
            wakeDescriptor = wake;
        }
        // A thread that cannot be started is waited for by nothing: the host's idle calls run
        // JUCE's queue instead (Vst2ProcessGuard).
        if (startThread (juce::Thread::Priority::high))
            started.wait (10000);
        else
            juce::Logger::writeToLog ("Cantiflora: the VST2 plug-in's message thread could not be started; its window follows the host's idle calls");
    }

    ~Thread() override
    {
        signalThreadShouldExit();
        stopThread (-1);
        {
            const std::lock_guard<std::mutex> guard (sleepsLock);
            wakeDescriptor = -1;
        }
        if (wake >= 0)
            close (wake);
    }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        if (auto* windowSystem = juce::XWindowSystem::getInstance())
            cantiflora::DisplayErrorHandler::install (windowSystem->getDisplay());
        loopThreadId.store (getCurrentThreadId());
        started.signal();

        std::vector<pollfd> watched;
        while (! threadShouldExit())
        {
            bool didWork = false;
            for (int round = 0; round < maxRoundsPerBatch && juce::dispatchNextMessageOnSystemQueue (true); ++round)
                didWork = true;
            didWork = cantiflora::handleQueuedDisplayEvents() || didWork;

            if (! didWork)
                sleepUntilSomethingArrives (watched, wake);
        }

        // The errors of the window's last requests (those naming windows that the host destroyed
        // above all) arrive while the display's error handler still stands.
        if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
            if (auto* display = windowSystem->getDisplay())
                XSync (display, False);

        loopThreadId.store (nullptr);
    }

    /** Waits for one of JUCE's descriptors (its message queue, the display) to turn readable, or
        for a wake (wakeTheThread). */
    static void sleepUntilSomethingArrives (std::vector<pollfd>& watched, int wakeFd)
    {
        watched.clear();
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            watched.push_back ({ fd, POLLIN, 0 });
        if (wakeFd >= 0)
            watched.push_back ({ wakeFd, POLLIN, 0 });
        noteTheSleep();
        if (poll (watched.data(), watched.size(), longestSleepMs) > 0 && wakeFd >= 0 && (watched.back().revents & POLLIN) != 0)
        {
            eventfd_t wakes = 0;
            static_cast<void> (eventfd_read (wakeFd, &wakes));
        }
    }

    juce::WaitableEvent started;
    const int wake;
};

Vst2MessageLoop::Vst2MessageLoop()
    : juceLoop (std::make_unique<JuceLoop>())
    , thread (std::make_unique<Thread>())
{
}

Vst2MessageLoop::~Vst2MessageLoop()
{
    if (! isInTheProcessThatStartedIt())
    {
        // A forked child: the thread is not there to stop, and JUCE's state is the parent's.
        static_cast<void> (thread.release());
        static_cast<void> (juceLoop.release());
        return;
    }

    thread.reset();
    cantiflora::DisplayErrorHandler::remove();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    juceLoop.reset();
}

std::shared_ptr<Vst2MessageLoop> Vst2MessageLoop::acquire()
{
    // Hosts create and close effects from one thread at a time, but not always the same one.
    static std::mutex creation;
    static std::weak_ptr<Vst2MessageLoop> current;

    const std::lock_guard<std::mutex> guard (creation);
    if (auto existing = current.lock())
        return existing;

    std::shared_ptr<Vst2MessageLoop> created (new Vst2MessageLoop());
    current = created;
    return created;
}

void Vst2MessageLoop::stopThreadAtExit()
{
    if (thread == nullptr || ! mayJoinTheThreadAtExit())
        return;

    thread.reset();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

bool Vst2MessageLoop::mayJoinTheThreadAtExit() noexcept
{
    // exit() called on the loop's thread itself, or while a host call holds the loop (or waits
    // for it), would wait for ever on the join; so would a forked child, which has no such thread.
    return isInTheProcessThatStartedIt() && ! isLoopThread() && ! HostCallLock::isHeldAnywhere();
}

bool Vst2MessageLoop::isInTheProcessThatStartedIt() noexcept
{
    return loopProcess.load() == getpid();
}

void Vst2MessageLoop::waitForTheThreadToSettle()
{
    if (loopThreadId.load() == nullptr || isLoopThread())
        return;

    // Inside a host call of ours the loop's thread stays held until that call ends: it could not
    // come round before the bound. The outermost call settles it once it lets go.
    if (hostCallLocksOfThisThread > 0)
    {
        isSettleOwed = true;
        return;
    }

    // Each wake has the thread come round to its next sleep without waiting out the one it is in.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (1);
    std::unique_lock<std::mutex> guard (sleepsLock);
    const auto before = sleepsBegun;
    while (sleepsBegun - before < 2)
    {
        const auto seen = sleepsBegun;
        wakeTheThread();
        if (! sleepBegins.wait_until (guard, giveUp, [seen] { return sleepsBegun != seen; }))
        {
            ++settleWaitsGivenUp;
            return;
        }
    }
}

unsigned long Vst2MessageLoop::settleWaitsThatGaveUp() noexcept
{
    return settleWaitsGivenUp.load();
}

bool Vst2MessageLoop::isLoopThread() noexcept
{
    return loopThreadId.load() == juce::Thread::getCurrentThreadId();
}

bool Vst2MessageLoop::isLoopRunning() noexcept
{
    return loopThreadId.load() != nullptr;
}

void Vst2MessageLoop::letGoAtExit (std::vector<std::shared_ptr<Vst2MessageLoop>> loops)
{
    if (! mayJoinTheThreadAtExit())
    {
        // Joining the thread would wait for ever; the process's end stops it instead.
        new std::vector<std::shared_ptr<Vst2MessageLoop>> (std::move (loops));
        return;
    }

    loops.clear();
}

struct Vst2MessageLoop::HostCallLock::Held
{
    /** Counts the lock from before the wait for it to after its release: a thread waiting for it
        holds the loop's thread as surely as one that has it. */
    struct Count
    {
        Count() noexcept
        {
            ++heldHostCallLocks;
            ++hostCallLocksOfThisThread;
        }

        ~Count()
        {
            --hostCallLocksOfThisThread;
            --heldHostCallLocks;
        }

        Count (const Count&) = delete;
        Count& operator= (const Count&) = delete;
    };

    Count count;
    juce::MessageManagerLock lock;
};

Vst2MessageLoop::HostCallLock::HostCallLock()
    : held (std::make_unique<Held>())
{
}

Vst2MessageLoop::HostCallLock::~HostCallLock()
{
    held.reset();
    if (hostCallLocksOfThisThread == 0 && std::exchange (isSettleOwed, false))
        waitForTheThreadToSettle();
}

bool Vst2MessageLoop::HostCallLock::isHeldAnywhere() noexcept
{
    return heldHostCallLocks.load() > 0;
}

extern "C" __attribute__ ((visibility ("default"))) unsigned long cantifloraVst2SettleWaitsGivenUp() noexcept
{
    return Vst2MessageLoop::settleWaitsThatGaveUp();
}
