/*
 * Replaces the global new and delete operators of the program it is linked into, so that a test
 * can count heap allocations. The throwing forms of new lead to one of two helpers, which add to a
 * counter while a ScopedAllocationCount is alive on the same thread.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
// Both are per thread, so allocations made by other threads during a count are left out.
thread_local bool isCounting = false;
thread_local std::size_t counted = 0;

void* allocate (std::size_t size)
{
    // Counted before the request is made, so a failed one counts as well.
    if (isCounting)
        ++counted;
    // malloc may return null for size 0, but new must return a usable pointer, so one byte is
    // requested.
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (isCounting)
        ++counted;
    void* memory = nullptr;
    // posix_memalign rejects alignments below the size of a pointer, so smaller ones are raised to
    // it.
    const auto align = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
    if (posix_memalign (&memory, align, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return memory;
}
} // namespace

ScopedAllocationCount::ScopedAllocationCount() noexcept
{
    // Restarts the thread's single counter, so use one object at a time on a thread.
    counted = 0;
    isCounting = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    isCounting = false;
}

std::size_t ScopedAllocationCount::allocations() const noexcept
{
    // Can be read while counting goes on, and reports the count of the calling thread.
    return counted;
}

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
    // This form reports failure as null, so the exception from the helper must not leave it.
    try
    {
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

void operator delete (void* memory) noexcept
{
    // free releases memory from both malloc and posix_memalign, so the delete operators can all
    // share it.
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

void operator delete (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}
