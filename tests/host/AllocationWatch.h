#pragma once

/** Counts the allocations (operator new) made on threads that have asked to be watched; the test
    program's operator new and delete are replaced for this. */
namespace AllocationWatch
{
/** Starts or stops watching the calling thread. */
void watchThisThread (bool shouldWatch) noexcept;

/** Allocations on watched threads since the last reset. */
int count() noexcept;
void reset() noexcept;
} // namespace AllocationWatch
