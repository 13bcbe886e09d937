/*
 * Gives the C counters a C++ scope: construction resets and starts counting on the calling thread,
 * destruction stops it, and the queries read that thread's counters.
 */
#include "LockProbe.h"

#include "LockProbeCounters.h"

namespace lockprobe
{
bool countsLocks() noexcept
{
    return lockprobe_counts_locks() != 0;
}

ScopedCount::ScopedCount() noexcept
{
    lockprobe_start();
}

ScopedCount::~ScopedCount()
{
    lockprobe_stop();
}

std::size_t ScopedCount::locks() const noexcept
{
    return lockprobe_locks();
}

std::size_t ScopedCount::waits() const noexcept
{
    return lockprobe_waits();
}

const char* ScopedCount::firstLock() const noexcept
{
    return lockprobe_first_lock();
}

const char* ScopedCount::firstWait() const noexcept
{
    return lockprobe_first_wait();
}

std::array<const void*, ScopedCount::maxWaitedObjects> ScopedCount::waitedObjects() const noexcept
{
    static_assert (maxWaitedObjects == LOCKPROBE_MAX_WAITED_OBJECTS);
    // Cleared first because the call fills only as many entries as there were waits: after 3
    // waits, the last 5 stay nullptr.
    std::array<const void*, maxWaitedObjects> objects {};
    lockprobe_waited_objects (objects.data(), objects.size());
    return objects;
}
} // namespace lockprobe
