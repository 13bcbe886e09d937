#include "convolution/Convolver.h"

#include "ThreadCount.h"
#include "convolution/ConvolutionReference.h"
#include "support/SoundCardPace.h"
#include "support/ThreadStarts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace convolutiontest;

namespace
{
/** Sparse input: impulses of random height at random places, so that the direct reference
    stays cheap for responses of tens of thousands of samples. */
std::vector<float> sparseImpulses (std::size_t length, int count, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_int_distribution<std::size_t> place (0, length - 1);
    std::uniform_real_distribution<float> height (-1.0f, 1.0f);
    std::vector<float> x (length, 0.0f);
    for (int i = 0; i < count; ++i)
        x[place (generator)] = height (generator);
    return x;
}
} // namespace

class ConvolverWithEngineBlockSizes : public testing::TestWithParam<int>
{
};

TEST_P (ConvolverWithEngineBlockSizes, MatchesDirectConvolutionWithTheTailOnItsThread)
{
    const int maxCall = GetParam();
    constexpr int length = 30000;
    constexpr int total = 70000;
    const auto h = randomResponse (length, 100u, 0.0001);
    const auto x = sparseImpulses (total, 40, 101u);

    torvel::Convolver convolver;
    ASSERT_TRUE (convolver.init (512, 8192, h.data(), length));
    const auto lengths = maxCall < 0 ? fixedBlockLengths (total, -maxCall) : randomBlockLengths (total, maxCall, 102u);
    // At a sound card's pace at 48 kHz: the tail's step has its tail block of real time.
    SoundCardPace pace (48000.0);
    const auto y = runInBlocks (x, lengths, [&] (const float* in, float* out, int n) {
        pace.startBlock (n);
        convolver.process (in, out, n);
    });

    const auto mismatch = compare (y, directConvolution (x, h));
    EXPECT_LT (mismatch.worst, 5e-5) << "at sample " << mismatch.at;
    EXPECT_EQ (convolver.getMissedTailBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P (CallLengths, ConvolverWithEngineBlockSizes, testing::Values (-512, -300, 37, 511, 20000));

TEST (Convolver, ForgettingItsInputLeavesTheConvolutionOfTheInputAfterAlone)
{
    // Where the input is forgotten: inside the first tail block (no step handed over yet), right
    // after a hand-over (its step in flight), and inside later tail blocks.
    constexpr int head = 512;
    constexpr int tail = 8192;
    constexpr int length = 30000;
    constexpr int total = 70000;
    const auto h = randomResponse (length, 120u, 0.0001);
    const auto x = sparseImpulses (total, 40, 121u);
    struct Case
    {
        int forgetAt;
        int callLength;
    };
    const Case cases[] = { { 5000, 300 }, { 3 * tail, 512 }, { 3 * tail + 300, 37 }, { 40000, 511 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.forgetAt);
        torvel::Convolver convolver;
        ASSERT_TRUE (convolver.init (head, tail, h.data(), length));
        auto lengths = fixedBlockLengths (c.forgetAt, c.callLength);
        for (const int n : fixedBlockLengths (total - c.forgetAt, c.callLength))
            lengths.push_back (n);

        SoundCardPace pace (48000.0);
        int position = 0;
        const auto y = runInBlocks (x, lengths, [&] (const float* in, float* out, int n) {
            pace.startBlock (n);
            if (position == c.forgetAt)
                convolver.forgetInput();
            convolver.process (in, out, n);
            position += n;
        });

        auto after = x;
        std::fill (after.begin(), after.begin() + c.forgetAt, 0.0f);
        const auto expected = directConvolution (after, h);
        const auto mismatch = compare (std::vector<float> (y.begin() + c.forgetAt, y.end()), std::vector<double> (expected.begin() + c.forgetAt, expected.end()));
        EXPECT_LT (mismatch.worst, 5e-5) << "at sample " << c.forgetAt + static_cast<int> (mismatch.at) << " (the input before was forgotten at " << c.forgetAt << ")";
        EXPECT_EQ (convolver.getMissedTailBlocks(), 0);
    }
}

TEST (Convolver, EachConvolverRunsOneBackgroundThreadUntilItIsDestroyed)
{
    const int before = countThreadsNamed ("ConvolutionBack");
    {
        auto first = std::make_unique<torvel::Convolver>();
        auto second = std::make_unique<torvel::Convolver>();
        EXPECT_TRUE (first->isBackgroundThreadRunning());
        EXPECT_EQ (countThreadsNamed ("ConvolutionBack", before + 2), before + 2);

        // Destruction with a step in flight: the step finishes, the thread ends.
        const auto h = randomResponse (40000, 5u);
        ASSERT_TRUE (first->init (64, 8192, h.data(), 40000));
        std::vector<float> in (8192 * 2, 0.5f), out (8192 * 2);
        first->process (in.data(), out.data(), 8192 * 2);
    }
    EXPECT_EQ (countThreadsNamed ("ConvolutionBack", before), before);
}

TEST (Convolver, WithoutItsThreadItPlaysTheHeadAndFirstTailBlockAndLeavesTheRestOut)
{
    // A machine out of threads refuses the convolver's: the audio thread then waits for no step,
    // and the output is the convolution with the response's first two tail blocks alone.
    constexpr int head = 512;
    constexpr int tail = 8192;
    constexpr int length = 30000;
    constexpr int total = 70000;
    const auto h = randomResponse (length, 110u, 0.0001);
    const auto x = sparseImpulses (total, 40, 111u);

    std::unique_ptr<torvel::Convolver> convolver;
    {
        const threadstarts::Refusal refusal (threadstarts::Refused::everyStart);
        convolver = std::make_unique<torvel::Convolver>();
        EXPECT_EQ (refusal.refused(), 1u);
    }
    EXPECT_FALSE (convolver->isBackgroundThreadRunning());
    ASSERT_TRUE (convolver->init (head, tail, h.data(), length));
    EXPECT_TRUE (convolver->playsWithoutItsTail());

    const auto y = runInBlocks (x, fixedBlockLengths (total, head), [&] (const float* in, float* out, int n) { convolver->process (in, out, n); });
    const std::vector<float> start (h.begin(), h.begin() + 2 * tail);
    const auto mismatch = compare (y, directConvolution (x, start));
    EXPECT_LT (mismatch.worst, 5e-5) << "at sample " << mismatch.at;
    EXPECT_GT (convolver->getMissedTailBlocks(), 0);

    // With a thread, the same response plays whole.
    torvel::Convolver whole;
    ASSERT_TRUE (whole.init (head, tail, h.data(), length));
    EXPECT_FALSE (whole.playsWithoutItsTail());
}
