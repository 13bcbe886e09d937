#include "SharedJobs.h"

#include <algorithm>
#include <utility>

#include <pthread.h>

namespace
{
/** The CPU time a thread's clock shows; nothing when the thread has gone. */
bool cpuTimeOf (clockid_t clock, std::chrono::nanoseconds& time)
{
    timespec now {};
    if (clock_gettime (clock, &now) != 0)
        return false;
    time = std::chrono::seconds (now.tv_sec) + std::chrono::nanoseconds (now.tv_nsec);
    return true;
}

/** A thread that had less than this share of the time on a core is left waiting by the scheduler. */
constexpr int starvedShareDivisor = 4;
} // namespace

SharedJobs::SharedJobs (size_t jobCount, std::function<void (size_t)> run, std::function<bool()> stop)
    : count (jobCount)
    , runJob (std::move (run))
    , shouldStop (std::move (stop))
    , jobs (new Job[jobCount])
{
}

void SharedJobs::enter()
{
    const std::lock_guard<std::mutex> scope (runnersLock);
    ++runners;
}

void SharedJobs::leave()
{
    {
        const std::lock_guard<std::mutex> scope (runnersLock);
        --runners;
    }
    changes.notify_all();
}

bool SharedJobs::hasUnclaimed() const noexcept
{
    return ! isStopped.load() && nextJob.load() < count;
}

bool SharedJobs::runNext()
{
    // Counted in before claiming, so that waitUntilNoneRuns cannot miss a job claimed just now.
    enter();
    const auto index = nextJob.fetch_add (1);
    bool didRun = false;
    if (index < count)
    {
        auto& job = jobs[index];
        if (isStopped.load() || shouldStop())
        {
            isStopped = true;
            job.state = finished;
        }
        else
        {
            // Without its clock, a job's thread is never taken for starved.
            job.hasWorkerClock = pthread_getcpuclockid (pthread_self(), &job.workerClock) == 0;
            job.state = running;
            runAndMark (index);
            job.state = finished;
            didRun = true;
        }
    }
    leave();
    return didRun;
}

void SharedJobs::runAndMark (size_t index)
{
    runJob (index);
    if (! jobs[index].hasRun.exchange (true))
        ++jobsRun;
}

void SharedJobs::stop()
{
    {
        const std::lock_guard<std::mutex> scope (runnersLock);
        isStopped = true;
    }
    changes.notify_all();
}

bool SharedJobs::waitUntilNoneRunsOrOnlyStarved (std::chrono::milliseconds look)
{
    std::unique_lock<std::mutex> lock (runnersLock);
    for (;;)
    {
        // Until every job has run, a runner's result is still wanted: wait for it. The last run
        // to end, and a stop, signal as they come.
        changes.wait (lock, [this] { return runners == 0 || haveAllRun() || isStopped.load(); });
        if (runners == 0)
            return true;

        lock.unlock();
        const auto earlier = watch();
        lock.lock();
        if (changes.wait_for (lock, look, [this] { return runners == 0; }))
            return true;

        lock.unlock();
        const bool starved = areAllRunningStarved (earlier);
        lock.lock();
        if (starved)
            return false;
    }
}

void SharedJobs::callForHelp()
{
    {
        const std::lock_guard<std::mutex> scope (runnersLock);
        if (std::exchange (isHelpCalled, true))
            return;
    }
    changes.notify_all();
}

bool SharedJobs::waitForCallOrLastClaim()
{
    // The last claim is made by a runner, which signals when it leaves; so is a stop, whether a
    // runner finds it or stop makes it.
    std::unique_lock<std::mutex> lock (runnersLock);
    changes.wait (lock, [this] { return isHelpCalled || ! hasUnclaimed(); });
    return isHelpCalled;
}

SharedJobs::Watch SharedJobs::watch() const
{
    Watch result;
    result.start = std::chrono::steady_clock::now();
    const auto claimed = std::min (nextJob.load(), count);
    for (size_t index = 0; index < claimed; ++index)
    {
        std::chrono::nanoseconds time {};
        const auto& job = jobs[index];
        if (job.state.load() == running && job.hasWorkerClock && cpuTimeOf (job.workerClock, time))
            result.cpuTimes.emplace_back (index, time);
    }
    return result;
}

bool SharedJobs::isStarved (const Job& job, std::chrono::nanoseconds cpuTimeThen, std::chrono::steady_clock::duration elapsed)
{
    std::chrono::nanoseconds cpuTimeNow {};
    if (! cpuTimeOf (job.workerClock, cpuTimeNow))
        return false;
    return (cpuTimeNow - cpuTimeThen) * starvedShareDivisor < elapsed;
}

bool SharedJobs::areAllRunningStarved (const Watch& earlier) const
{
    const auto elapsed = std::chrono::steady_clock::now() - earlier.start;
    bool isAnyRunning = false;
    for (const auto& [index, cpuTimeThen] : earlier.cpuTimes)
    {
        const auto& job = jobs[index];
        if (job.state.load() != running)
            continue;
        if (! isStarved (job, cpuTimeThen, elapsed))
            return false;
        isAnyRunning = true;
    }
    return isAnyRunning;
}

bool SharedJobs::rescueStarved (const Watch& earlier)
{
    const auto elapsed = std::chrono::steady_clock::now() - earlier.start;
    for (const auto& [index, cpuTimeThen] : earlier.cpuTimes)
    {
        auto& job = jobs[index];
        if (job.state.load() != running || ! isStarved (job, cpuTimeThen, elapsed) || job.isRescued.exchange (true))
            continue;

        // Counted in first: once the job is seen still running, the pass cannot have ended.
        enter();
        if (job.state.load() == running)
            runAndMark (index);
        leave();
        return true;
    }
    return false;
}
