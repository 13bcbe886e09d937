#include "Vst2ProcessGuard.h"

#include "Vst2MessageLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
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
    std::atomic<Vst2::audioMasterCallback> host { nullptr };
    std::shared_ptr<Vst2MessageLoop> messageLoop;

    // Window requests of the loop's thread, kept for the host's next effEditIdle.
    std::atomic<bool> sizeRequested { false };
    std::atomic<std::uint64_t> requestedSize { 0 };
    std::atomic<bool> displayUpdateRequested { false };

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

/** The host's callback of the effect the calling thread is building: the client calls the host
    before the effect has a record. */
thread_local Vst2::audioMasterCallback hostOfEffectInTheMaking = nullptr;

/** The host calls that reach the client's message-thread state. */
bool needsHostCallLock (int opcode, int index, Vst2::VstIntPtr value) noexcept
{
    switch (opcode)
    {
        case Vst2::effOpen:
        case Vst2::effClose:
        case Vst2::effSetProgram:
        case Vst2::effSetProgramName:
        case Vst2::effEditGetRect:
        case Vst2::effEditOpen:
        case Vst2::effEditClose:
        case Vst2::effGetChunk:
        case Vst2::effSetChunk:
            return true;
        case Vst2::effVendorSpecific:
            // The content scale a host sets for the editor ('PreS', 'AeCs'); the client answers
            // its other vendor calls without the message thread.
            return index == 0x50726553 && value == 0x41654373;
        default:
            return false;
    }
}

std::uint64_t packSize (int width, Vst2::VstIntPtr height) noexcept
{
    return (static_cast<std::uint64_t> (static_cast<std::uint32_t> (width)) << 32) | static_cast<std::uint32_t> (height);
}

/** Makes the window requests the loop's thread kept, from the host's thread. */
void passKeptWindowRequests (Vst2::AEffect* effect, GuardedEffect& record)
{
    const auto host = record.host.load();
    if (host == nullptr)
        return;

    if (record.sizeRequested.exchange (false))
    {
        const auto size = record.requestedSize.load();
        host (effect, Vst2::audioMasterSizeWindow, static_cast<int> (static_cast<std::uint32_t> (size >> 32)), static_cast<Vst2::VstIntPtr> (static_cast<std::int32_t> (size & 0xffffffffu)), nullptr, 0.0f);
    }

    if (record.displayUpdateRequested.exchange (false))
        host (effect, Vst2::audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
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

Vst2::AEffect* Vst2ProcessGuard::create (EntryPoint clientEntry, Vst2::audioMasterCallback hostCallback)
{
    auto messageLoop = Vst2MessageLoop::acquire();
    const Vst2MessageLoop::HostCallLock lock;

    hostOfEffectInTheMaking = hostCallback;
    auto* effect = clientEntry (callHost);
    hostOfEffectInTheMaking = nullptr;
    if (effect == nullptr)
        return nullptr;

    auto& record = guardedEffects().take();
    record.host.store (hostCallback);
    record.messageLoop = std::move (messageLoop);
    record.sizeRequested.store (false);
    record.displayUpdateRequested.store (false);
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

    if (opcode == Vst2::effEditIdle)
    {
        // The loop's thread runs the client's loop; the host's idle call delivers what it kept.
        passKeptWindowRequests (effect, *record);
        return 0;
    }

    if (opcode == Vst2::effClose)
    {
        // The client deletes the effect: its record is free again from here on. The loop goes
        // after the lock, since the last effect's loop joins its thread.
        auto messageLoop = std::move (record->messageLoop);
        Vst2::VstIntPtr result = 0;
        {
            const Vst2MessageLoop::HostCallLock lock;
            record->state.store (Switch::off);
            record->effect.store (nullptr);
            record->host.store (nullptr);
            record->isTaken.store (false);
            result = dispatcher (effect, opcode, index, value, ptr, opt);
        }
        return result;
    }

    if (opcode == Vst2::effEditGetRect)
    {
        // A host that asks for the editor's size hears of the size it was asked for first.
        passKeptWindowRequests (effect, *record);
    }

    if (needsHostCallLock (opcode, index, value))
    {
        const Vst2MessageLoop::HostCallLock lock;
        if (opcode == Vst2::effEditClose)
            deleteEditorNow (effect);
        return dispatcher (effect, opcode, index, value, ptr, opt);
    }

    const auto result = dispatcher (effect, opcode, index, value, ptr, opt);
    if (opcode == Vst2::effMainsChanged && value != 0)
        record->state.store (Switch::on, std::memory_order_release);
    return result;
}

Vst2::VstIntPtr Vst2ProcessGuard::callHost (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt)
{
    auto* record = effect != nullptr ? guardedEffects().find (effect) : nullptr;
    const auto host = record != nullptr ? record->host.load() : hostOfEffectInTheMaking;
    if (host == nullptr)
        return 0;

    if (record != nullptr && Vst2MessageLoop::isLoopThread())
    {
        if (opcode == Vst2::audioMasterSizeWindow)
        {
            record->requestedSize.store (packSize (index, value));
            record->sizeRequested.store (true);
            return 1;
        }

        if (opcode == Vst2::audioMasterUpdateDisplay)
        {
            record->displayUpdateRequested.store (true);
            return 1;
        }
    }

    return host (effect, opcode, index, value, ptr, opt);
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
