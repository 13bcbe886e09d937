#include "EveryCore.h"

#include "WorkerThreads.h"

#include <algorithm>
#include <thread>

#include <sched.h>

unsigned EveryCore::threadCount()
{
    // The cores this thread may run on, which the threads it starts inherit: a process pinned to
    // some cores (taskset, a container's CPU set) has only those.
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) == 0)
        return static_cast<unsigned> (std::max (1, CPU_COUNT (&allowed)));
    // More cores than a cpu_set_t holds: the machine's count.
    return std::max (1u, std::thread::hardware_concurrency());
}

void EveryCore::run (const std::function<void()>& work)
{
    WorkerThreads helpers;
    // Fewer threads share the same jobs when some cannot be started.
    helpers.start (threadCount() - 1, work, WorkerThreads::Priority::starter);
    work();
    helpers.join();
}
