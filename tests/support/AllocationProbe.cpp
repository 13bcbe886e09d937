/*
 * Replaces the global operator new and delete families, sending each new through one of two
 * helpers that note the allocation and can refuse it. The scope classes switch this on and off
 * through thread-local state that the helpers read, so other threads neither add to a count nor
 * use up an armed failure. Counting and failing are independent and may be active together. The C
 * allocators are included at the very end because they call noteAllocation(), and they count but
 * never refuse.
 */
#include "AllocationProbe.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CANTIFLORA_PROBE_MALLOC 0
#else
#define CANTIFLORA_PROBE_MALLOC 1
#endif

namespace
{
// Plain values with constant initialisers, so operator new can use them even before any
// constructor has run.
thread_local bool counting = false;
thread_local std::size_t counted = 0;
thread_local long failAt = 0; // 0: no failure armed
// Calls of operator new since the failure was armed, whether or not counting is on.
thread_local long seen = 0;
thread_local bool failed = false;

void noteAllocation() noexcept
{
    if (counting)
        ++counted;
}

/** True when this operator new must fail. */
bool shouldFail() noexcept
{
    if (failAt <= 0)
        return false;
    // Equality makes the failure happen once: with failAt 3, calls 1 and 2 pass, the third fails,
    // and the fourth brings seen to 4 and passes again.
    if (++seen == failAt)
    {
        failed = true;
        return true;
    }
    return false;
}

void* allocate (std::size_t size)
{
    // Noted before the failure check, so a refused allocation is counted too.
    noteAllocation();
    if (shouldFail())
        throw std::bad_alloc();
    // operator new must return a non-null pointer even for size 0, while malloc (0) may return
    // null, which would look like exhausted memory here.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (shouldFail())
        throw std::bad_alloc();
    void* p = nullptr;
    // posix_memalign rejects alignments below the size of a pointer: with 8-byte pointers, a
    // request for 4 is raised to 8.
    const auto align = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
    if (posix_memalign (&p, align, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}
} // namespace

namespace allocationprobe
{
bool countsMalloc() noexcept
{
    return CANTIFLORA_PROBE_MALLOC != 0;
}

// Scopes of one thread share a single counter, so they must not be nested: an inner one would
// restart the count and end the outer one's counting.
ScopedCount::ScopedCount() noexcept
{
    counted = 0;
    counting = true;
}

ScopedCount::~ScopedCount()
{
    counting = false;
}

std::size_t ScopedCount::allocations() const noexcept
{
    return counted;
}

// Zero or a negative number arms nothing.
ScopedFailure::ScopedFailure (long failingAllocation) noexcept
{
    seen = 0;
    failed = false;
    failAt = failingAllocation;
}

ScopedFailure::~ScopedFailure()
{
    failAt = 0;
}

bool ScopedFailure::triggered() const noexcept
{
    return failed;
}
} // namespace allocationprobe

void* operator new (std::size_t size)
{
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        // Goes through the throwing path, so an armed failure reaches the caller as nullptr.
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

// The deletes are never inlined: compiled in one unit with code that calls new, an inlined free()
// would meet the new's pointer, and GCC would warn of a mismatched pair.
[[gnu::noinline]] void operator delete (void* p) noexcept
{
    // Memory from malloc and from posix_memalign both goes back through free, so every delete does
    // the same and ignores size and alignment.
    std::free (p);
}

[[gnu::noinline]] void operator delete[] (void* p) noexcept
{
    std::free (p);
}

[[gnu::noinline]] void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

[[gnu::noinline]] void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

[[gnu::noinline]] void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}

[[gnu::noinline]] void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}

[[gnu::noinline]] void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

[[gnu::noinline]] void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

#if CANTIFLORA_PROBE_MALLOC
#include "CountingCAllocators.h"
#endif
