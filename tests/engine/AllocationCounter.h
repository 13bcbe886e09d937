#pragma once

#include <cstddef>

/** Counts the calling thread's heap allocations through operator new while a ScopedAllocationCount
    lives: the engine test program replaces the global operator new family for this. Used to prove
    that the audio-thread paths of the DSP blocks allocate nothing. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();
    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    std::size_t allocations() const noexcept;
};
