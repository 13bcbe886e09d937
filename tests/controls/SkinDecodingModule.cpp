// A library that holds the skin cache, for SkinDecodingExitProbe: loaded with dlopen, it makes and
// closes a cache, and hands each row that the cache's decoding threads decode to a function of
// the program that loaded it, which may hold the thread there. It is unloaded as a host unloads a
// plug-in, or left loaded as the program exits.
#include "controls/SharedData.h"
#include "controls/SkinImageDecoder.h"

#include <atomic>

namespace
{
/** Constant-initialised and never destroyed: decoding threads may still call it as the process
    exits. */
std::atomic<void (*) (int)> onRow { nullptr };
} // namespace

void skinImageRowDecoded (int row) noexcept
{
    if (const auto call = onRow.load(); call != nullptr)
        call (row);
}

/** Hands every row decoded from now on to call (nullptr: to none). */
extern "C" __attribute__ ((visibility ("default"))) void skinModuleWatchRows (void (*call) (int))
{
    onRow.store (call);
}

/** A new skin cache, decoding its first pass at once in the background. */
extern "C" __attribute__ ((visibility ("default"))) void* skinModuleOpenCache()
{
    auto* cache = new SharedData();
    cache->beginDecoding();
    return cache;
}

extern "C" __attribute__ ((visibility ("default"))) void skinModuleCloseCache (void* cache)
{
    delete static_cast<SharedData*> (cache);
}
