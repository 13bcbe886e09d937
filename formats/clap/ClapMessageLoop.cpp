#include "ClapMessageLoop.h"

#include "QueuedDisplayEvents.h"

#include <juce_events/juce_events.h>

// JUCE's Linux run loop: fd callbacks and the function that runs one round of the queue.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <utility>

namespace juce
{
// Defined by juce_events on Linux: runs the callbacks of every ready file descriptor once;
// false when nothing was ready.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace clapadapter
{
namespace
{
// Bounds one dispatch so that a callback that keeps posting cannot hold the host's main thread.
constexpr int maxDispatchRounds = 64;
// Sleep of the own thread when JUCE's queue is empty; short enough for smooth repaints.
constexpr int ownThreadIdleMs = 1;
} // namespace

/** The message thread used while no host timer drives JUCE. */
class ClapMessageLoop::OwnThread final : private juce::Thread
{
public:
    // At most 15 characters: the kernel refuses a longer name, and the thread would go on under
    // the name of the host thread that started it.
    OwnThread()
        : juce::Thread ("Cantiflora CLAP")
    {
    }

    ~OwnThread() override { stop(); }

    void start()
    {
        // Without the thread (none could be started), JUCE's queue runs in the host's calls, and
        // each later call that needs the thread tries again.
        if (! isThreadRunning() && ! startThread (juce::Thread::Priority::normal) && ! std::exchange (hasToldOfRefusal, true))
            juce::Logger::writeToLog ("Cantiflora: the CLAP plug-in's message thread could not be started; its window follows the host's calls");
    }

    void stop()
    {
        signalThreadShouldExit();
        notify();
        stopThread (-1);
    }

    bool isRunning() const noexcept { return isThreadRunning(); }

private:
    bool hasToldOfRefusal = false;

    void run() override
    {
        makeCallingThreadTheMessageThread();

        while (! threadShouldExit())
        {
            const bool dispatched = juce::dispatchNextMessageOnSystemQueue (true);
            if (! cantiflora::handleQueuedDisplayEvents() && ! dispatched)
                wait (ownThreadIdleMs);
        }
    }
};

ClapMessageLoop::ClapMessageLoop()
    : ownThread (std::make_unique<OwnThread>())
{
}

ClapMessageLoop::~ClapMessageLoop()
{
    ownThread->stop();
    ownThread.reset();
    makeCallingThreadTheMessageThread();
}

std::shared_ptr<ClapMessageLoop> ClapMessageLoop::acquire()
{
    // Main thread only, so a plain static suffices; the weak reference lets the loop die with the
    // last instance and a later instance make a fresh one.
    static std::weak_ptr<ClapMessageLoop> current;

    if (auto existing = current.lock())
        return existing;

    std::shared_ptr<ClapMessageLoop> created (new ClapMessageLoop());
    current = created;
    return created;
}

void ClapMessageLoop::makeCallingThreadTheMessageThread()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void ClapMessageLoop::addHostDrivenInstance()
{
    ++hostDrivenInstances;
    updateOwnThread();
}

void ClapMessageLoop::removeHostDrivenInstance()
{
    --hostDrivenInstances;
    updateOwnThread();
}

void ClapMessageLoop::addSelfDrivenInstance()
{
    ++selfDrivenInstances;
    updateOwnThread();
}

void ClapMessageLoop::removeSelfDrivenInstance()
{
    --selfDrivenInstances;
    updateOwnThread();
}

void ClapMessageLoop::updateOwnThread()
{
    const bool ownThreadNeeded = selfDrivenInstances > 0 && hostDrivenInstances == 0 && mainThreadScopes == 0;

    if (ownThreadNeeded)
    {
        ownThread->start();
        return;
    }

    if (ownThread->isRunning())
        ownThread->stop();

    makeCallingThreadTheMessageThread();
}

bool ClapMessageLoop::isOwnThreadRunning() const noexcept
{
    return ownThread->isRunning();
}

void ClapMessageLoop::dispatchPendingMessages()
{
    makeCallingThreadTheMessageThread();

    for (int round = 0; round < maxDispatchRounds; ++round)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;

    cantiflora::handleQueuedDisplayEvents();
}

void ClapMessageLoop::dispatchFd (int fd)
{
    makeCallingThreadTheMessageThread();
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    // What the callback's own round trips left in Xlib's queue would otherwise wait for the host's
    // next timer call or the next event.
    cantiflora::handleQueuedDisplayEvents();
}

ClapMessageLoop::MainThreadScope::MainThreadScope (ClapMessageLoop& loopToUse)
    : loop (loopToUse)
{
    ++loop.mainThreadScopes;
    loop.updateOwnThread();
}

ClapMessageLoop::MainThreadScope::~MainThreadScope()
{
    --loop.mainThreadScopes;
    loop.updateOwnThread();
}
} // namespace clapadapter
