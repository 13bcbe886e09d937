#include "WorkerThreads.h"

#include "engine/KeptForTheProcess.h"

#include <mutex>
#include <system_error>
#include <utility>

#include <cerrno>

#include <dlfcn.h>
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
/** Keeps the library that holds this code loaded until the process ends, whatever the host
    unloads: an unloading then neither runs its finalisers nor unmaps it. Only where the loader
    holds none of its locks (never from a finaliser that an unloading runs). */
void keepThisLibraryLoaded()
{
    Dl_info library {};
    if (dladdr (reinterpret_cast<void*> (&keepThisLibraryLoaded), &library) != 0 && library.dli_fname != nullptr)
        dlopen (library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

/** The threads left to finish on their own, of every owner. Each is joined once it is found to
    have ended. Every thread left behind has been told to stop and leaves within a moment (a skin
    decode gives its image up between two rows); what it still touches is its own (leaveBehind).

    As the library that holds this code is unloaded, its finalisers run first (the compiler's own
    function that destroys its static objects comes first in the library's list of finalisers, and
    the list runs from its end): every thread is joined there (endEveryThreadLeftBehind), so that
    none still runs code that is then unmapped.

    A process that exits destroys the library's static objects first and runs the finalisers last.
    It waits for none of these threads: as the static objects go (staticObjectsGo), a thread still
    left keeps the library loaded to the end of the process, so that a host that unloads it from
    an exit handler of its own unmaps nothing under the thread, and so does a thread left behind
    after that (a host that closes its last organ as it exits); the finalisers then let every
    thread go (detach), and each ends with the process.

    A child that a host forked takes none of them, nor their lock: they are its parent's, and one
    of its parent's threads may have held the lock as the host forked. Kept for the process, so
    that it outlives every static object. */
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
        bool isExiting = false;
        {
            const std::lock_guard<std::mutex> scope (lock);
            left.push_back ({ std::move (thread), std::move (hasEnded) });
            isExiting = haveStaticObjectsGone;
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
        if (isExiting)
            keepThisLibraryLoaded();
        // Their work is done: each has only to return.
        for (auto& endedThread : ended)
            endedThread.join();
    }

    /** As the library's static objects go: before its finalisers when the process exits, after
        them when the library is unloaded (every thread has been joined then). */
    void staticObjectsGo()
    {
        if (getpid() != process)
            return;
        bool isAnyLeft = false;
        {
            const std::lock_guard<std::mutex> scope (lock);
            haveStaticObjectsGone = true;
            isAnyLeft = ! left.empty();
        }
        if (isAnyLeft)
            keepThisLibraryLoaded();
    }

    /** As the library's finalisers run: joins every thread left behind, or lets every one go
        when the process exits. */
    void endEvery()
    {
        if (getpid() != process)
            return;

        std::vector<Left> all;
        bool isExiting = false;
        {
            const std::lock_guard<std::mutex> scope (lock);
            all.swap (left);
            isExiting = haveStaticObjectsGone;
        }
        for (auto& each : all)
        {
            if (isExiting)
                each.thread.detach();
            else
                each.thread.join();
        }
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
    bool haveStaticObjectsGone = false;
    const pid_t process = getpid();
};

/** Tells ThreadsLeftBehind as the library's static objects go: its destructor is registered as the
    library loads, so it runs with them. */
struct StaticObjectsWatch
{
    StaticObjectsWatch() = default;
    ~StaticObjectsWatch() { ThreadsLeftBehind::get().staticObjectsGo(); }
    StaticObjectsWatch (const StaticObjectsWatch&) = delete;
    StaticObjectsWatch& operator= (const StaticObjectsWatch&) = delete;
};
const StaticObjectsWatch staticObjectsWatch;

/** Run by the loader as it unloads the library, before the library's static objects go; at the
    very end of the process otherwise, after they went. */
__attribute__ ((destructor)) void endEveryThreadLeftBehind()
{
    ThreadsLeftBehind::get().endEvery();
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
