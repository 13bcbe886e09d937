#include "WorkerThreads.h"

#include "engine/KeptForTheProcess.h"

#include <mutex>
#include <system_error>
#include <utility>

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

namespace
{
/** The threads left to finish on their own, of every owner. Each is joined once it is found to
    have ended, and every one as the library that holds this code is unloaded, before any of its
    static objects goes (joinEveryThreadLeftBehind), so that none still runs its code or uses its
    objects then. A child that a host forked joins none: they are its parent's. Kept for the
    process, so that it outlives every static object. */
class ThreadsLeftBehind
{
public:
    static ThreadsLeftBehind& get()
    {
        static auto* const threads = torvel::keptForTheProcess (new ThreadsLeftBehind());
        return *threads;
    }

    /** Takes thread, which sets hasEnded once its work is done, and joins those that have ended. */
    void add (std::thread thread, std::shared_ptr<std::atomic<bool>> hasEnded)
    {
        std::vector<std::thread> ended;
        {
            const std::lock_guard<std::mutex> scope (lock);
            left.push_back ({ std::move (thread), std::move (hasEnded) });
            for (auto it = left.begin(); it != left.end();)
            {
                if (! it->hasEnded->load())
                {
                    ++it;
                    continue;
                }
                ended.push_back (std::move (it->thread));
                it = left.erase (it);
            }
        }
        // Their work is done: each has only to return.
        for (auto& endedThread : ended)
            endedThread.join();
    }

    void joinEvery()
    {
        // A forked child has none of these threads, and one of its parent's may have held the
        // lock as the host forked: the child takes neither the lock nor the list. The list is
        // kept for the process, so its threads are never destroyed unjoined.
        if (getpid() != process)
            return;

        std::vector<Left> all;
        {
            const std::lock_guard<std::mutex> scope (lock);
            all.swap (left);
        }
        for (auto& each : all)
            each.thread.join();
    }

private:
    struct Left
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> hasEnded;
    };

    ThreadsLeftBehind() = default;

    std::mutex lock;
    std::vector<Left> left;
    const pid_t process = getpid();
};

/** Run by the loader as it unloads the library, before the library's static objects go (the
    compiler's own function that destroys them comes first in the library's list of finalisers, and
    the list runs from its end); at the very end of the process otherwise. */
__attribute__ ((destructor)) void joinEveryThreadLeftBehind()
{
    ThreadsLeftBehind::get().joinEvery();
}
} // namespace

WorkerThreads::~WorkerThreads()
{
    join();
}

unsigned WorkerThreads::start (unsigned count, const std::function<void()>& work, Priority priority)
{
    // Room first: a thread once started must find its place.
    threads.reserve (threads.size() + count);
    unsigned started = 0;
    for (; started < count; ++started)
    {
        try
        {
            auto hasEnded = std::make_shared<std::atomic<bool>> (false);
            std::thread thread ([work, priority, hasEnded] {
                settleCallingThread (priority);
                work();
                hasEnded->store (true);
            });
            threads.push_back ({ std::move (thread), std::move (hasEnded) });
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
    for (auto& worker : threads)
        worker.thread.join();
    threads.clear();
}

void WorkerThreads::leaveBehind()
{
    for (auto& worker : threads)
        ThreadsLeftBehind::get().add (std::move (worker.thread), std::move (worker.hasEnded));
    threads.clear();
}
