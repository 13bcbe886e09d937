#pragma once

#include "ClapHostServices.h"
#include "ClapMessageLoop.h"

#include <atomic>
#include <memory>
#include <set>
#include <thread>

namespace clapadapter
{
/** One instance's share in driving JUCE's message loop from its host: a 20 ms host timer that runs
    JUCE's queue, and the host's watch over JUCE's file descriptors (its internal message queue and
    the X11 connection), kept in step as JUCE opens and closes them. Without a host timer the
    instance leaves the work to the loop's own thread. Main thread, unless stated. */
class ClapHostEventLoop
{
public:
    ClapHostEventLoop (ClapHostServices& hostToUse, ClapMessageLoop& loopToUse);
    ~ClapHostEventLoop();

    /** Registers the timer and the descriptors with the host, or joins the self-driven instances. */
    void start();
    /** Undoes start. */
    void stop();

    bool isHostDriven() const noexcept { return timerId != clapabi::CLAP_INVALID_ID; }

    void onTimer (clapabi::clap_id id);
    void onFd (int fd, clapabi::clap_posix_fd_flags_t flags);

    /** Brings the host's set of watched descriptors up to date when JUCE's set changed on
        another thread. Main thread (clap_plugin.on_main_thread). */
    void handleDeferredWork();

    static constexpr std::uint32_t timerPeriodMs = 20;

private:
    class FdListener;

    void syncFds();
    void unregisterAllFds();
    void fdSetChanged();

    ClapHostServices& host;
    ClapMessageLoop& loop;
    std::unique_ptr<FdListener> listener;
    clapabi::clap_id timerId = clapabi::CLAP_INVALID_ID;
    bool isStarted = false;
    bool isSelfDriven = false;
    std::set<int> fdsWithHost;
    std::atomic<bool> fdSyncPending{ false };
    const std::thread::id mainThread = std::this_thread::get_id();
};
} // namespace clapadapter
