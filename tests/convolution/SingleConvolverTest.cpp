/*
 * Runs torvel::SingleConvolver on seeded random signals and compares its output with a direct
 * convolution of the same data, then checks the array arithmetic of ArrayMath.h against plain
 * scalar loops. The signal reaches the convolver through process in calls whose lengths need not
 * match its block size, because the result must not depend on how a host cuts up the stream. A
 * convolver writes output once init has succeeded with a non-empty response, and it carries past
 * input from call to call until reset. Further tests cover the calls that must leave the output
 * buffer untouched.
 */
#include "convolution/SingleConvolver.h"

#include "convolution/ArrayMath.h"
#include "convolution/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <random>

using namespace convolutiontest;

namespace
{
/** Error bound for unit-energy responses driven by signals in -1 .. 1 through float spectra. */
constexpr double tolerance = 5e-5;

// The convolver is neither initialised nor reset here, so whatever past it holds still sounds in
// the result. Callers prepare it first.
std::vector<float> convolve (torvel::SingleConvolver& convolver, const std::vector<float>& x, const std::vector<int>& lengths)
{
    return runInBlocks (x, lengths, [&] (const float* in, float* out, int n) { convolver.process (in, out, n); });
}
} // namespace

// One row of the table below. blockSize has to be a power of two, because the test calls init
// without rounding.
struct SingleCase
{
    int blockSize;
    int responseLength;
    // A limit unrelated to blockSize makes the calls start and end inside blocks, so partly filled
    // blocks must survive from one call to the next.
    int maxCallLength; // 0: whole blocks of blockSize
};

class SingleConvolverAgainstDirect : public testing::TestWithParam<SingleCase>
{
};

TEST_P (SingleConvolverAgainstDirect, MatchesDirectConvolutionForAnyCallLengths)
{
    const auto param = GetParam();
    // The seed depends on the response length, so rows of different length get different
    // responses, while the signal is the same for the whole table.
    const auto h = randomResponse (static_cast<std::size_t> (param.responseLength), 11u + static_cast<unsigned> (param.responseLength));
    const auto x = randomSignal (4000, 21u);
    const auto expected = directConvolution (x, h);

    torvel::SingleConvolver convolver;
    ASSERT_TRUE (convolver.init (param.blockSize, h.data(), param.responseLength, false));

    const auto lengths = param.maxCallLength == 0 ? fixedBlockLengths (4000, param.blockSize)
                                                  : randomBlockLengths (4000, param.maxCallLength, 31u);
    const auto mismatch = compare (convolve (convolver, x, lengths), expected);
    EXPECT_LT (mismatch.worst, tolerance) << "at sample " << mismatch.at;
}

// The number of partitions is the response length divided by the block size, rounded up. For 1000
// samples in blocks of 64 that is 16 partitions, or 1024 samples, so the last 24 are zeros. For
// 3001 samples in blocks of 256 it is 12 partitions with 71 zeros.
INSTANTIATE_TEST_SUITE_P (Table,
                          SingleConvolverAgainstDirect,
                          testing::Values (SingleCase { 1, 7, 0 }, // FFT size 2
                                           SingleCase { 1, 5, 3 },
                                           SingleCase { 64, 64, 0 },   // one partition, no history
                                           SingleCase { 64, 1000, 0 }, // last partition zero-padded
                                           SingleCase { 64, 1000, 1 }, // one sample per call
                                           SingleCase { 64, 1000, 37 },
                                           SingleCase { 64, 1000, 500 }, // calls longer than a block
                                           SingleCase { 256, 3001, 255 },
                                           SingleCase { 16, 2, 7 },
                                           SingleCase { 4, 50, 3 }, // spectra padded to eight slots
                                           SingleCase { 8, 100, 0 },
                                           SingleCase { 512, 3000, 0 }, // long spectra, summed in tiles
                                           SingleCase { 1024, 3000, 301 }));

