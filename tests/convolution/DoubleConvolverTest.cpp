/*
 * Checks a two-block-size convolver by playing signals through it in calls of varied lengths and
 * comparing the output with a direct convolution. The expected results follow its split of the
 * response: lags below two tail blocks come from the head and first tail stages, later lags from a
 * background step that is handed over and collected. Two subclasses replace the start and wait
 * hooks, so a step that is never finished or comes back late can be reproduced without real
 * threads or timing. The remaining tests cover state: what init, reset, silent responses and empty
 * calls leave behind.
 */
#include "convolution/DoubleConvolver.h"

#include "convolution/ConvolutionReference.h"

#include <gtest/gtest.h>

using namespace convolutiontest;

namespace
{
// Bound on the worst mismatch with the double-precision reference; single-precision output cannot
// match it exactly.
constexpr double tolerance = 5e-5;

// Takes the convolver by reference, so playing continues from whatever state earlier calls left.
// The reset and second-init tests depend on that.
std::vector<float> convolve (torvel::DoubleConvolver& convolver, const std::vector<float>& x, const std::vector<int>& lengths)
{
    return runInBlocks (x, lengths, [&] (const float* in, float* out, int n) { convolver.process (in, out, n); });
}

/** A response with its first `from` samples zeroed: the part a given stage convolves. */
std::vector<float> withoutFirst (std::vector<float> h, std::size_t from)
{
    // The min keeps the fill inside the vector when `from` exceeds the response length.
    std::fill (h.begin(), h.begin() + static_cast<std::ptrdiff_t> (std::min (from, h.size())), 0.0f);
    // The length is unchanged, so the remaining samples keep their lags: with 1000 samples and
    // `from` 128, lag 128 is still at index 128.
    return h;
}

// Adds two expected outputs sample by sample; convolution is linear, so a result can be built from
// separate response parts. The length comes from `a`, so `b` must be at least as long.
std::vector<double> sum (const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> result (a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        result[i] = a[i] + b[i];
    return result;
}

/** A background worker that never finishes a step, as if its thread had died. */
class DeadWorkerConvolver : public torvel::DoubleConvolver
{
public:
    // Starts false so that init runs with a worker that still answers; the test sets it
    // afterwards.
    bool dead = false;

protected:
    void startBackgroundProcessing() noexcept override {}
    // Answers at once instead of waiting, so a dead worker shows up as a failed collection and not
    // as a hang.
    bool waitForBackgroundProcessing (int) noexcept override { return ! dead; }
};

/** A worker that runs each step when it is collected, and misses exactly one collection. */
class LateWorkerConvolver : public torvel::DoubleConvolver
{
public:
    // Counted from zero; -1 matches no collection, so by default none is missed.
    int collectionToMiss = -1;

protected:
    // Only notes the hand-over. The step itself runs inside the wait, which makes its timing
    // repeatable.
    void startBackgroundProcessing() noexcept override { pending = true; }

    bool waitForBackgroundProcessing (int) noexcept override
    {
        // A wait with nothing handed over succeeds and is not counted, so it cannot shift which
        // collection is missed.
        if (! pending)
            return true;
        // With collectionToMiss 0 the first counted collection fails and leaves the step pending;
        // the next one has number 1 and runs it.
        if (collections++ == collectionToMiss)
            return false;
        runBackgroundStep();
        pending = false;
        return true;
    }

private:
    bool pending = false;
    int collections = 0;
};
} // namespace

struct DoubleCase
{
    int head;
    int tail;
    int responseLength;
    // For example, -64 gives calls of exactly 64 samples, while 200 gives random lengths with 200
    // as the limit.
    int maxCallLength; // negative: fixed calls of that length
};

class DoubleConvolverAgainstDirect : public testing::TestWithParam<DoubleCase>
{
};

TEST_P (DoubleConvolverAgainstDirect, MatchesDirectConvolutionSampleBySample)
{
    const auto p = GetParam();
    constexpr int total = 6000;
    // The seed varies with the response length, so cases of different lengths get different
    // responses.
    const auto h = randomResponse (static_cast<std::size_t> (p.responseLength), 40u + static_cast<unsigned> (p.responseLength), 0.002);
    const auto x = randomSignal (total, 41u);

    torvel::DoubleConvolver convolver;
    ASSERT_TRUE (convolver.init (p.head, p.tail, h.data(), p.responseLength));
    ASSERT_TRUE (convolver.isReady());

    const auto lengths = p.maxCallLength < 0 ? fixedBlockLengths (total, -p.maxCallLength)
                                             : randomBlockLengths (total, p.maxCallLength, 42u + static_cast<unsigned> (p.maxCallLength));
    const auto mismatch = compare (convolve (convolver, x, lengths), directConvolution (x, h));
    EXPECT_LT (mismatch.worst, tolerance) << "at sample " << mismatch.at;
}

// With tail block 64, the background part is needed only beyond 128 response samples: 100 stops
// short of it, 1000 reaches it. Likewise 2000 fits within two blocks of 1024, and 5000 does not.
INSTANTIATE_TEST_SUITE_P (Table,
                          DoubleConvolverAgainstDirect,
                          testing::Values (DoubleCase { 16, 64, 50, 7 },     // head only
                                           DoubleCase { 16, 64, 64, -64 },   // exactly one tail block
                                           DoubleCase { 16, 64, 100, 13 },   // head and first tail, no background
                                           DoubleCase { 16, 64, 1000, -1 },  // one sample per call
                                           DoubleCase { 16, 64, 1000, 7 },   // odd lengths
                                           DoubleCase { 16, 64, 1000, -16 }, // whole head blocks
                                           DoubleCase { 16, 64, 1000, 200 }, // calls longer than the tail block
                                           DoubleCase { 16, 64, 1000, -5000 },
                                           DoubleCase { 1, 64, 700, 3 },      // head block of one sample
                                           DoubleCase { 10, 40, 900, 33 },    // sizes rounded up to 16 and 64
                                           DoubleCase { 64, 512, 5000, -64 }, // host-sized head blocks
                                           DoubleCase { 64, 512, 5000, 150 },
                                           DoubleCase { 512, 1024, 5000, -512 }, // long tail spectra
                                           DoubleCase { 256, 1024, 2000, 77 })); // head and first tail only

TEST (DoubleConvolver, ImpulseAnywhereGivesTheTrimmedResponseFromTheSameSample)
{
    constexpr int length = 2000;
    auto h = randomResponse (length, 50u);
    h[length - 1] = 1e-7f; // trailing silence: trimmed away
    h[length - 2] = -1e-7f;

    // The positions include both sides of the tail block edge at 64 and one just past two tail
    // blocks, 129. Even from 777 the last kept sample, lag 1997, lands at 2774, so the silence
    // after the response is checked too.
    for (const int position : { 0, 1, 63, 64, 100, 129, 777 })
    {
        torvel::DoubleConvolver convolver;
        ASSERT_TRUE (convolver.init (16, 64, h.data(), length));
        EXPECT_EQ (convolver.getResponseLength(), length - 2);

        std::vector<float> x (3000, 0.0f);
        x[static_cast<std::size_t> (position)] = 1.0f;
        const auto y = convolve (convolver, x, randomBlockLengths (3000, 150, static_cast<unsigned> (position)));

        for (int i = 0; i < 3000; ++i)
        {
            const int lag = i - position;
            const float expected = (lag >= 0 && lag < length - 2) ? h[static_cast<std::size_t> (lag)] : 0.0f;
            ASSERT_NEAR (y[static_cast<std::size_t> (i)], expected, 1e-5) << "impulse at " << position << ", sample " << i;
        }
    }
}

// Having nothing to play is not an error: init returns true for a response that is all
// near-silence, has zero length or is null, but the convolver stays not ready. Process then leaves
// the caller's 3.0 values in place instead of writing zeros.
TEST (DoubleConvolver, SilentOrEmptyResponsesLeaveItNotReadyAndTheOutputUntouched)
{
    const std::vector<float> quiet (5000, 9e-7f);
    const std::vector<std::pair<const float*, int>> cases { { quiet.data(), 5000 }, { quiet.data(), 0 }, { nullptr, 10 } };

    for (const auto& [response, length] : cases)
    {
        torvel::DoubleConvolver convolver;
        EXPECT_TRUE (convolver.init (16, 64, response, length));
        EXPECT_FALSE (convolver.isReady());

        std::vector<float> in (100, 1.0f), out (100, 3.0f);
        convolver.process (in.data(), out.data(), 100);
        EXPECT_EQ (out, std::vector<float> (100, 3.0f));
    }
}

// 300 becomes 512, while 8192 is already a power of two and stays. The 100-sample response is
// shorter than either block and does not shrink them.
TEST (DoubleConvolver, BlockSizesAreRoundedUpToPowersOfTwo)
{
    const auto h = randomResponse (100, 1u);
    torvel::DoubleConvolver convolver;
    ASSERT_TRUE (convolver.init (300, 8192, h.data(), 100));
    EXPECT_EQ (convolver.getHeadBlockSize(), 512);
    EXPECT_EQ (convolver.getTailBlockSize(), 8192);
}

TEST (DoubleConvolver, ResetMakesTheFollowingOutputThatOfTheFollowingInputAlone)
{
    const auto h = randomResponse (1000, 60u, 0.001);
    const auto x = randomSignal (5000, 61u);

    torvel::DoubleConvolver convolver;
    ASSERT_TRUE (convolver.init (16, 64, h.data(), 1000));
    std::vector<float> scratch (1500);
    // 1479 samples leave 7 in both the 16-sample and the 64-sample block, so reset has partly
    // filled blocks to discard as well as earlier output still ringing.
    convolver.process (x.data(), scratch.data(), 1500 - 21); // ends inside head and tail blocks
    convolver.reset();

    const std::vector<float> after (x.begin() + 1500, x.end());
    const auto mismatch = compare (convolve (convolver, after, randomBlockLengths (3500, 90, 62u)), directConvolution (after, h));
    EXPECT_LT (mismatch.worst, tolerance) << "at sample " << mismatch.at;
}

// The first response is longer and has already been played for 500 samples, so a leftover of its
// spectra, input history or block position would show against the second response alone.
TEST (DoubleConvolver, SecondInitReplacesTheResponse)
{
    const auto first = randomResponse (1500, 70u);
    const auto second = randomResponse (400, 71u);
    const auto x = randomSignal (3000, 72u);

    torvel::DoubleConvolver convolver;
    ASSERT_TRUE (convolver.init (16, 64, first.data(), 1500));
    std::vector<float> scratch (500);
    convolver.process (x.data(), scratch.data(), 500);
    ASSERT_TRUE (convolver.init (16, 64, second.data(), 400));

    const auto mismatch = compare (convolve (convolver, x, randomBlockLengths (3000, 70, 73u)), directConvolution (x, second));
    EXPECT_LT (mismatch.worst, tolerance) << "at sample " << mismatch.at;
}

TEST (DoubleConvolver, ZeroOrNegativeLengthWritesNothing)
{
    const auto h = randomResponse (1000, 2u);
    torvel::DoubleConvolver convolver;
    ASSERT_TRUE (convolver.init (16, 64, h.data(), 1000));
    std::vector<float> in (10, 1.0f), out (10, 7.0f);
    convolver.process (in.data(), out.data(), 0);
    convolver.process (in.data(), out.data(), -3);
    EXPECT_EQ (out, std::vector<float> (10, 7.0f));
}

TEST (DoubleConvolver, ADeadBackgroundWorkerDropsTheTailAndNeverBlocks)
{
    const auto h = randomResponse (1000, 80u, 0.001);
    const auto x = randomSignal (4000, 81u);

    DeadWorkerConvolver convolver;
    ASSERT_TRUE (convolver.init (16, 64, h.data(), 1000));
    convolver.dead = true;
    const auto y = convolve (convolver, x, randomBlockLengths (4000, 100, 82u));

    // Only the head and the first tail block are heard; every hand-over is missed.
    std::vector<float> front (h.begin(), h.begin() + 128);
    const auto mismatch = compare (y, directConvolution (x, front));
    EXPECT_LT (mismatch.worst, tolerance) << "at sample " << mismatch.at;
    // Integer division gives 62: the last 32 samples complete no tail block and so add no miss.
    EXPECT_EQ (convolver.getMissedTailBlocks(), 4000 / 64);
}

TEST (DoubleConvolver, ALateStepIsDroppedAndTheTailResumesOnTime)
{
    constexpr int tail = 64;
    const auto h = randomResponse (1000, 90u, 0.001);
    const auto x = randomSignal (4000, 91u);

    LateWorkerConvolver convolver;
    convolver.collectionToMiss = 0; // the step of tail block 0 is not back at the end of block 1
    ASSERT_TRUE (convolver.init (16, tail, h.data(), 1000));
    const auto y = convolve (convolver, x, randomBlockLengths (4000, 45, 92u));
    EXPECT_EQ (convolver.getMissedTailBlocks(), 1);

    // Head and first tail hear everything; the background part hears only input from tail
    // block 2 on, at its exact offset.
    auto masked = x;
    std::fill (masked.begin(), masked.begin() + 2 * tail, 0.0f);
    const std::vector<float> front (h.begin(), h.begin() + 2 * tail);
    // Lags 0 to 127 hear the whole input; lags 128 to 999 hear it only from sample 128. The
    // background part is therefore first expected at sample 256, and a tail resuming at a wrong
    // offset would fail the comparison.
    const auto expected = sum (directConvolution (x, front), directConvolution (masked, withoutFirst (h, 2 * tail)));
    const auto mismatch = compare (y, expected);
    EXPECT_LT (mismatch.worst, tolerance) << "at sample " << mismatch.at;
}
