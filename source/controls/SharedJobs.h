#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/** The numbered jobs of one pass, shared out among the threads that run them: the pass's own
    threads, which may run at a low scheduling priority, and any thread that waits for a job's
    result and lends a hand meanwhile. Each job is claimed once, in order.

    A job whose thread the scheduler leaves waiting (a low-priority thread on a busy machine) can
    be run a second time by a thread that waits for it (rescueStarved), so that the waiter is never
    held up by work the scheduler does not run: runJob must tolerate two runs of one job at once and
    keep the first result. For the same reason the owner, once every job has run or the jobs are
    stopped, need not wait for such a thread to finish (waitUntilNoneRunsOrOnlyStarved). Any
    thread but the audio thread. */
class SharedJobs
{
public:
    /** Jobs 0 to count - 1, each run by runJob (index); shouldStop is asked before each claim and
        stops the claiming for good once it says so. */
    SharedJobs (size_t count, std::function<void (size_t)> runJob, std::function<bool()> shouldStop);

    /** Claims the next job and runs it on the calling thread; false when none was left or the
        jobs were stopped. */
    bool runNext();

    /** True while a job waits to be claimed and the jobs have not been stopped. */
    bool hasUnclaimed() const noexcept;

    /** True when the jobs were stopped before every one was claimed. */
    bool wasStopped() const noexcept { return isStopped.load(); }

    /** Raised once the jobs are stopped: a job running then may look at it to give its work up
        midway (its result would be dropped). */
    const std::atomic<bool>& stopFlag() const noexcept { return isStopped; }

    /** Stops the claiming for good, as shouldStop does, and wakes the owner's waits at once. */
    void stop();

    /** Returns true once no thread runs one of these jobs any more (a claimed one or a second
        run). Once every job has run to its end at least once, or the jobs are stopped, it waits no
        longer for threads the scheduler leaves without a core: it returns false when, over a look
        of the given length, each job still running had less than a quarter of the time on a core
        on the thread that claimed it. Those threads may then be left to finish on their own. */
    bool waitUntilNoneRunsOrOnlyStarved (std::chrono::milliseconds look);

    /** Asks the owner of the jobs for more threads: a thread waits for their results. */
    void callForHelp();

    /** Returns once help is called (true), or no job is left to claim or the jobs are stopped
        (false). */
    bool waitForCallOrLastClaim();

    /** What the threads running jobs have had of a core so far, for rescueStarved. */
    struct Watch
    {
        std::chrono::steady_clock::time_point start;
        std::vector<std::pair<size_t, std::chrono::nanoseconds>> cpuTimes;
    };
    Watch watch() const;

    /** Runs again, on the calling thread, one job still running whose thread has had less than a
        quarter of the time since earlier on a core. False when there was none. */
    bool rescueStarved (const Watch& earlier);

private:
    enum State : int
    {
        unclaimed,
        running,
        finished
    };

    struct Job
    {
        std::atomic<int> state { unclaimed };
        /** The CPU clock of the thread that claimed the job, if it has one; both set before state
            becomes running. */
        clockid_t workerClock {};
        bool hasWorkerClock = false;
        std::atomic<bool> isRescued { false };
        /** Set when a run of the job, the first or a second, has come to its end. */
        std::atomic<bool> hasRun { false };
    };

    /** Counts the calling thread in among those running jobs, or out again. */
    void enter();
    void leave();
    /** Runs job index on the calling thread and marks it run. */
    void runAndMark (size_t index);
    /** True when every job has run to its end at least once. */
    bool haveAllRun() const noexcept { return jobsRun.load() == count; }
    /** True when the thread running job, which had cpuTimeThen on its clock, has had less than a
        quarter of elapsed on a core since. False when its clock cannot be read (it has ended). */
    static bool isStarved (const Job& job, std::chrono::nanoseconds cpuTimeThen, std::chrono::steady_clock::duration elapsed);
    /** True when some job of earlier still runs and each one that does is starved. */
    bool areAllRunningStarved (const Watch& earlier) const;

    const size_t count;
    const std::function<void (size_t)> runJob;
    const std::function<bool()> shouldStop;
    std::unique_ptr<Job[]> jobs;
    std::atomic<size_t> nextJob { 0 };
    std::atomic<bool> isStopped { false };
    /** Jobs that have run to their end at least once. */
    std::atomic<size_t> jobsRun { 0 };

    /** Guards runners and isHelpCalled; changes is signalled whenever a runner leaves, help is
        called or the jobs are stopped. */
    std::mutex runnersLock;
    std::condition_variable changes;
    int runners = 0;
    bool isHelpCalled = false;
};
