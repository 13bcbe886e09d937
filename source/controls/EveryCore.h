#pragma once

#include <functional>

/** Runs one piece of work on every core at once: on the calling thread and on one helper thread per
    further core the calling thread may run on (its CPU affinity, WorkerThreads), returning when
    every copy has returned. The work shares its jobs out itself (an atomic counter, say). Helpers
    that cannot be started are simply left out. Any thread but the audio thread: it starts and joins
    threads. */
class EveryCore
{
public:
    static void run (const std::function<void()>& work);

    /** How many threads run the work: the cores the calling thread may run on, at least one. */
    static unsigned threadCount();
};
