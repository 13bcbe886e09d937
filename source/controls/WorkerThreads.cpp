#include "WorkerThreads.h"

#include <system_error>

#include <cerrno>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
/** At most 15 characters, which is all the kernel keeps of a thread's name. */
constexpr const char* workerName = "CantifloraSkin";

void settleCallingThread (WorkerThreads::Priority priority)
{
    pthread_setname_np (pthread_self(), workerName);
    if (priority == WorkerThreads::Priority::low)
    {
        // This thread only: Linux keeps a nice value per thread, and a kernel thread id names one.
        // Where it cannot be had, the work runs all the same.
        const auto thread = static_cast<id_t> (syscall (SYS_gettid));
        errno = 0;
        const int current = getpriority (PRIO_PROCESS, thread);
        if (errno == 0)
            setpriority (PRIO_PROCESS, thread, current + WorkerThreads::lowNice);
    }
}
} // namespace

WorkerThreads::~WorkerThreads()
{
    join();
}

unsigned WorkerThreads::start (unsigned count, const std::function<void()>& work, Priority priority)
{
    unsigned started = 0;
    for (; started < count; ++started)
    {
        try
        {
            threads.emplace_back ([work, priority] {
                settleCallingThread (priority);
                work();
            });
        }
        catch (const std::system_error&)
        {
            break;
        }
    }
    return started;
}

void WorkerThreads::join()
{
    for (auto& thread : threads)
        thread.join();
    threads.clear();
}
