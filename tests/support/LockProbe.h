#pragma once

#include <array>
#include <cstddef>

/** Watches the calling thread for calls that lock or wait, for the tests: this test program
    replaces the POSIX entry points that take a lock or wait (mutex lock, read-write lock,
    semaphore wait, condition wait, each with its timed forms, and the sleeps and yields a spinning
    lock falls back to) with versions that count and then forward to the C library.

    ScopedCount counts what this thread calls while it lives. locks() counts every such call;
    waits() counts the calls that found the lock held or the semaphore empty, and every condition
    wait, sleep and yield: the calls that made the thread wait for another one. A lock taken while
    it happens to be free is a lock but not a wait.

    Sanitizer builds replace nothing (their runtimes intercept the same functions);
    countsLocks() then says false and every count stays 0. */
namespace lockprobe
{
/** True when this build counts lock and wait calls. */
bool countsLocks() noexcept;

class ScopedCount
{
public:
    ScopedCount() noexcept;
    ~ScopedCount();
    ScopedCount (const ScopedCount&) = delete;
    ScopedCount& operator= (const ScopedCount&) = delete;

    std::size_t locks() const noexcept;
    std::size_t waits() const noexcept;
    /** Names of the first entry points counted (static texts), or nullptr when none was. */
    const char* firstLock() const noexcept;
    const char* firstWait() const noexcept;

    /** What the first waits waited for, in order: the mutex, read-write lock or semaphore, or
        nullptr for a condition wait, sleep or yield. Holds min (waits(), maxWaitedObjects) of
        them; the rest of the array is nullptr. */
    static constexpr std::size_t maxWaitedObjects = 8;
    std::array<const void*, maxWaitedObjects> waitedObjects() const noexcept;
};
} // namespace lockprobe
