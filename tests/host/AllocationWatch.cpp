#include "AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CANTIFLORA_WATCH_MALLOC 0
#else
#define CANTIFLORA_WATCH_MALLOC 1
// glibc's own entry points: the C allocators below count and then call them, so that the
// allocations inside JUCE's buffers (and a loaded plug-in's) count as well.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
#endif

namespace
{
std::atomic<int> watchedAllocations { 0 };
// Trivially destructible, so usable inside operator new on any thread.
thread_local bool isWatched = false;

void noteAllocation() noexcept
{
    if (isWatched)
        ++watchedAllocations;
}

void* allocate (std::size_t size)
{
    noteAllocation();
    // One allocation counts once: operator new goes past the counting malloc.
#if CANTIFLORA_WATCH_MALLOC
    if (void* memory = __libc_malloc (size == 0 ? 1 : size))
#else
    if (void* memory = std::malloc (size == 0 ? 1 : size))
#endif
        return memory;
    throw std::bad_alloc();
}
} // namespace

namespace AllocationWatch
{
void watchThisThread (bool shouldWatch) noexcept
{
    isWatched = shouldWatch;
}

int count() noexcept
{
    return watchedAllocations.load();
}

void reset() noexcept
{
    watchedAllocations = 0;
}
} // namespace AllocationWatch

void* operator new (std::size_t size)
{
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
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

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* memory) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, const std::nothrow_t&) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, const std::nothrow_t&) noexcept
{
    std::free (memory);
}

#if CANTIFLORA_WATCH_MALLOC
#include "../support/CountingCAllocators.h"
#endif
