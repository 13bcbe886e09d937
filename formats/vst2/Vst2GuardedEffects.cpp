#include "Vst2GuardedEffects.h"

#include "Vst2MessageLoop.h"

#include <utility>
#include <vector>

Vst2GuardedEffects& Vst2GuardedEffects::get()
{
    static Vst2GuardedEffects records;
    return records;
}

Vst2GuardedEffects::~Vst2GuardedEffects()
{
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

    for (auto* record = head.load(); record != nullptr;)
        delete std::exchange (record, record->next);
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