// Input and output may be the same memory, so process has to take in the samples of a call before
// it overwrites them.
TEST (SingleConvolver, InPlaceProcessingGivesTheSameOutput)
{
    const auto h = randomResponse (300, 3u);
    const auto x = randomSignal (2000, 4u);
    const auto lengths = randomBlockLengths (2000, 90, 5u);

    torvel::SingleConvolver separate, inPlace;
    ASSERT_TRUE (separate.init (32, h.data(), 300, false));
    ASSERT_TRUE (inPlace.init (32, h.data(), 300, false));

    // Both convolvers get the same call lengths and so do the same arithmetic, which is why the
    // final comparison can be exact instead of using the tolerance.
    const auto expected = convolve (separate, x, lengths);
    auto buffer = x;
    std::size_t position = 0;
    for (const int n : lengths)
    {
        inPlace.process (buffer.data() + position, buffer.data() + position, n);
        position += static_cast<std::size_t> (n);
    }
    EXPECT_EQ (buffer, expected);
}

// With the last argument true, init rounds 300 up to 512 and cuts the response after its last
// audible sample, here h[99]. The 700 samples as given would need two segments of 512; the trimmed
// response fits in one.
TEST (SingleConvolver, TrimAndRoundDropsTrailingSilenceAndRoundsTheBlockSize)
{
    std::vector<float> h (700, 0.0f);
    h[0] = 1.0f;
    h[99] = 0.5f;
    h[500] = 5e-7f; // below the silence threshold: ignored
    torvel::SingleConvolver convolver;
    ASSERT_TRUE (convolver.init (300, h.data(), 700, true));
    EXPECT_EQ (convolver.getBlockSize(), 512);
    EXPECT_EQ (convolver.getSegmentCount(), 1); // 100 samples kept

    // A response that is silent throughout is no error: init returns true, but nothing is left to
    // convolve with, so the convolver stays unready.
    torvel::SingleConvolver silent;
    const std::vector<float> quiet (100, 1e-7f);
    EXPECT_TRUE (silent.init (64, quiet.data(), 100, true));
    EXPECT_FALSE (silent.isReady());
    EXPECT_EQ (silent.getSegmentCount(), 0);
}

TEST (SingleConvolver, ResetInTheMiddleOfABlockForgetsThePast)
{
    const auto h = randomResponse (500, 8u);
    const auto x = randomSignal (3000, 9u);

    torvel::SingleConvolver convolver;
    ASSERT_TRUE (convolver.init (64, h.data(), 500, false));
    std::vector<float> scratch (1000);
    // These 963 samples are 15 blocks of 64 plus 3 samples, so reset has to drop a partly filled
    // block as well as the finished ones.
    convolver.process (x.data(), scratch.data(), 1000 - 37); // ends inside a block
    convolver.reset();

    // The signal resumes at sample 1000 as if it began there. Without the reset, the tail of the
    // 500-sample response to the earlier input would be added to the first outputs.
    const std::vector<float> after (x.begin() + 1000, x.end());
    const auto expected = directConvolution (after, h);
    const auto mismatch = compare (convolve (convolver, after, randomBlockLengths (2000, 50, 10u)), expected);
    EXPECT_LT (mismatch.worst, tolerance) << "at sample " << mismatch.at;
}

// The first response takes 15 segments of 64 and the second takes 4, since 200 / 64 is 3.125. A
// segment left over from the longer one would show in the count or in the sound.
TEST (SingleConvolver, SecondInitReplacesTheResponse)
{
    const auto first = randomResponse (900, 12u);
    const auto second = randomResponse (200, 13u);
    const auto x = randomSignal (2000, 14u);

    torvel::SingleConvolver convolver;
    ASSERT_TRUE (convolver.init (64, first.data(), 900, false));
    ASSERT_TRUE (convolver.init (64, second.data(), 200, false));
    EXPECT_EQ (convolver.getSegmentCount(), 4);

    const auto mismatch = compare (convolve (convolver, x, fixedBlockLengths (2000, 64)), directConvolution (x, second));
    EXPECT_LT (mismatch.worst, tolerance) << "at sample " << mismatch.at;
}

