/*
 * Connects one instance to its host's event loop, so that JUCE's messages and file descriptors are
 * served from the host's calls. start registers a timer and, if that works, the descriptors;
 * otherwise the instance joins the shared loop as self-driven. A change in JUCE's descriptors
 * leads to syncFds, at once on the main thread, or through a flag and a requested callback from
 * another. stop takes back what start did, which keeps the shared loop's instance counts balanced.
 */
#include "ClapHostEventLoop.h"

#include <juce_events/juce_events.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace clapadapter
{
/** Hears from JUCE's run loop that a descriptor was added or removed, on whichever thread did it. */
class ClapHostEventLoop::FdListener final : public juce::LinuxEventLoopInternal::Listener
{
public:
    explicit FdListener (ClapHostEventLoop& ownerToUse)
        : owner (ownerToUse)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    }

    ~FdListener() override { juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this); }

    void fdCallbacksChanged() override { owner.fdSetChanged(); }

private:
    ClapHostEventLoop& owner;
};

ClapHostEventLoop::ClapHostEventLoop (ClapHostServices& hostToUse, ClapMessageLoop& loopToUse)
    : host (hostToUse)
    , loop (loopToUse)
{
}

ClapHostEventLoop::~ClapHostEventLoop()
{
    stop();
}

void ClapHostEventLoop::start()
{
    if (isStarted)
        return;

    isStarted = true;

    // Success with an invalid id counts as failure, because isHostDriven and stop judge by the id
    // alone.
    if (host.registerTimer (timerPeriodMs, timerId) && timerId != clapabi::CLAP_INVALID_ID)
    {
        loop.addHostDrivenInstance();

        if (host.hasPosixFdSupport())
        {
            // The listener comes before the first sync: syncFds does nothing without it, and a
            // descriptor added in between is still reported.
            listener = std::make_unique<FdListener> (*this);
            syncFds();
        }
        return;
    }

    timerId = clapabi::CLAP_INVALID_ID;
    isSelfDriven = true;
    loop.addSelfDrivenInstance();
}

void ClapHostEventLoop::stop()
{
    if (! isStarted)
        return;

    isStarted = false;
    // With the listener gone first, no late change can make syncFds register descriptors again.
    listener.reset();
    unregisterAllFds();

    if (timerId != clapabi::CLAP_INVALID_ID)
    {
        host.unregisterTimer (timerId);
        timerId = clapabi::CLAP_INVALID_ID;
        loop.removeHostDrivenInstance();
    }

    if (isSelfDriven)
    {
        isSelfDriven = false;
        loop.removeSelfDrivenInstance();
    }
}

void ClapHostEventLoop::onTimer (clapabi::clap_id id)
{
    // The second test matters for a self-driven instance, whose own timerId is the invalid id and
    // would match.
    if (id == timerId && id != clapabi::CLAP_INVALID_ID)
        loop.dispatchPendingMessages();
}

void ClapHostEventLoop::onFd (int fd, clapabi::clap_posix_fd_flags_t)
{
    if (fdsWithHost.count (fd) != 0)
        loop.dispatchFd (fd);
}

void ClapHostEventLoop::fdSetChanged()
{
    if (std::this_thread::get_id() == mainThread)
    {
        syncFds();
        return;
    }

    // Set before the callback is requested, so handleDeferredWork finds it; several changes may
    // collapse into one sync.
    fdSyncPending.store (true);
    host.requestCallback();
}

void ClapHostEventLoop::handleDeferredWork()
{
    // The flag is cleared before syncing, so a change that arrives during the sync raises it
    // again.
    if (fdSyncPending.exchange (false))
        syncFds();
}

void ClapHostEventLoop::syncFds()
{
    if (listener == nullptr)
        return;

    const auto current = juce::LinuxEventLoopInternal::getRegisteredFds();
    const std::set<int> wanted (current.begin(), current.end());

    // If the host watches 5 and 7 and JUCE now has 7 and 9, 5 is unregistered here, 7 stays and 9
    // is registered below. A descriptor the host refuses is not recorded, so the next sync tries
    // it again.
    for (auto it = fdsWithHost.begin(); it != fdsWithHost.end();)
    {
        if (wanted.count (*it) == 0)
        {
            host.unregisterFd (*it);
            it = fdsWithHost.erase (it);
        }
        else
        {
            ++it;
        }
    }

    // JUCE watches each descriptor for input; errors are reported whatever we ask for.
    for (const int fd : wanted)
        if (fdsWithHost.count (fd) == 0 && host.registerFd (fd, clapabi::CLAP_POSIX_FD_READ | clapabi::CLAP_POSIX_FD_ERROR))
            fdsWithHost.insert (fd);
}

void ClapHostEventLoop::unregisterAllFds()
{
    for (const int fd : fdsWithHost)
        host.unregisterFd (fd);

    fdsWithHost.clear();
}
} // namespace clapadapter
