// Threads left behind to finish on their own, and a child that the host forks meanwhile: the child
// has none of them, and may find the list of them locked by a thread of its parent that was adding
// to it. Its exit, which runs the library's finalisers, must wait for neither.
#include "controls/WorkerThreads.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include <signal.h>
#include <sys/wait.h>

namespace
{
/** Forks; the child calls exit at once. True when the child ended so within bound. */
bool forkedChildExits (std::chrono::seconds bound)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
        std::exit (0);

    int status = 0;
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end)
    {
        const pid_t ended = waitpid (child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED (status) && WEXITSTATUS (status) == 0;
        if (ended < 0)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);
    return false;
}
} // namespace

TEST (WorkerThreadsLeftBehind, AChildForkedWhileThreadsAreLeftBehindExits)
{
    // Threads that stay until the end of the test make each addition to the list walk a long one
    // under its lock, so that the forks below often come while a thread of this process holds it.
    std::promise<void> release;
    const auto released = release.get_future().share();
    WorkerThreads waiting;
    constexpr unsigned waitingThreads = 256;
    ASSERT_EQ (waiting.start (
                   waitingThreads,
                   [released] { released.wait(); },
                   WorkerThreads::Priority::starter),
               waitingThreads);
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
    while (ended < forks && forkedChildExits (Watchdog::generousBound))
        ++ended;

    stop.store (true);
    leaver.join();
    release.set_value();
    EXPECT_EQ (ended, forks) << "child " << ended + 1 << " of " << forks << " never ended";
}
