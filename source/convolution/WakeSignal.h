#pragma once

#include <semaphore.h>

namespace torvel
{
/** A counting wake-up between threads on a POSIX semaphore: post() never blocks and takes no lock
    (an atomic increment, and a futex wake only when someone sleeps), so the audio thread may use
    it to wake a worker; waitFor() sleeps until a post or a time-out. Posts are hints: waiters
    re-check the state they wait for. */
class WakeSignal
{
public:
    WakeSignal() noexcept;
    ~WakeSignal();

    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;

    /** Non-blocking, lock-free; safe on the audio thread. */
    void post() noexcept;
    /** Consumes one post, waiting up to timeoutMs (negative: without limit). False on time-out. */
    bool waitFor (int timeoutMs) noexcept;
    /** Consumes every pending post without waiting. */
    void drain() noexcept;

private:
    sem_t semaphore;
};
} // namespace torvel
