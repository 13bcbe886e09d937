// Blocks for large arrays: alignment, the whole block usable, huge-page advice for blocks of a huge
// page and more (as /proc/self/smaps tells it), moves, and bringing in memory allocated elsewhere
// without changing it.
#include "engine/HugePageBlock.h"

#include "support/HugePageAdvice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
constexpr std::size_t huge = torvel::HugePageBlock::hugePageBytes;

/** Fills bytes with a pattern that tells every position apart, and checks it back. */
void writePattern (void* data, std::size_t bytes)
{
    auto* const words = static_cast<std::uint32_t*> (data);
    for (std::size_t i = 0; i < bytes / sizeof (std::uint32_t); ++i)
        words[i] = static_cast<std::uint32_t> (i * 2654435761u);
}

bool holdsPattern (const void* data, std::size_t bytes)
{
    const auto* const words = static_cast<const std::uint32_t*> (data);
    for (std::size_t i = 0; i < bytes / sizeof (std::uint32_t); ++i)
        if (words[i] != static_cast<std::uint32_t> (i * 2654435761u))
            return false;
    return true;
}
} // namespace

TEST (HugePageBlock, EveryBlockIsAlignedAndUsableWholeAndLargeOnesAreAdvisedForHugePages)
{
    // Sizes around the huge page, and the echo's two lines of 384000 samples.
    for (const std::size_t bytes : { std::size_t { 4 }, std::size_t { 4096 }, huge - 4, huge, 2 * 384000 * sizeof (float), 5 * huge + 12 })
    {
        SCOPED_TRACE (bytes);
        torvel::HugePageBlock block (bytes);
        ASSERT_NE (block.data(), nullptr);
        EXPECT_EQ (block.size(), bytes);
        const auto address = reinterpret_cast<std::uintptr_t> (block.data());
        EXPECT_EQ (address % 64, 0u);

        writePattern (block.data(), bytes);
        EXPECT_TRUE (holdsPattern (block.data(), bytes));

        if (torvel::HugePageBlock::isLarge (bytes))
        {
            EXPECT_EQ (address % huge, 0u);
            if (hugepages::kernelOffersThem())
            {
                EXPECT_TRUE (hugepages::isEligible (block.data())) << "a large block was not advised for huge pages";
            }
        }
    }
}

TEST (HugePageBlock, AMoveHandsTheMemoryOverAndLeavesTheSourceEmpty)
{
    torvel::HugePageBlock first (3 * huge);
    void* const memory = first.data();
    writePattern (memory, first.size());

    torvel::HugePageBlock second (std::move (first));
    EXPECT_EQ (first.data(), nullptr);
    EXPECT_EQ (first.size(), 0u);
    EXPECT_EQ (second.data(), memory);
    EXPECT_TRUE (holdsPattern (second.data(), second.size()));

    torvel::HugePageBlock third (100);
    third = std::move (second);
    EXPECT_EQ (second.data(), nullptr);
    EXPECT_EQ (third.data(), memory);
    EXPECT_EQ (third.size(), 3 * huge);
}

TEST (HugePageBlock, BringingInMemoryAllocatedElsewhereLeavesItsContentsAndAdvisesItsWholeHugePages)
{
    // A block of the heap that starts off any page boundary, as a JUCE buffer's samples do.
    constexpr std::size_t bytes = 5 * huge + 1000;
    auto* const allocation = static_cast<char*> (std::malloc (bytes + 64));
    ASSERT_NE (allocation, nullptr);
    char* const start = allocation + 36;
    writePattern (start, bytes);

    torvel::HugePageBlock::populate (start, bytes);
    EXPECT_TRUE (holdsPattern (start, bytes));
    if (hugepages::kernelOffersThem())
    {
        const auto firstWhole = (reinterpret_cast<std::uintptr_t> (start) + huge - 1) & ~(std::uintptr_t { huge } - 1);
        EXPECT_TRUE (hugepages::isEligible (reinterpret_cast<const void*> (firstWhole + huge)));
    }

    // Less than a huge page, or nothing, is left alone.
    torvel::HugePageBlock::populate (start, 1000);
    torvel::HugePageBlock::populate (nullptr, bytes);
    EXPECT_TRUE (holdsPattern (start, bytes));
    std::free (allocation);
}
