#pragma once

/* The per-thread counters behind lockprobe::ScopedCount, in C because the replaced entry points
   live in LockProbeCounters.c: C++ would have to repeat the C library's throw() declarations. */
#include <stddef.h>

#ifdef __cplusplus
extern "C"
{
#endif

    /** 1 when the entry points are replaced in this build, 0 in sanitizer builds. */
    int lockprobe_counts_locks (void);
    /** Starts counting on this thread from 0. */
    void lockprobe_start (void);
    /** Stops counting on this thread; the counts stay readable. */
    void lockprobe_stop (void);
    /** Calls that took a lock or waited, whether or not they had to wait. */
    size_t lockprobe_locks (void);
    /** Calls that found the lock held or the semaphore empty, condition waits, sleeps and yields. */
    size_t lockprobe_waits (void);
    /** Name of the first entry point counted as a lock (or as a wait), or NULL. */
    const char* lockprobe_first_lock (void);
    const char* lockprobe_first_wait (void);

#ifdef __cplusplus
}
#endif
