#include "EveryCore.h"

#include "WorkerThreads.h"

#include <algorithm>
#include <thread>

unsigned EveryCore::threadCount()
{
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
