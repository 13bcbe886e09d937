// The jobs of a skin pass shared among threads: each claimed once, a stop that holds, a call for
// help that the owner hears, a job whose thread gets no core run again by a thread that waits, and
// an owner that waits for such a thread only while its job is still wanted.
#include "controls/SharedJobs.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr size_t jobCount = 40;

/** Runs jobs.runNext on threadCount threads until none is left. */
void runOnThreads (SharedJobs& jobs, int threadCount)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back ([&jobs] {
            while (jobs.runNext())
            {
            }
        });
    for (auto& thread : threads)
        thread.join();
}

/** A gate that one thread waits at until another opens it. */
struct Gate
{
    void open()
    {
        {
            const std::lock_guard<std::mutex> scope (lock);
            isOpen = true;
        }
        opened.notify_all();
    }

    void waitUntilOpen()
    {
        std::unique_lock<std::mutex> scope (lock);
        opened.wait (scope, [this] { return isOpen; });
    }

    std::mutex lock;
    std::condition_variable opened;
    bool isOpen = false;
};
} // namespace

TEST (SharedJobs, EveryJobRunsOnceAmongManyThreads)
{
    std::array<std::atomic<int>, jobCount> runs {};
    SharedJobs jobs (
        jobCount,
        [&] (size_t index) { ++runs[index]; },
        [] { return false; });
    runOnThreads (jobs, 6);

    for (size_t i = 0; i < jobCount; ++i)
        EXPECT_EQ (runs[i].load(), 1) << "job " << i;
    EXPECT_FALSE (jobs.hasUnclaimed());
    EXPECT_FALSE (jobs.wasStopped());
    EXPECT_FALSE (jobs.runNext());
}

TEST (SharedJobs, AStopHoldsForEveryThreadAndLeavesTheRestUnrun)
{
    std::atomic<int> runs { 0 };
    SharedJobs jobs (
        jobCount,
        [&] (size_t) { ++runs; },
        [&] { return runs.load() >= 5; });
    runOnThreads (jobs, 4);

    EXPECT_TRUE (jobs.wasStopped());
    EXPECT_LT (runs.load(), static_cast<int> (jobCount));
    EXPECT_FALSE (jobs.hasUnclaimed());
    const int runsAtTheStop = runs.load();
    EXPECT_FALSE (jobs.runNext());
    EXPECT_EQ (runs.load(), runsAtTheStop);
}

TEST (SharedJobs, TheOwnerHearsACallForHelpAndOtherwiseTheLastClaim)
{
    SharedJobs called (
        jobCount,
        [] (size_t) {},
        [] { return false; });
    std::thread helper ([&] { called.callForHelp(); });
    EXPECT_TRUE (called.waitForCallOrLastClaim());
    helper.join();

    SharedJobs uncalled (
        jobCount,
        [] (size_t) {},
        [] { return false; });
    std::thread worker ([&] { runOnThreads (uncalled, 2); });
    EXPECT_FALSE (uncalled.waitForCallOrLastClaim());
    worker.join();
}

TEST (SharedJobs, AJobWhoseThreadGetsNoCoreIsRunAgainByAThreadThatWaits)
{
    // The first run of job 0 blocks until the second has finished: its thread has no core the
    // whole time, as a low-priority thread on a busy machine may have none. Should the second run
    // never come, the watchdog ends the first, and the test fails.
    Gate firstRunStarted;
    Gate secondRunDone;
    const Watchdog watchdog (Watchdog::generousBound, [&secondRunDone] { secondRunDone.open(); });
    std::atomic<int> runsOfTheFirstJob { 0 };
    std::atomic<int> finishedRuns { 0 };
    SharedJobs jobs (
        1,
        [&] (size_t) {
            if (++runsOfTheFirstJob == 1)
            {
                firstRunStarted.open();
                secondRunDone.waitUntilOpen();
            }
            else
            {
                secondRunDone.open();
            }
            ++finishedRuns;
        },
        [] { return false; });

    std::thread starved ([&] { jobs.runNext(); });
    firstRunStarted.waitUntilOpen();
    EXPECT_FALSE (jobs.hasUnclaimed());

    // The starved thread's clock stands still, so any time that passes shows it starved.
    bool isRescued = false;
    while (! isRescued && ! watchdog.fired())
        isRescued = jobs.rescueStarved (jobs.watch());
    EXPECT_TRUE (isRescued);
    EXPECT_FALSE (watchdog.fired()) << "the job was never run again";
    EXPECT_EQ (runsOfTheFirstJob.load(), 2);
    EXPECT_GE (finishedRuns.load(), 1) << "the second run did not finish on the waiting thread";

    starved.join();
    EXPECT_TRUE (jobs.waitUntilNoneRunsOrOnlyStarved (std::chrono::milliseconds (20)));
    EXPECT_EQ (finishedRuns.load(), 2);
    // Once run again, a job is not run a third time.
    EXPECT_FALSE (jobs.rescueStarved (jobs.watch()));
}

TEST (SharedJobs, TheOwnerLeavesAStarvedThreadOnlyOnceEveryJobHasRunOrTheJobsAreStopped)
{
    struct Case
    {
        const char* label;
        /** The job is run again by another thread (every job has then run). */
        bool isRescued;
        /** The jobs are stopped instead. */
        bool isStopped;
    } const cases[] = {
        { "run again", true, false },
        { "stopped", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Gate firstRunStarted;
        Gate starvedRunMayEnd;
        const Watchdog watchdog (Watchdog::generousBound, [&starvedRunMayEnd] { starvedRunMayEnd.open(); });
        std::atomic<int> runs { 0 };
        SharedJobs jobs (
            2,
            [&] (size_t index) {
                if (index == 0 && ++runs == 1)
                {
                    firstRunStarted.open();
                    starvedRunMayEnd.waitUntilOpen();
                }
            },
            [] { return false; });

        // Job 0's thread is held, with no core, inside it; job 1 waits to be claimed.
        std::thread starved ([&] { jobs.runNext(); });
        firstRunStarted.waitUntilOpen();
        if (c.isRescued)
        {
            EXPECT_TRUE (jobs.runNext());
            while (! jobs.rescueStarved (jobs.watch()) && ! watchdog.fired())
            {
            }
        }
        if (c.isStopped)
        {
            jobs.stop();
            EXPECT_FALSE (jobs.hasUnclaimed());
            EXPECT_FALSE (jobs.waitForCallOrLastClaim());
        }

        EXPECT_FALSE (jobs.waitUntilNoneRunsOrOnlyStarved (std::chrono::milliseconds (20)));
        EXPECT_FALSE (watchdog.fired());
        starvedRunMayEnd.open();
        starved.join();
        EXPECT_TRUE (jobs.waitUntilNoneRunsOrOnlyStarved (std::chrono::milliseconds (20)));
    }
}
