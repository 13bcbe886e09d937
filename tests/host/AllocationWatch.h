#pragma once

/** Counts the allocations made on threads that have asked to be watched; the test program's
    operator new and delete are replaced for this, and outside sanitizer builds malloc, calloc,
    realloc and the aligned allocators as well, so that JUCE's buffers count too. */
namespace AllocationWatch
{
/** Starts or stops watching the calling thread. */
void watchThisThread (bool shouldWatch) noexcept;

/** Allocations on watched threads since the last reset. */
int count() noexcept;
void reset() noexcept;
} // namespace AllocationWatch
