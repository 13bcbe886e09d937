#include "Vst2ProcessGuard.h"

#include "Vst2GuardedEffects.h"
#include "Vst2MessageLoop.h"

#include "core/OutsideEnvironment.h"
#include "core/OutsideText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
/** The host's callback of the effect the calling thread is building: the client calls the host
    before the effect has a record. */
thread_local Vst2::audioMasterCallback hostOfEffectInTheMaking = nullptr;

/** The host's calls that reach the client's message-thread state, and so wait for the loop's
    thread; effClose is handled on its own. */
bool waitsForTheLoop (int opcode, int index, Vst2::VstIntPtr value) noexcept
{
    switch (opcode)
    {
        case Vst2::effOpen:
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

/** True for a call that hands the client a text of the host's that is not UTF-8: a typed value
    (effString2Parameter) or a program name. The client makes a string of it unchecked, which
    overruns that string's buffer (torvel::OutsideText); such a text never reaches it, and the
    parameter or program keeps what it had. */
bool carriesTextThatIsNotUtf8 (int opcode, const void* ptr) noexcept
{
    if (opcode != Vst2::effString2Parameter && opcode != Vst2::effSetProgramName)
        return false;
    return ptr != nullptr && ! torvel::OutsideText::isStrictUtf8 (static_cast<const char*> (ptr));
}

/** Answers effEditGetRect with rect, as the client does: the host's pointer, whose address ptr
    is, is set to rect, whose address is also the result. */
Vst2::VstIntPtr answerEditorRect (Vst2::ERect& rect, void* ptr) noexcept
{
    if (ptr != nullptr)
        *static_cast<Vst2::ERect**> (ptr) = &rect;
    return reinterpret_cast<Vst2::VstIntPtr> (&rect);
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

/** Closes effect: what the window kept reaches the host first, when the editor thread closes it;
    the client deletes the effect, and its record is free again from here on. The loop goes after
    the lock, since the last effect's loop joins its thread. */
Vst2::VstIntPtr close (Vst2::AEffect* effect, Vst2GuardedEffect& record, int index, Vst2::VstIntPtr value, void* ptr, float opt)
{
    if (record.handOver.isEditorThread())
        record.handOver.deliver (effect);

    const auto dispatcher = record.dispatcher;
    auto messageLoop = std::move (record.messageLoop);
    const Vst2MessageLoop::HostCallLock lock;
    record.state.store (Vst2Switch::off);
    record.effect.store (nullptr);
    record.handOver.stop();
    record.isTaken.store (false);
    return dispatcher (effect, Vst2::effClose, index, value, ptr, opt);
}

/** Closes effect once the process has begun to exit (Vst2GuardedEffects::hasExitBegun), at once:
    the host hears no more from it and finds it no more. The client, whose deletion needs the
    message loop's thread and JUCE's statics, is left to the process's end, and so its record stays
    taken and keeps the loop as the exit left it. */
Vst2::VstIntPtr closeAtExit (Vst2GuardedEffect& record)
{
    record.state.store (Vst2Switch::off);
    record.effect.store (nullptr);
    record.handOver.stop();
    return 1;
}
} // namespace

Vst2::AEffect* Vst2ProcessGuard::create (EntryPoint clientEntry, Vst2::audioMasterCallback hostCallback)
{
    if (Vst2GuardedEffects::hasExitBegun())
        return nullptr;
    // The client reads the host program's path unchecked when the host switches an effect on (to
    // tell which host it runs in), which overruns on a path that is not UTF-8: such a host gets
    // no effect rather than a damaged heap.
    if (! torvel::OutsideEnvironment::isProgramPathText())
        return nullptr;

    const Vst2HostHandOver::HostCallScope hostCall;
    Vst2GuardedEffects::watchForExitOnTheMainThread();
    auto* effect = createOnTheLoop (clientEntry, hostCallback);
    Vst2MessageLoop::waitForTheThreadToSettle();
    if (effect != nullptr)
        Vst2GuardedEffects::watchForExitAfterTheStaticsMadeSoFar();
    return effect;
}

Vst2::AEffect* Vst2ProcessGuard::createOnTheLoop (EntryPoint clientEntry, Vst2::audioMasterCallback hostCallback)
{
    auto messageLoop = Vst2MessageLoop::acquire();
    const Vst2MessageLoop::HostCallLock lock;

    // A host may make another effect from inside the client's first call to it: that one's calls
    // go to its own host, and this one's, once it is made, to this host again.
    const auto hostOfTheOuterEffect = std::exchange (hostOfEffectInTheMaking, hostCallback);
    auto* effect = clientEntry (callHost);
    hostOfEffectInTheMaking = hostOfTheOuterEffect;
    if (effect == nullptr)
        return nullptr;

    auto& record = Vst2GuardedEffects::get().take();
    record.handOver.start (hostCallback);
    record.messageLoop = std::move (messageLoop);
    record.dispatcher = effect->dispatcher;
    record.processReplacing = effect->processReplacing;
    record.processDoubleReplacing = effect->processDoubleReplacing;
    record.setParameter = effect->setParameter;
    record.state.store (Vst2Switch::neverSwitched);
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
    auto* record = Vst2GuardedEffects::get().find (effect);
    if (record == nullptr)
        return 0;
    // From here on the calls that would wait for the loop's thread, or reach JUCE, return at once.
    if (Vst2GuardedEffects::hasExitBegun())
        return opcode == Vst2::effClose ? closeAtExit (*record) : 0;
    if (carriesTextThatIsNotUtf8 (opcode, ptr))
        return 0;

    const Vst2HostHandOver::HostCallScope hostCall;
    auto& handOver = record->handOver;
    const auto dispatcher = record->dispatcher;

    switch (opcode)
    {
        case Vst2::effEditIdle:
            // The loop's thread runs the client's loop; the host's idle call brings what it kept.
            // Without that thread, the idle call runs the client's loop, as JUCE's client does.
            handOver.noteEditorThread();
            handOver.deliver (effect);
            if (Vst2MessageLoop::isLoopRunning())
                return 0;
            dispatcher (effect, opcode, index, value, ptr, opt);
            handOver.deliver (effect);
            return 0;
        case Vst2::effClose:
            closeEditorFirst (effect, handOver);
            return close (effect, *record, index, value, ptr, opt);
        case Vst2::effEditOpen:
            Vst2GuardedEffects::watchForExitOnTheMainThread();
            handOver.noteEditorThread();
            handOver.askHost (effect);
            break;
        case Vst2::effMainsChanged:
            if (value == 0)
                record->state.store (Vst2Switch::off);
            break;
        case Vst2::effString2Parameter:
            if (! readsAsValue (effect, index, static_cast<const char*> (ptr)))
                return 0;
            break;
        default:
            break;
    }

    if (! waitsForTheLoop (opcode, index, value))
    {
        const auto result = dispatcher (effect, opcode, index, value, ptr, opt);
        if (opcode == Vst2::effMainsChanged && value != 0)
            record->state.store (Vst2Switch::on, std::memory_order_release);
        return result;
    }

    // Before: a host that asks for the editor's size hears of the size it was asked for first.
    // After: what the window did meanwhile.
    const bool handsOver = handOver.isEditorThread();
    if (handsOver)
        handOver.deliver (effect);

    Vst2::VstIntPtr result = 0;
    {
        const Vst2MessageLoop::HostCallLock lock;
        if (opcode == Vst2::effEditClose)
            deleteEditorNow (effect);
        // A host that asks for the size before it opens the editor (every plug-in scan) is told
        // it without an editor being made for nothing; the client answers once one exists.
        if (opcode == Vst2::effEditGetRect && editorRectWithoutEditor (effect, record->editorRectWithoutEditor))
            result = answerEditorRect (record->editorRectWithoutEditor, ptr);
        else
            result = dispatcher (effect, opcode, index, value, ptr, opt);
    }

    if (handsOver)
        handOver.deliver (effect);
    if (opcode == Vst2::effOpen || opcode == Vst2::effEditOpen)
    {
        // A child forked at once after the call finds the list of exit handlers free, and an exit
        // finds the statics this call made still there when the host's own go.
        Vst2MessageLoop::waitForTheThreadToSettle();
        Vst2GuardedEffects::watchForExitAfterTheStaticsMadeSoFar();
    }
    return result;
}

void Vst2ProcessGuard::closeEditorFirst (Vst2::AEffect* effect, Vst2HostHandOver& handOver)
{
    // What the window kept goes first, so that its begin-edits come before their ends.
    const bool handsOver = handOver.isEditorThread();
    if (handsOver)
        handOver.deliver (effect);

    {
        const Vst2MessageLoop::HostCallLock lock;
        deleteEditorNow (effect);
    }

    if (handsOver)
        handOver.deliver (effect);
}

Vst2::VstIntPtr Vst2ProcessGuard::callHost (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt)
{
    if (auto* record = effect != nullptr ? Vst2GuardedEffects::get().find (effect) : nullptr)
        return record->handOver.call (effect, opcode, index, value, ptr, opt);

    // The client's first calls, from inside the host's call of the entry point.
    const auto host = hostOfEffectInTheMaking;
    return host != nullptr ? host (effect, opcode, index, value, ptr, opt) : 0;
}

void Vst2ProcessGuard::processReplacing (Vst2::AEffect* effect, float** inputs, float** outputs, int numSamples)
{
    const Vst2HostHandOver::HostCallScope hostCall;
    const auto* record = Vst2GuardedEffects::get().find (effect);
    if (record != nullptr && record->mayProcess() && ! Vst2GuardedEffects::hasExitBegun())
        record->processReplacing (effect, inputs, outputs, numSamples);
    else
        clearOutputs (effect, outputs, numSamples);
}

void Vst2ProcessGuard::processDoubleReplacing (Vst2::AEffect* effect, double** inputs, double** outputs, int numSamples)
{
    const Vst2HostHandOver::HostCallScope hostCall;
    const auto* record = Vst2GuardedEffects::get().find (effect);
    if (record != nullptr && record->mayProcess() && ! Vst2GuardedEffects::hasExitBegun())
        record->processDoubleReplacing (effect, inputs, outputs, numSamples);
    else
        clearOutputs (effect, outputs, numSamples);
}

void Vst2ProcessGuard::setParameter (Vst2::AEffect* effect, int index, float value)
{
    const Vst2HostHandOver::HostCallScope hostCall;
    const auto* record = Vst2GuardedEffects::get().find (effect);
    if (record == nullptr || ! std::isfinite (value) || Vst2GuardedEffects::hasExitBegun())
        return;

    record->setParameter (effect, index, std::clamp (value, 0.0f, 1.0f));
}
