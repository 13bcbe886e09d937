#include "Vst2GuardedEffects.h"

#include "Vst2MessageLoop.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
/** Vst2GuardedEffects::hasExitBegun. Needs no destruction, so it outlives every static. */
std::atomic<bool> exitHasBegun { false };

/** The work of the exit watches, once the process has begun to exit. */
void beginTheExit()
{
    exitHasBegun.store (true);
    Vst2GuardedEffects::get().stopTheLoopsAtExit();
}

/** Lives on the main thread from its first call into an effect until that thread exits, and keeps
    the library loaded as long (Vst2GuardedEffects::watchForExitOnTheMainThread). */
struct MainThreadExitWatch
{
    ~MainThreadExitWatch() { beginTheExit(); }
};
} // namespace

Vst2GuardedEffects& Vst2GuardedEffects::get()
{
    static Vst2GuardedEffects records;
    return records;
}

Vst2GuardedEffects::~Vst2GuardedEffects()
{
    exitHasBegun.store (true);

    std::vector<std::shared_ptr<Vst2MessageLoop>> loops;
    bool isAnyTaken = false;
    for (auto* record = head.load(); record != nullptr; record = record->next)
    {
        isAnyTaken = isAnyTaken || record->isTaken.load();
        if (record->messageLoop != nullptr)
            loops.push_back (std::move (record->messageLoop));
    }

    if (isAnyTaken)
    {
        Vst2MessageLoop::letGoAtExit (std::move (loops));
        return;
    }

    for (auto* record = head.exchange (nullptr); record != nullptr;)
        delete std::exchange (record, record->next);
}

bool Vst2GuardedEffects::hasExitBegun() noexcept
{
    return exitHasBegun.load();
}

void Vst2GuardedEffects::watchForExitOnTheMainThread()
{
    if (static_cast<pid_t> (syscall (SYS_gettid)) != getpid())
        return;

    thread_local MainThreadExitWatch watch;
    static_cast<void> (watch);
}

void Vst2GuardedEffects::watchForExitAfterTheStaticsMadeSoFar()
{
    // Exit handlers and static destructors run in the reverse order of their coming: this one
    // before every static made so far. The records come before any call here, and go after it.
    get();
    std::atexit (beginTheExit);
}

void Vst2GuardedEffects::stopTheLoopsAtExit()
{
    for (auto* record = head.load(); record != nullptr; record = record->next)
        if (record->isTaken.load() && record->messageLoop != nullptr)
            record->messageLoop->stopThreadAtExit();
}

Vst2GuardedEffect& Vst2GuardedEffects::take()
{
    for (auto* record = head.load (std::memory_order_acquire); record != nullptr; record = record->next)
    {
        bool expected = false;
        if (record->isTaken.compare_exchange_strong (expected, true))
            return *record;
    }

    auto* record = new Vst2GuardedEffect();
    record->isTaken.store (true);
    record->next = head.load();
    while (! head.compare_exchange_weak (record->next, record))
    {
    }
    return *record;
}

Vst2GuardedEffect* Vst2GuardedEffects::find (const Vst2::AEffect* effect) const noexcept
{
    for (auto* record = head.load (std::memory_order_acquire); record != nullptr; record = record->next)
        if (record->effect.load (std::memory_order_acquire) == effect)
            return record;
    return nullptr;
}
