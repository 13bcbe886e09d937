// Threads left behind to finish on their own, and a child that the host forks meanwhile: the child
// has none of them, and may find the list of them locked by a thread of its parent that was adding
// to it. Its exit, which runs the library's finalisers, must wait for neither.
#include "controls/WorkerThreads.h"
#include "support/ForkedChild.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

TEST (WorkerThreadsLeftBehind, AChildForkedWhileThreadsAreLeftBehindExits)
{
    // Threads that stay until the end of the test make each addition to the list walk a long one
    // under its lock, so that the forks below often come while a thread of this process holds it.
    std::promise<void> release;
    const auto released = release.get_future().share();
    WorkerThreads waiting;
    constexpr unsigned waitingThreads = 256;
    const auto started = waiting.start (
        waitingThreads,
        [released] { released.wait(); },
        WorkerThreads::Priority::starter);
    // Those that did start are let go before the test fails, so that nothing joins a waiting thread.
    if (started != waitingThreads)
        release.set_value();
    ASSERT_EQ (started, waitingThreads);
    waiting.leaveBehind();

    std::atomic<bool> stop { false };
    std::thread leaver ([&stop] {
        while (! stop.load())
        {
            WorkerThreads one;
            one.start (
                1,
                [] {},
                WorkerThreads::Priority::starter);
            one.leaveBehind();
        }
    });

    // A child's exit takes milliseconds: one that outlives the bound waits for ever.
    constexpr int forks = 50;
    int ended = 0;
    while (ended < forks && forkedChildExits (0, Watchdog::generousBound))
        ++ended;

    stop.store (true);
    leaver.join();
    release.set_value();
    EXPECT_EQ (ended, forks) << "child " << ended + 1 << " of " << forks << " never ended";
}
