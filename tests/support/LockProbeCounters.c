/* Replacements for the POSIX calls that take a lock or wait: each counts the call on its thread
   while counting is on, then forwards to the C library's definition (the next one after this
   program's, found with dlsym). A lock is first tried, so that a call that found it held counts
   as a wait as well as a lock. Sanitizer runtimes intercept the same functions, so sanitizer
   builds replace nothing. */
#define _GNU_SOURCE

#include "LockProbeCounters.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CANTIFLORA_PROBE_LOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CANTIFLORA_PROBE_LOCKS 0
#endif
#endif
#ifndef CANTIFLORA_PROBE_LOCKS
#define CANTIFLORA_PROBE_LOCKS 1
#endif

static _Thread_local int counting = 0;
static _Thread_local size_t lockCount = 0;
static _Thread_local size_t waitCount = 0;
static _Thread_local const char* firstLock = NULL;
static _Thread_local const char* firstWait = NULL;
static _Thread_local const void* waitedObjects[LOCKPROBE_MAX_WAITED_OBJECTS];

int lockprobe_counts_locks (void)
{
    return CANTIFLORA_PROBE_LOCKS;
}

void lockprobe_start (void)
{
    lockCount = 0;
    waitCount = 0;
    firstLock = NULL;
    firstWait = NULL;
    counting = 1;
}

void lockprobe_stop (void)
{
    counting = 0;
}

size_t lockprobe_locks (void)
{
    return lockCount;
}

size_t lockprobe_waits (void)
{
    return waitCount;
}

size_t lockprobe_waited_objects (const void** objects, size_t maxObjects)
{
    size_t n = waitCount < LOCKPROBE_MAX_WAITED_OBJECTS ? waitCount : LOCKPROBE_MAX_WAITED_OBJECTS;
    if (n > maxObjects)
        n = maxObjects;
    for (size_t i = 0; i < n; ++i)
        objects[i] = waitedObjects[i];
    return n;
}

const char* lockprobe_first_lock (void)
{
    return firstLock;
}

const char* lockprobe_first_wait (void)
{
    return firstWait;
}

#if CANTIFLORA_PROBE_LOCKS
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <stdatomic.h>
#include <time.h>
#include <unistd.h>

/* Whether the counted call takes a lock that may be held elsewhere; a wait is counted as both.
   object: the lock or semaphore waited for, NULL for a condition wait, sleep or yield. */
static void note (const char* name, int waited, const void* object)
{
    if (! counting)
        return;
    if (lockCount++ == 0)
        firstLock = name;
    if (! waited)
        return;
    if (waitCount == 0)
        firstWait = name;
    if (waitCount < LOCKPROBE_MAX_WAITED_OBJECTS)
        waitedObjects[waitCount] = object;
    ++waitCount;
}

/* The C library's definition, looked up once per entry point. dlsym takes only the dynamic
   linker's own lock, which is none of these entry points. */
static void* next (_Atomic (void*)* cache, const char* name)
{
    void* function = atomic_load_explicit (cache, memory_order_acquire);
    if (function == NULL)
    {
        function = dlsym (RTLD_NEXT, name);
        atomic_store_explicit (cache, function, memory_order_release);
    }
    return function;
}

#define CANTIFLORA_DECLARE(name) static _Atomic (void*) original_##name = NULL;

CANTIFLORA_DECLARE (pthread_mutex_trylock)
CANTIFLORA_DECLARE (pthread_rwlock_tryrdlock)
CANTIFLORA_DECLARE (pthread_rwlock_trywrlock)
CANTIFLORA_DECLARE (sem_trywait)

/* A lock that is tried first: free, it is a lock only; held (or empty), the call waits. */
#define CANTIFLORA_TRIED(name, tryName, parameters, first, arguments)                 \
    CANTIFLORA_DECLARE (name)                                                         \
    int name parameters                                                               \
    {                                                                                 \
        if (counting)                                                                 \
        {                                                                             \
            if (((int (*) (void*))next (&original_##tryName, #tryName)) (first) == 0) \
            {                                                                         \
                note (#name, 0, first);                                               \
                return 0;                                                             \
            }                                                                         \
            note (#name, 1, first);                                                   \
        }                                                                             \
        return ((int (*) parameters)next (&original_##name, #name))arguments;         \
    }

/* A call that always waits: a condition wait, a sleep or a yield. */
#define CANTIFLORA_WAITS(name, parameters, arguments)                         \
    CANTIFLORA_DECLARE (name)                                                 \
    int name parameters                                                       \
    {                                                                         \
        note (#name, 1, NULL);                                                \
        return ((int (*) parameters)next (&original_##name, #name))arguments; \
    }

CANTIFLORA_TRIED (pthread_mutex_lock, pthread_mutex_trylock, (pthread_mutex_t * m), m, (m))
CANTIFLORA_TRIED (pthread_mutex_timedlock, pthread_mutex_trylock, (pthread_mutex_t * m, const struct timespec* t), m, (m, t))
CANTIFLORA_TRIED (pthread_mutex_clocklock, pthread_mutex_trylock, (pthread_mutex_t * m, clockid_t c, const struct timespec* t), m, (m, c, t))
CANTIFLORA_TRIED (pthread_rwlock_rdlock, pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), l, (l))
CANTIFLORA_TRIED (pthread_rwlock_wrlock, pthread_rwlock_trywrlock, (pthread_rwlock_t * l), l, (l))
CANTIFLORA_TRIED (pthread_rwlock_timedrdlock, pthread_rwlock_tryrdlock, (pthread_rwlock_t * l, const struct timespec* t), l, (l, t))
CANTIFLORA_TRIED (pthread_rwlock_timedwrlock, pthread_rwlock_trywrlock, (pthread_rwlock_t * l, const struct timespec* t), l, (l, t))
CANTIFLORA_TRIED (sem_wait, sem_trywait, (sem_t * s), s, (s))
CANTIFLORA_TRIED (sem_timedwait, sem_trywait, (sem_t * s, const struct timespec* t), s, (s, t))
CANTIFLORA_TRIED (sem_clockwait, sem_trywait, (sem_t * s, clockid_t c, const struct timespec* t), s, (s, c, t))
CANTIFLORA_WAITS (pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
CANTIFLORA_WAITS (pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
CANTIFLORA_WAITS (pthread_cond_clockwait, (pthread_cond_t * c, pthread_mutex_t* m, clockid_t k, const struct timespec* t), (c, m, k, t))
CANTIFLORA_WAITS (nanosleep, (const struct timespec* t, struct timespec* r), (t, r))
CANTIFLORA_WAITS (clock_nanosleep, (clockid_t c, int f, const struct timespec* t, struct timespec* r), (c, f, t, r))
CANTIFLORA_WAITS (usleep, (useconds_t u), (u))
CANTIFLORA_WAITS (sched_yield, (void), ())
#endif