// The value 42 marks the output, so a call that clears the buffer fails here just as one that
// writes samples does.
TEST (SingleConvolver, NotReadyOrZeroLengthCallsLeaveTheOutputAlone)
{
    torvel::SingleConvolver unprepared;
    std::vector<float> in (64, 1.0f), out (64, 42.0f);
    unprepared.process (in.data(), out.data(), 64);
    EXPECT_EQ (out, std::vector<float> (64, 42.0f));

    torvel::SingleConvolver empty;
    // Unlike the trimmed silent response above, an empty one without trimming leaves the convolver
    // ready, yet process still writes nothing.
    ASSERT_TRUE (empty.init (16, nullptr, 0, false));
    EXPECT_TRUE (empty.isReady());
    empty.process (in.data(), out.data(), 64);
    EXPECT_EQ (out, std::vector<float> (64, 42.0f));

    const auto h = randomResponse (10, 1u);
    torvel::SingleConvolver ready;
    ASSERT_TRUE (ready.init (16, h.data(), 10, false));
    ready.process (in.data(), out.data(), 0);
    ready.process (in.data(), out.data(), -5);
    EXPECT_EQ (out, std::vector<float> (64, 42.0f));

    // After release the convolver behaves like one that was never initialised.
    ready.release();
    ready.process (in.data(), out.data(), 64);
    EXPECT_EQ (out, std::vector<float> (64, 42.0f));
}

// The same block size of 300 is accepted when rounding is requested, where it becomes 512.
TEST (SingleConvolver, RefusesABlockSizeThatIsNotAPowerOfTwoWithoutRounding)
{
    const auto h = randomResponse (10, 1u);
    torvel::SingleConvolver convolver;
    EXPECT_FALSE (convolver.init (300, h.data(), 10, false));
    EXPECT_FALSE (convolver.isReady());
}

// The bin counts include multiples of four and counts with some bins left over, so vector loops
// and their remainders both run. The start values 10 and -10 show that products are added, not
// stored. For k = 2 the factors are 3 + 0i and 1 + 3i, the product is 3 + 9i, and the result is 13
// - 1i.
TEST (ArrayMath, ComplexMultiplyAccumulateMatchesScalarArithmeticForEveryRemainder)
{
    for (const std::size_t bins : { 1u, 3u, 4u, 5u, 8u, 13u })
    {
        torvel::ComplexBuffer result, a, b;
        result.allocate (bins);
        a.allocate (bins);
        b.allocate (bins);
        for (std::size_t k = 0; k < bins; ++k)
        {
            const auto f = static_cast<float> (k);
            a.re.data[k] = 1.0f + f;
            a.im.data[k] = -2.0f + f;
            b.re.data[k] = 0.5f * f;
            b.im.data[k] = 3.0f;
            result.re.data[k] = 10.0f;
            result.im.data[k] = -10.0f;
        }
        torvel::complexMultiplyAccumulate (result, a, b);
        for (std::size_t k = 0; k < bins; ++k)
        {
            const auto f = static_cast<float> (k);
            EXPECT_FLOAT_EQ (result.re.data[k], 10.0f + (1.0f + f) * 0.5f * f - (-2.0f + f) * 3.0f) << bins << "/" << k;
            EXPECT_FLOAT_EQ (result.im.data[k], -10.0f + (1.0f + f) * 3.0f + (-2.0f + f) * 0.5f * f) << bins << "/" << k;
        }
    }
}

