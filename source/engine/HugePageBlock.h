#pragma once

#include <cstddef>

namespace torvel
{
/** An owned, uncleared block of memory for a large array (a convolution history, a delay line, a
    skin image's pixels). A block of a huge page (2 MiB) or more is aligned to one and advised for
    transparent huge pages where it spans whole ones: touching a fresh 20 MB block then takes some
    ten page faults instead of some five thousand, which on a virtual machine cost more than
    filling it. Smaller blocks come from the ordinary heap, aligned to 64 bytes. Where the kernel
    offers no huge pages the advice is ignored and nothing changes but speed. Made and freed off the
    audio thread; not thread-safe. */
class HugePageBlock
{
public:
    /** The size of a huge page: 2 MiB. */
    static constexpr std::size_t hugePageBytes = std::size_t { 2 } << 20;

    HugePageBlock() = default;

    /** bytes of uncleared memory. Throws std::bad_alloc when it cannot be had. */
    explicit HugePageBlock (std::size_t bytes);
    ~HugePageBlock();

    HugePageBlock (HugePageBlock&& other) noexcept;
    HugePageBlock& operator= (HugePageBlock&& other) noexcept;
    HugePageBlock (const HugePageBlock&) = delete;
    HugePageBlock& operator= (const HugePageBlock&) = delete;

    void* data() const noexcept { return memory; }
    std::size_t size() const noexcept { return bytes; }

    /** Brings in at once the pages of memory allocated elsewhere (a JUCE buffer just sized, before
        anything is written to it): huge pages for the whole ones it spans, where those are still
        to come, and the rest in one call rather than one fault per page. Leaves the contents as
        they are; does nothing for less than a huge page, or where the kernel refuses. */
    static void populate (const void* start, std::size_t bytes) noexcept;

    /** True for blocks of at least one huge page, which are advised for them. */
    static bool isLarge (std::size_t bytes) noexcept { return bytes >= hugePageBytes; }

private:
    void release() noexcept;

    void* memory = nullptr;
    std::size_t bytes = 0;
};
} // namespace torvel
