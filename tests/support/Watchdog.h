#pragma once

#include "support/SanitizerBuild.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

/** Ends a test that would otherwise hang until ctest's time-out: unless it is destroyed first, it
    runs its action once the bound has passed, on a thread of its own. The default action says what
    the test was waiting for and aborts the program, so that the test fails within the bound. Not
    a check of speed: the bound lies far above any wait the test expects, and the test waits for
    the event it checks. Make it before anything the test refuses threads to. */
class Watchdog
{
public:
    /** A bound no healthy wait of a test comes near, on the busiest machine; a sanitizer build,
        which decodes the skin on one thread many times slower, waits five times as long. */
    static constexpr std::chrono::seconds generousBound { sanitizerbuild::active ? 300 : 60 };

    /** Aborts the program, naming what, unless destroyed within bound. */
    explicit Watchdog (std::string what, std::chrono::seconds bound = generousBound)
        : Watchdog (bound, [what = std::move (what), bound] {
            std::fprintf (stderr, "Watchdog: still waiting after %lld s for %s\n", static_cast<long long> (bound.count()), what.c_str());
            std::fflush (stderr);
            std::abort();
        })
    {
    }

    /** Runs action unless destroyed within bound. */
    Watchdog (std::chrono::seconds bound, std::function<void()> action)
        : watcher ([this, bound, action = std::move (action)] {
            std::unique_lock<std::mutex> scope (lock);
            if (! disarmed.wait_for (scope, bound, [this] { return isDisarmed; }))
            {
                hasFired = true;
                scope.unlock();
                action();
            }
        })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> scope (lock);
            isDisarmed = true;
        }
        disarmed.notify_all();
        watcher.join();
    }

    /** True once the bound passed and the action ran (or runs). */
    bool fired() const
    {
        const std::lock_guard<std::mutex> scope (lock);
        return hasFired;
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    mutable std::mutex lock;
    std::condition_variable disarmed;
    bool isDisarmed = false;
    bool hasFired = false;
    std::thread watcher;
};