// If either source is null the whole call does nothing; the other source is not copied. With both
// present the sum replaces the output: 1 + 2 gives 3, not 5 + 3.
TEST (ArrayMath, AddArraysWithANullSourceLeavesTheOutputAlone)
{
    std::vector<float> out (7, 5.0f), a (7, 1.0f), b (7, 2.0f);
    torvel::addArrays (out.data(), nullptr, b.data(), 7);
    torvel::addArrays (out.data(), a.data(), nullptr, 7);
    EXPECT_EQ (out, std::vector<float> (7, 5.0f));
    torvel::addArrays (out.data(), a.data(), b.data(), 7);
    EXPECT_EQ (out, std::vector<float> (7, 3.0f));
}

/** The sum as dispatched for this processor, and its portable form for processors without AVX2. */
struct SumVariant
{
    const char* name;
    // Both variants must have exactly this signature, or the table below does not compile.
    decltype (&torvel::multiplyAccumulatePackedSpectra) packedMultiplyAccumulate;
};

class ArrayMathSums : public testing::TestWithParam<SumVariant>
{
};

TEST_P (ArrayMathSums, PackedSpectraMultiplyAccumulateMatchesComplexProductsAndRealEdgeBins)
{
    std::mt19937 generator (23u);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);

    for (const int bins : { 8, 16, 32, 64, 256, 264, 512, 1024 })
        for (const int count : { 0, 1, 3, 40 })
            for (const std::size_t padding : { std::size_t { 0 }, std::size_t { 16 } })
            {
                const auto n = static_cast<std::size_t> (bins);
                // Each spectrum holds n real parts followed by n imaginary parts, and the next
                // starts one stride later. With 8 bins and a padding of 16 the stride is 32
                // floats. The padding is filled with random values too, so a sum that reads it
                // goes wrong.
                const std::size_t stride = 2 * n + padding;
                // At least one spectrum is allocated even for a count of 0, so the pointers passed
                // on are valid. The accumulator must then come back unchanged.
                std::vector<float> a (stride * static_cast<std::size_t> (std::max (count, 1))), b (a.size());
                for (auto& x : a)
                    x = value (generator);
                for (auto& x : b)
                    x = value (generator);
                std::vector<float> accumulator (2 * n);
                for (auto& x : accumulator)
                    x = value (generator);

                // Reference in double: complex products in slots 1 .. bins-1, and slot 0 as the two
                // real bins (DC in the real part, Nyquist in the imaginary part).
                std::vector<double> expected (accumulator.begin(), accumulator.end());
                for (std::size_t j = 0; j < static_cast<std::size_t> (count); ++j)
                {
                    const float* ar = a.data() + j * stride;
                    const float* br = b.data() + j * stride;
                    // The two values in slot 0 belong to separate real bins, so they are
                    // multiplied on their own, without the cross terms of a complex product.
                    expected[0] += static_cast<double> (ar[0]) * br[0];
                    expected[n] += static_cast<double> (ar[n]) * br[n];
                    for (std::size_t k = 1; k < n; ++k)
                    {
                        expected[k] += static_cast<double> (ar[k]) * br[k] - static_cast<double> (ar[n + k]) * br[n + k];
                        expected[n + k] += static_cast<double> (ar[k]) * br[n + k] + static_cast<double> (ar[n + k]) * br[k];
                    }
                }

                GetParam().packedMultiplyAccumulate (accumulator.data(), a.data(), b.data(), stride, count, bins);

                for (std::size_t k = 0; k < 2 * n; ++k)
                    ASSERT_NEAR (accumulator[k], expected[k], 1e-4) << bins << " slots, " << count << " products, padding " << padding << ", float " << k;
            }
}

// The lambda turns the variant's name into the test name, so it may contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P (Code,
                          ArrayMathSums,
                          testing::Values (SumVariant { "dispatched", &torvel::multiplyAccumulatePackedSpectra },
                                           SumVariant { "portable", &torvel::portable::multiplyAccumulatePackedSpectra }),
                          [] (const testing::TestParamInfo<SumVariant>& variant) { return std::string (variant.param.name); });
