/*
 * Passes an effect's calls straight to the host when the calling thread is already inside one of
 * the host's own calls, and on any other thread queues them or answers them itself. HostCallScope
 * marks the threads that may call directly, call chooses the route, keep merges what it queues,
 * and deliver later empties the queue into the host in order. keptLock guards the queue alone; the
 * host pointer, the editor's thread and the stored sizeWindow answer are read without it.
 */
#include "Vst2HostHandOver.h"

#include <algorithm>
#include <cstring>

namespace
{
/** How deep the calling thread is in calls of the host's; 0 on every thread of ours. */
thread_local int hostCallDepth = 0;

constexpr const char* sizeWindowCapability = "sizeWindow";
} // namespace

Vst2HostHandOver::HostCallScope::HostCallScope() noexcept
{
    // A count, not a flag, because host calls nest: when an inner one ends, the depth goes from 2
    // to 1 and the outer one still counts as active.
    ++hostCallDepth;
}

Vst2HostHandOver::HostCallScope::~HostCallScope()
{
    --hostCallDepth;
}

bool Vst2HostHandOver::HostCallScope::isActive() noexcept
{
    return hostCallDepth > 0;
}

void Vst2HostHandOver::start (Vst2::audioMasterCallback hostCallback)
{
    {
        const std::lock_guard<std::mutex> guard (keptLock);
        kept.clear();
    }
    hostSizesWindow.store (0);
    editorThread.store (std::this_thread::get_id());
    // Set last: with no host set, call returns 0 and queues nothing while the old entries are
    // being cleared.
    host.store (hostCallback);
}

void Vst2HostHandOver::stop()
{
    host.store (nullptr);
    const std::lock_guard<std::mutex> guard (keptLock);
    kept.clear();
}

Vst2::VstIntPtr Vst2HostHandOver::call (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt)
{
    const auto hostCallback = host.load();
    if (hostCallback == nullptr)
        return 0;

    if (HostCallScope::isActive())
        return hostCallback (effect, opcode, index, value, ptr, opt);

    switch (opcode)
    {
        case Vst2::audioMasterAutomate:
        case Vst2::audioMasterBeginEdit:
        case Vst2::audioMasterEndEdit:
        case Vst2::audioMasterUpdateDisplay:
        case Vst2::audioMasterIOChanged:
        case Vst2::audioMasterSizeWindow:
            return keep (opcode, index, value, opt);
        case Vst2::audioMasterCanDo:
            // Answers from what askHost stored, since this thread may not ask the host; 0 until
            // askHost has run.
            return ptr != nullptr && std::strcmp (static_cast<const char*> (ptr), sizeWindowCapability) == 0 ? hostSizesWindow.load() : 0;
        default:
            return 0;
    }
}

Vst2::VstIntPtr Vst2HostHandOver::keep (int opcode, int index, Vst2::VstIntPtr value, float opt)
{
    const std::lock_guard<std::mutex> guard (keptLock);
    const auto sameOpcode = [opcode] (const Kept& call) { return call.opcode == opcode; };

    switch (opcode)
    {
        // Only the newest entry is compared, so edits of parameters 3, 3, 5, 3 leave 3, 5, 3, and
        // a begin or end of an edit in between keeps its place.
        case Vst2::audioMasterAutomate:
            // A drag's values between two hand-overs: the host needs only the last of a run.
            if (! kept.empty() && kept.back().opcode == opcode && kept.back().index == index)
                return 0;
            break;
        case Vst2::audioMasterUpdateDisplay:
        case Vst2::audioMasterIOChanged:
            if (std::any_of (kept.begin(), kept.end(), sameOpcode))
                return 0;
            break;
        case Vst2::audioMasterSizeWindow:
            // Only the newest size matters; the window already has it.
            kept.erase (std::remove_if (kept.begin(), kept.end(), sameOpcode), kept.end());
            kept.push_back ({ opcode, index, value, opt });
            // Reports the resize as accepted although the host hears of it only at the next
            // deliver.
            return 1;
        default:
            break;
    }

    kept.push_back ({ opcode, index, value, opt });
    return 0;
}

void Vst2HostHandOver::noteEditorThread() noexcept
{
    editorThread.store (std::this_thread::get_id());
}

bool Vst2HostHandOver::isEditorThread() const noexcept
{
    return editorThread.load() == std::this_thread::get_id();
}

void Vst2HostHandOver::askHost (Vst2::AEffect* effect)
{
    if (const auto hostCallback = host.load())
        hostSizesWindow.store (hostCallback (effect, Vst2::audioMasterCanDo, 0, 0, const_cast<char*> (sizeWindowCapability), 0.0f));
}

void Vst2HostHandOver::deliver (Vst2::AEffect* effect)
{
    // A host may call back into the effect while it is being called; a nested deliver returns
    // here, and the outer loop sends whatever was added meanwhile.
    if (isDelivering.exchange (true))
        return;

    for (;;)
    {
        Kept next;
        {
            // Held only to take one entry: the host's callback may lead back to keep, which would
            // deadlock on this mutex.
            const std::lock_guard<std::mutex> guard (keptLock);
            if (kept.empty())
                break;
            next = kept.front();
            kept.pop_front();
        }

        // An edit hands over the value the parameter has now: a host that set the parameter
        // itself since the edit hears where the plug-in is, not where the window left it.
        if (next.opcode == Vst2::audioMasterAutomate && effect->getParameter != nullptr)
            next.opt = effect->getParameter (effect, next.index);

        if (const auto hostCallback = host.load())
            hostCallback (effect, next.opcode, next.index, next.value, nullptr, next.opt);
    }

    isDelivering.store (false);
}
