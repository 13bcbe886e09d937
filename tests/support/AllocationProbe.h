#pragma once

#include <cstddef>

/** Watches the heap allocations of the calling thread, for the tests: the global operator new
    family is replaced in this test program (and, outside sanitizer builds, malloc, calloc,
    realloc and the aligned allocators, so that allocations inside JUCE count too).
    ScopedCount counts allocations made while it lives; ScopedFailure makes the n-th operator new
    of this thread (counting from 1) throw std::bad_alloc. */
namespace allocationprobe
{
/** True when C allocations are counted as well as operator new. */
bool countsMalloc() noexcept;

class ScopedCount
{
public:
    ScopedCount() noexcept;
    ~ScopedCount();
    ScopedCount (const ScopedCount&) = delete;
    ScopedCount& operator= (const ScopedCount&) = delete;

    std::size_t allocations() const noexcept;
};

class ScopedFailure
{
public:
    explicit ScopedFailure (long failingAllocation) noexcept;
    ~ScopedFailure();
    ScopedFailure (const ScopedFailure&) = delete;
    ScopedFailure& operator= (const ScopedFailure&) = delete;

    /** True once the chosen allocation has been refused. */
    bool triggered() const noexcept;
};
} // namespace allocationprobe
