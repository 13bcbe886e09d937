// A convolution buffer holds zeros once sized, keeps its storage for the same size, swaps storage
// without copying, and a large one (a long response's history) lies in memory advised for huge
// pages, which makes a further organ quick to prepare.
#include "convolution/Buffer.h"

#include "support/HugePageAdvice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

TEST (ConvolutionBuffer, SizingGivesZerosAndALargeBufferLiesInHugePages)
{
    // Sizes under and over a huge page (2 MiB) of floats.
    for (const std::size_t count : { std::size_t { 3 }, std::size_t { 65536 }, std::size_t { 524288 }, std::size_t { 1500000 } })
    {
        SCOPED_TRACE (count);
        torvel::Buffer<float> buffer;
        buffer.allocate (count);
        ASSERT_EQ (buffer.size, count);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (buffer.data) % 16, 0u);
        EXPECT_TRUE (std::all_of (buffer.data, buffer.data + count, [] (float s) { return s == 0.0f; }));

        std::fill (buffer.data, buffer.data + count, 1.5f);
        float* const storage = buffer.data;
        buffer.allocate (count);
        EXPECT_EQ (buffer.data, storage);
        EXPECT_TRUE (std::all_of (buffer.data, buffer.data + count, [] (float s) { return s == 0.0f; }));

        if (count * sizeof (float) >= torvel::HugePageBlock::hugePageBytes && hugepages::kernelOffersThem())
        {
            EXPECT_TRUE (hugepages::isEligible (buffer.data)) << "a large buffer is not advised for huge pages";
        }
    }
}

TEST (ConvolutionBuffer, SwappingExchangesStorageAndReleasingEmpties)
{
    torvel::Buffer<float> large, small;
    large.allocate (1000000);
    small.allocate (10);
    float* const largeData = large.data;
    float* const smallData = small.data;

    large.swapWith (small);
    EXPECT_EQ (large.data, smallData);
    EXPECT_EQ (large.size, 10u);
    EXPECT_EQ (small.data, largeData);
    EXPECT_EQ (small.size, 1000000u);

    small.release();
    EXPECT_TRUE (small.isEmpty());
    EXPECT_EQ (small.data, nullptr);
}
