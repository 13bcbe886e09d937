#include "Vst2ProcessGuard.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace
{
/** Whether the host has switched an effect on or off. Before it says either, the client switches
    itself on at the first process call, as some hosts need. */
enum class Switch
{
    neverSwitched,
    on,
    off
};

/** One effect's callbacks as the client set them, and how the host has switched it. */
struct GuardedEffect
{
    std::atomic<bool> isTaken { false };
    std::atomic<Vst2::AEffect*> effect { nullptr };
    std::atomic<Switch> state { Switch::neverSwitched };

    bool mayProcess() const noexcept { return state.load (std::memory_order_acquire) != Switch::off; }

    Vst2::AEffectDispatcherProc dispatcher = nullptr;
    Vst2::AEffectProcessProc processReplacing = nullptr;
    Vst2::AEffectProcessDoubleProc processDoubleReplacing = nullptr;
    Vst2::AEffectSetParameterProc setParameter = nullptr;
    GuardedEffect* next = nullptr;
};

/** The records of the library's effects: a list that only grows while the library is loaded. */
class GuardedEffects
{
public:
    ~GuardedEffects()
    {
        for (auto* record = head.load(); record != nullptr;)
            delete std::exchange (record, record->next);
    }

    /** A free record, taken for the caller. */
    GuardedEffect& take()
    {
        for (auto* record = head.load (std::memory_order_acquire); record != nullptr; record = record->next)
        {
            bool expected = false;
            if (record->isTaken.compare_exchange_strong (expected, true))
                return *record;
        }

        auto* record = new GuardedEffect();
        record->isTaken.store (true);
        record->next = head.load();
        while (! head.compare_exchange_weak (record->next, record))
        {
        }
        return *record;
    }

    /** The record of an effect, or null. Any thread: lock-free. */
    GuardedEffect* find (const Vst2::AEffect* effect) const noexcept
    {
        for (auto* record = head.load (std::memory_order_acquire); record != nullptr; record = record->next)
            if (record->effect.load (std::memory_order_acquire) == effect)
                return record;
        return nullptr;
    }

private:
    std::atomic<GuardedEffect*> head { nullptr };
};

GuardedEffects& guardedEffects()
{
    static GuardedEffects records;
    return records;
}

template <typename Sample>
void clearOutputs (const Vst2::AEffect* effect, Sample** outputs, int numSamples) noexcept
{
    if (outputs == nullptr || numSamples <= 0)
        return;

    for (int channel = 0; channel < effect->numOutputs; ++channel)
        if (outputs[channel] != nullptr)
            std::fill (outputs[channel], outputs[channel] + numSamples, Sample {});
}
} // namespace

Vst2::AEffect* Vst2ProcessGuard::guard (Vst2::AEffect* effect)
{
    if (effect == nullptr)
        return nullptr;

    auto& record = guardedEffects().take();
    record.dispatcher = effect->dispatcher;
    record.processReplacing = effect->processReplacing;
    record.processDoubleReplacing = effect->processDoubleReplacing;
    record.setParameter = effect->setParameter;
    record.state.store (Switch::neverSwitched);
    record.effect.store (effect, std::memory_order_release);

    effect->dispatcher = dispatch;
    effect->processReplacing = processReplacing;
    if (effect->processDoubleReplacing != nullptr)
        effect->processDoubleReplacing = processDoubleReplacing;
    effect->setParameter = setParameter;
    return effect;
}

Vst2::VstIntPtr Vst2ProcessGuard::dispatch (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt)
{
    auto* record = guardedEffects().find (effect);
    if (record == nullptr)
        return 0;

    const auto dispatcher = record->dispatcher;
    if (opcode == Vst2::effMainsChanged && value == 0)
        record->state.store (Switch::off);

    if (opcode == Vst2::effClose)
    {
        // The client deletes the effect: its record is free again from here on.
        record->state.store (Switch::off);
        record->effect.store (nullptr);
        record->isTaken.store (false);
        return dispatcher (effect, opcode, index, value, ptr, opt);
    }

    if (opcode == Vst2::effEditClose)
        deleteEditorNow (effect);

    const auto result = dispatcher (effect, opcode, index, value, ptr, opt);
    if (opcode == Vst2::effMainsChanged && value != 0)
        record->state.store (Switch::on, std::memory_order_release);
    return result;
}

void Vst2ProcessGuard::processReplacing (Vst2::AEffect* effect, float** inputs, float** outputs, int numSamples)
{
    const auto* record = guardedEffects().find (effect);
    if (record != nullptr && record->mayProcess())
        record->processReplacing (effect, inputs, outputs, numSamples);
    else
        clearOutputs (effect, outputs, numSamples);
}

void Vst2ProcessGuard::processDoubleReplacing (Vst2::AEffect* effect, double** inputs, double** outputs, int numSamples)
{
    const auto* record = guardedEffects().find (effect);
    if (record != nullptr && record->mayProcess())
        record->processDoubleReplacing (effect, inputs, outputs, numSamples);
    else
        clearOutputs (effect, outputs, numSamples);
}

void Vst2ProcessGuard::setParameter (Vst2::AEffect* effect, int index, float value)
{
    const auto* record = guardedEffects().find (effect);
    if (record == nullptr || ! std::isfinite (value))
        return;

    record->setParameter (effect, index, std::clamp (value, 0.0f, 1.0f));
}
