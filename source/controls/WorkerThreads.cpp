#include "WorkerThreads.h"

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

/** The threads left to finish on their own, of every owner. Each is joined once it is found to
    have ended, and every one when the static objects of the library that holds this code go (the
    host unloads it, or the process exits): no thread of ours then still runs its code. A child that
    a host forked joins none: they are its parent's. */
class WorkerThreads::LeftBehind
{
public:
    static LeftBehind& get()
    {
        static LeftBehind threads;
        return threads;
    }

    void add (std::vector<Worker>& workers)
    {
        std::vector<Worker> ended;
        {
            const std::lock_guard<std::mutex> scope (lock);
            for (auto& worker : workers)
                left.push_back (std::move (worker));
            for (auto it = left.begin(); it != left.end();)
            {
                if (! it->hasEnded->load())
                {
                    ++it;
                    continue;
                }
                ended.push_back (std::move (*it));
                it = left.erase (it);
            }
        }
        // Their work is done: each has only to return.
        for (auto& worker : ended)
            worker.thread.join();
    }

    ~LeftBehind()
    {
        const bool isOwnProcess = getpid() == process;
        for (auto& worker : left)
        {
            if (isOwnProcess)
                worker.thread.join();
            else
                worker.thread.detach();
        }
    }

private:
    LeftBehind() = default;

    std::mutex lock;
    std::vector<Worker> left;
    const pid_t process = getpid();
};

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
    if (threads.empty())
        return;

    LeftBehind::get().add (threads);
    threads.clear();
}
