#pragma once

/* The per-thread counters behind lockprobe::ScopedCount, in C because the replaced entry points
   live in LockProbeCounters.c: C++ would have to repeat the C library's throw() declarations. */
#include <stddef.h>

/* How many waited-for objects a count keeps: those of its first waits. */
#define LOCKPROBE_MAX_WAITED_OBJECTS 8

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
    /** Copies the objects of the first waits (at most LOCKPROBE_MAX_WAITED_OBJECTS and maxObjects)
        in order into objects: the mutex, read-write lock or semaphore waited for, NULL for a
        condition wait, sleep or yield. Returns how many it copied. */
    size_t lockprobe_waited_objects (const void** objects, size_t maxObjects);

#ifdef __cplusplus
}
#endif
