#include "HugePageBlock.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace torvel
{
namespace
{
constexpr std::size_t smallAlignment = 64;
} // namespace

HugePageBlock::HugePageBlock (std::size_t count)
{
    if (count == 0)
        return;

    void* block = nullptr;
    if (posix_memalign (&block, isLarge (count) ? hugePageBytes : smallAlignment, count) != 0 || block == nullptr)
        throw std::bad_alloc();

    if (isLarge (count))
    {
        // Only whole huge pages: the tail keeps small pages, so no memory is added. Every user
        // fills its block at once, so the tail's small pages are brought in now, in one call
        // rather than one fault each. Kernels before 5.14 refuse that call; the pages then come
        // as they are touched.
        const auto whole = count - count % hugePageBytes;
        madvise (block, whole, MADV_HUGEPAGE);
        if (whole < count)
            madvise (static_cast<char*> (block) + whole, count - whole, MADV_POPULATE_WRITE);
    }

    memory = block;
    bytes = count;
}

void HugePageBlock::populate (const void* start, std::size_t count) noexcept
{
    if (start == nullptr || ! isLarge (count))
        return;

    const auto first = reinterpret_cast<std::uintptr_t> (start);
    const auto end = first + count;
    const auto pageBytes = static_cast<std::uintptr_t> (sysconf (_SC_PAGESIZE));
    const auto firstPage = first & ~(pageBytes - 1);
    const auto firstHuge = (first + hugePageBytes - 1) & ~(std::uintptr_t { hugePageBytes } - 1);
    const auto endHuge = end & ~(std::uintptr_t { hugePageBytes } - 1);

    // Only whole huge pages inside the block are advised. Bringing in the first and the last page,
    // which other allocations may share, writes nothing to them.
    if (endHuge > firstHuge)
        madvise (reinterpret_cast<void*> (firstHuge), endHuge - firstHuge, MADV_HUGEPAGE);
    madvise (reinterpret_cast<void*> (firstPage), end - firstPage, MADV_POPULATE_WRITE);
}

HugePageBlock::~HugePageBlock()
{
    release();
}

HugePageBlock::HugePageBlock (HugePageBlock&& other) noexcept
    : memory (std::exchange (other.memory, nullptr))
    , bytes (std::exchange (other.bytes, 0))
{
}

HugePageBlock& HugePageBlock::operator= (HugePageBlock&& other) noexcept
{
    if (this != &other)
    {
        release();
        memory = std::exchange (other.memory, nullptr);
        bytes = std::exchange (other.bytes, 0);
    }
    return *this;
}

void HugePageBlock::release() noexcept
{
    if (memory != nullptr)
        std::free (memory);
    memory = nullptr;
    bytes = 0;
}
} // namespace torvel
