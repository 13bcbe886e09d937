/*
 * Counts posts on a semaphore until waitFor() or drain() consumes them, so a post made before the
 * wait begins is not lost.
 */
#include "WakeSignal.h"

#include <cerrno>
#include <ctime>

namespace torvel
{
namespace
{
constexpr long nanosecondsPerSecond = 1000000000L;
constexpr long nanosecondsPerMillisecond = 1000000L;
} // namespace

WakeSignal::WakeSignal() noexcept
{
    sem_init (&semaphore, 0, 0);
}

WakeSignal::~WakeSignal()
{
    sem_destroy (&semaphore);
}

void WakeSignal::post() noexcept
{
    sem_post (&semaphore);
}

bool WakeSignal::waitFor (int timeoutMs) noexcept
{
    if (timeoutMs < 0)
    {
        // A signal handler can end the sleep with EINTR, which is no wake-up, so the wait starts
        // again.
        while (sem_wait (&semaphore) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }

    if (timeoutMs == 0)
        return sem_trywait (&semaphore) == 0;

    timespec deadline {};
    clock_gettime (CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long> (timeoutMs % 1000) * nanosecondsPerMillisecond;
    // sem_clockwait rejects a nanosecond field of a full second or more. From 0.7 s, 1500 ms gives
    // 1 s and 1200000000 ns, carried to 2 s and 200000000 ns; both addends are below a second, so
    // one carry is enough.
    if (deadline.tv_nsec >= nanosecondsPerSecond)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= nanosecondsPerSecond;
    }

    // Monotonic, so that a change of the wall clock neither shortens nor stretches the wait.
    while (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

void WakeSignal::drain() noexcept
{
    while (sem_trywait (&semaphore) == 0)
    {
    }
}
} // namespace torvel
