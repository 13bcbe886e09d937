#include "HeldSkinDecoding.h"

#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include <dlfcn.h>
#include <libdeflate.h>
#include <pthread.h>

namespace
{
/** The name WorkerThreads gives the skin's decoding threads. */
constexpr const char* decodingThreadName = "CantifloraSkin";

std::mutex lock;
std::condition_variable changes;
bool isHolding = false;
std::size_t held = 0;
std::size_t everHeld = 0;

bool isDecodingThread()
{
    std::array<char, 16> name {};
    return pthread_getname_np (pthread_self(), name.data(), name.size()) == 0 && std::strcmp (name.data(), decodingThreadName) == 0;
}

void holdWhileHolding()
{
    std::unique_lock<std::mutex> scope (lock);
    if (! isHolding)
        return;
    ++held;
    ++everHeld;
    changes.notify_all();
    changes.wait (scope, [] { return ! isHolding; });
    --held;
}

using Decompress = libdeflate_result (*) (libdeflate_decompressor*, const void*, size_t, void*, size_t, size_t*, size_t*);
} // namespace

extern "C" libdeflate_result libdeflate_deflate_decompress_ex (libdeflate_decompressor* decompressor,
                                                               const void* in,
                                                               size_t inBytes,
                                                               void* out,
                                                               size_t outBytesAvailable,
                                                               size_t* inBytesRead,
                                                               size_t* outBytesWritten)
{
    if (isDecodingThread())
        holdWhileHolding();
    static const auto libraries = reinterpret_cast<Decompress> (dlsym (RTLD_NEXT, "libdeflate_deflate_decompress_ex"));
    return libraries (decompressor, in, inBytes, out, outBytesAvailable, inBytesRead, outBytesWritten);
}

HeldSkinDecoding::HeldSkinDecoding()
{
    const std::lock_guard<std::mutex> scope (lock);
    isHolding = true;
    everHeld = 0;
}

HeldSkinDecoding::~HeldSkinDecoding()
{
    release();
}

bool HeldSkinDecoding::release()
{
    {
        const std::lock_guard<std::mutex> scope (lock);
        if (! isHolding)
            return false;
        isHolding = false;
    }
    changes.notify_all();
    return true;
}

bool HeldSkinDecoding::waitUntilHeld (std::size_t count)
{
    std::unique_lock<std::mutex> scope (lock);
    changes.wait (scope, [count] { return everHeld >= count || ! isHolding; });
    return everHeld >= count;
}

std::size_t HeldSkinDecoding::heldNow() const
{
    const std::lock_guard<std::mutex> scope (lock);
    return held;
}
