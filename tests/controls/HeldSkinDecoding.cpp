#include "HeldSkinDecoding.h"

#include "controls/SkinImageDecoder.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>

#include <pthread.h>

namespace
{
/** The name WorkerThreads gives the skin's decoding threads. */
constexpr const char* decodingThreadName = "CantifloraSkin";

/** What the holding shares. Made once and never destroyed: a thread held as its process exits
    waits on it to the end. */
struct Holding
{
    std::mutex lock;
    std::condition_variable changes;
    /** Read without the lock on every row, so that a program that holds nothing decodes at full
        speed. */
    std::atomic<bool> isHolding { false };
    std::size_t held = 0;
    std::size_t everHeld = 0;
    /** Counts letGoForOneRow's: a thread held before the newest goes on. */
    unsigned generation = 0;
    bool isLettingGo = false;
    std::size_t rowsAfter = 0;
};

Holding& holding()
{
    static auto* const kept = new Holding();
    return *kept;
}

thread_local std::function<void (int)>* onRowHere = nullptr;

bool isDecodingThread()
{
    // A thread is named before it decodes, and keeps its name.
    thread_local const bool isDecoding = [] {
        std::array<char, 16> name {};
        return pthread_getname_np (pthread_self(), name.data(), name.size()) == 0 && std::strcmp (name.data(), decodingThreadName) == 0;
    }();
    return isDecoding;
}

/** The letGoForOneRow this thread went on after, as its generation; 0 for none. */
thread_local unsigned wentOnAfter = 0;

void holdWhileHolding()
{
    auto& h = holding();
    std::unique_lock<std::mutex> scope (h.lock);
    if (! h.isHolding.load())
        return;
    if (h.isLettingGo)
    {
        // A thread that was in the middle of a row when the threads were let go (a busy machine
        // can keep one there for long) ends that row: only its next one is a further row.
        if (wentOnAfter != h.generation)
        {
            wentOnAfter = h.generation;
            return;
        }
        ++h.rowsAfter;
    }
    ++h.held;
    ++h.everHeld;
    h.changes.notify_all();
    const auto heldIn = h.generation;
    h.changes.wait (scope, [&h, heldIn] { return ! h.isHolding.load() || h.generation != heldIn; });
    --h.held;
    if (h.isLettingGo)
        wentOnAfter = h.generation;
}
} // namespace

void skinImageRowDecoded (int row) noexcept
{
    if (onRowHere != nullptr)
        (*onRowHere) (row);
    if (holding().isHolding.load (std::memory_order_relaxed) && isDecodingThread())
        holdWhileHolding();
}

HeldSkinDecoding::HeldSkinDecoding()
{
    auto& h = holding();
    const std::lock_guard<std::mutex> scope (h.lock);
    h.isHolding = true;
    h.everHeld = 0;
    h.isLettingGo = false;
    h.rowsAfter = 0;
}

HeldSkinDecoding::~HeldSkinDecoding()
{
    release();
}

bool HeldSkinDecoding::release()
{
    auto& h = holding();
    {
        const std::lock_guard<std::mutex> scope (h.lock);
        if (! h.isHolding.load())
            return false;
        h.isHolding = false;
    }
    h.changes.notify_all();
    return true;
}

void HeldSkinDecoding::letGoForOneRow()
{
    auto& h = holding();
    {
        const std::lock_guard<std::mutex> scope (h.lock);
        h.isLettingGo = true;
        ++h.generation;
    }
    h.changes.notify_all();
}

std::size_t HeldSkinDecoding::rowsAfterLettingGo() const
{
    auto& h = holding();
    const std::lock_guard<std::mutex> scope (h.lock);
    return h.rowsAfter;
}

bool HeldSkinDecoding::waitUntilHeld (std::size_t count)
{
    auto& h = holding();
    std::unique_lock<std::mutex> scope (h.lock);
    h.changes.wait (scope, [&h, count] { return h.everHeld >= count || ! h.isHolding.load(); });
    return h.everHeld >= count;
}

std::size_t HeldSkinDecoding::heldNow() const
{
    auto& h = holding();
    const std::lock_guard<std::mutex> scope (h.lock);
    return h.held;
}

DecodedRowsOnThisThread::DecodedRowsOnThisThread (std::function<void (int)> onEachRow)
    : onRow (std::move (onEachRow))
    , outer (onRowHere)
{
    onRowHere = &onRow;
}

DecodedRowsOnThisThread::~DecodedRowsOnThisThread()
{
    onRowHere = outer;
}
