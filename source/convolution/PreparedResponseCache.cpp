#include "PreparedResponseCache.h"

#include "engine/KeptForTheProcess.h"

#include <map>
#include <mutex>

namespace torvel
{
namespace
{
/** One key's response, and the lock its preparation runs under. The response itself is read and
    written only under the slots' lock, which the sweep of unused slots holds too: the preparing lock
    keeps a second preparation of the key out, but orders nothing against another key's sweep. */
struct Slot
{
    std::mutex preparing;
    std::weak_ptr<const PreparedImpulseResponse> response;
};

/** The slots, under a lock held only to find or add one and to read or set a slot's response
    (never during a preparation). */
struct Slots
{
    std::mutex lock;
    std::map<PreparedImpulseResponse::Key, std::shared_ptr<Slot>> byKey;

    PreparedResponseCache::Response responseOf (const Slot& slot)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return slot.response.lock();
    }

    void setResponse (Slot& slot, const PreparedResponseCache::Response& response)
    {
        const std::lock_guard<std::mutex> guard (lock);
        slot.response = response;
    }

    std::shared_ptr<Slot> slotFor (const PreparedImpulseResponse::Key& key)
    {
        const std::lock_guard<std::mutex> guard (lock);

        // Slots of responses nobody holds any more go, so that the map stays as small as the
        // set of rates and block sizes in use.
        for (auto it = byKey.begin(); it != byKey.end();)
        {
            const bool isKey = ! (it->first < key) && ! (key < it->first);
            if (! isKey && it->second.use_count() == 1 && it->second->response.expired())
                it = byKey.erase (it);
            else
                ++it;
        }

        auto& slot = byKey[key];
        if (slot == nullptr)
            slot = std::make_shared<Slot>();
        return slot;
    }
};

Slots& slots()
{
    // Never destroyed: an engine may let go of its response during the process's exit.
    static auto* const all = torvel::keptForTheProcess (new Slots());
    return *all;
}
} // namespace

PreparedResponseCache::Response PreparedResponseCache::obtain (const PreparedImpulseResponse::Key& key, const std::function<Response()>& prepare)
{
    auto& all = slots();
    const auto slot = all.slotFor (key);
    const std::lock_guard<std::mutex> guard (slot->preparing);

    if (auto response = all.responseOf (*slot))
        return response;

    auto response = prepare();
    if (response != nullptr)
        all.setResponse (*slot, response);
    return response;
}

PreparedResponseCache::Response PreparedResponseCache::find (const PreparedImpulseResponse::Key& key)
{
    auto& all = slots();
    const auto slot = all.slotFor (key);
    const std::lock_guard<std::mutex> guard (slot->preparing);
    return all.responseOf (*slot);
}
} // namespace torvel
