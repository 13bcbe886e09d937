#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

/** The helper threads of a skin pass: started in batches, each running one piece of work, and
    joined together. Each names itself "CantifloraSkin"; one asked to run at a low priority raises
    its own nice value, and only its own (Linux keeps it per thread), so that a thread of the host
    that shares its core gets nine tenths of it. Nothing process-wide changes: the host's threads
    keep theirs. Threads that cannot be started are left out (start says how many could). One owner
    starts and joins them, or leaves them behind; any thread but the audio thread. */
class WorkerThreads
{
public:
    enum class Priority
    {
        /** The priority of the thread that starts them. */
        starter,
        /** lowNice above the starter's. */
        low
    };

    WorkerThreads() = default;
    /** Joins every thread. */
    ~WorkerThreads();

    /** The nice value a low-priority thread adds to its own: at 10 its weight is a tenth of a
        default thread's. Lower still (SCHED_IDLE, nice 19) a busy machine can leave it without a
        core for minutes, and a pass that no reader waits for must still end. */
    static constexpr int lowNice = 10;

    /** Starts count threads running work at priority; returns how many could be started. */
    unsigned start (unsigned count, const std::function<void()>& work, Priority priority);

    /** Returns once every thread started has returned from its work. */
    void join();

    /** Lets every thread started finish its work on its own, unwaited for. Its work must have
        been told to stop, so that the thread has nothing left to give and leaves soon, and must
        own all it touches by then (nothing static of the library's). Such a thread is joined
        later: by a later leaveBehind once it has ended, and at the latest as the library that
        holds this code is unloaded, before its static objects go, so that none runs code that is
        being unloaded. A process that exits with the library loaded waits for none: they end
        with it, and the library stays loaded until they do. */
    void leaveBehind();

    WorkerThreads (const WorkerThreads&) = delete;
    WorkerThreads& operator= (const WorkerThreads&) = delete;

private:
    struct Worker
    {
        std::thread thread;
        /** Set once the thread has returned from its work. */
        std::shared_ptr<std::atomic<bool>> hasEnded;
    };

    std::vector<Worker> threads;
};
