// Blocks nobody hears: a convolver that only keeps its history through them, and an engine that
// leaves their convolution out, must sound afterwards exactly, bit for bit, as if every block had
// been convolved. A convolver that resumes without rebuilding what it left out must not.
#include "convolution/ConvolverEngine.h"
#include "convolution/SingleConvolver.h"

#include "ConvolutionReference.h"
#include "EngineTestSupport.h"
#include "support/AllocationProbe.h"
#include "support/SoundCardPace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace
{
/** Stretches of the signal: heard from each start on, until the next start that is not heard. */
struct Stretch
{
    int start;
    bool heard;
};

/** Heard, then unheard for longer than the responses below (the ring wraps), heard, a short gap
    that ends inside a head block, and heard again. The first gap begins while the engine's output
    gain still ramps up. */
const std::vector<Stretch> onOffOn { { 0, true }, { 200, false }, { 2000, true }, { 20000, false }, { 45000, true }, { 50000, false }, { 50300, true } };
constexpr int engineSignalLength = 60000;

/** The same schedule within a short signal, for the single convolver. */
const std::vector<Stretch> shortOnOffOn { { 0, true }, { 1500, false }, { 3200, true }, { 3300, false }, { 3350, true }, { 4000, false }, { 4100, true } };
constexpr int singleSignalLength = 6000;

bool heardAt (const std::vector<Stretch>& schedule, int sample)
{
    bool heard = true;
    for (const auto& stretch : schedule)
        if (stretch.start <= sample)
            heard = stretch.heard;
    return heard;
}

/** A block is unheard only when all of it lies in one unheard stretch. */
bool blockHeard (const std::vector<Stretch>& schedule, int start, int length)
{
    for (const auto& stretch : schedule)
        if (stretch.start > start && stretch.start < start + length)
            return true;
    return heardAt (schedule, start);
}

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

/** The bit patterns of the samples whose block was heard. */
std::vector<std::uint32_t> heardBits (const std::vector<float>& output, const std::vector<bool>& heard)
{
    std::vector<std::uint32_t> bits;
    for (std::size_t i = 0; i < output.size(); ++i)
        if (heard[i])
            bits.push_back (bitsOf (output[i]));
    return bits;
}

std::vector<std::uint32_t> allBits (const std::vector<float>& output)
{
    return heardBits (output, std::vector<bool> (output.size(), true));
}

/** Where the schedule puts runs of -0 and of +0 into the signal: inside the long gap. A zero
    added to a dry -0 gives -0 only where the wet sample is negative, so blocks holding one must be
    convolved; +0 stays +0 whatever is added. */
void putZeroRuns (std::vector<float>& x)
{
    std::fill (x.begin() + 30000, x.begin() + 30300, -0.0f);
    std::fill (x.begin() + 31000, x.begin() + 31300, 0.0f);
}

/** The reference does turn some of the dry -0 into +0 (so the runs test something). */
int negativeZerosTurned (const std::vector<float>& output)
{
    int turned = 0;
    for (std::size_t i = 30000; i < 30300; ++i)
        turned += bitsOf (output[i]) == bitsOf (0.0f) ? 1 : 0;
    return turned;
}
} // namespace

struct SkipCase
{
    int blockSize;
    int responseLength;
    int maxCallLength; // 0: whole blocks of blockSize
};

class SingleConvolverSkipping : public testing::TestWithParam<SkipCase>
{
};

TEST_P (SingleConvolverSkipping, ProcessAfterAdvanceIsBitForBitTheUninterruptedOutput)
{
    const auto param = GetParam();
    const auto h = convolutiontest::randomResponse (static_cast<std::size_t> (param.responseLength), 5u + static_cast<unsigned> (param.blockSize));
    const auto x = convolutiontest::randomSignal (singleSignalLength, 17u);
    const auto lengths = param.maxCallLength == 0 ? convolutiontest::fixedBlockLengths (singleSignalLength, param.blockSize)
                                                  : convolutiontest::randomBlockLengths (singleSignalLength, param.maxCallLength, 23u);

    torvel::SingleConvolver reference, skipping, withoutRebuild;
    for (auto* convolver : { &reference, &skipping, &withoutRebuild })
        ASSERT_TRUE (convolver->init (param.blockSize, h.data(), param.responseLength, false));
    withoutRebuild.setRebuildsAfterAdvance (false);

    std::vector<float> expected (x.size()), skipped (x.size()), stale (x.size());
    std::vector<bool> heard (x.size());
    int start = 0;
    for (const int n : lengths)
    {
        const auto at = static_cast<std::size_t> (start);
        const bool isHeard = blockHeard (shortOnOffOn, start, n);
        std::fill (heard.begin() + start, heard.begin() + start + n, isHeard);
        reference.process (x.data() + at, expected.data() + at, n);
        if (isHeard)
        {
            skipping.process (x.data() + at, skipped.data() + at, n);
            withoutRebuild.process (x.data() + at, stale.data() + at, n);
        }
        else
        {
            skipping.advance (x.data() + at, n);
            withoutRebuild.advance (x.data() + at, n);
        }
        start += n;
    }

    ASSERT_LT (std::count (heard.begin(), heard.end(), true), singleSignalLength * 9 / 10);
    EXPECT_EQ (heardBits (skipped, heard), heardBits (expected, heard));
    // At B = 1 the overlap is the second half of one-sample products, always 0, and every call
    // begins a block: nothing is left to rebuild.
    if (param.blockSize > 1)
    {
        EXPECT_NE (heardBits (stale, heard), heardBits (expected, heard));
    }
}

INSTANTIATE_TEST_SUITE_P (Table,
                          SingleConvolverSkipping,
                          testing::Values (SkipCase { 1, 7, 3 }, // FFT size 2
                                           SkipCase { 4, 50, 3 },
                                           SkipCase { 64, 64, 37 }, // one partition, no history
                                           SkipCase { 64, 1000, 0 },
                                           SkipCase { 64, 1000, 1 },
                                           SkipCase { 64, 1000, 500 }, // calls longer than a block
                                           SkipCase { 256, 3001, 255 }));

/** The organ's two engines, each driven three ways over the same signal: convolving every block
    (the reference), leaving out what nobody hears, and leaving it out without the rebuild. */
struct EngineCase
{
    const char* name;
    int preparedBlockSize;
    bool randomLengths; // 1 up to the prepared size; otherwise all of the prepared size
};

void PrintTo (const EngineCase& engineCase, std::ostream* out)
{
    *out << engineCase.name;
}

class EngineSkipping : public testing::TestWithParam<EngineCase>
{
protected:
    using Skipping = torvel::ConvolverEngine::Skipping;

    static constexpr double rate = enginetest::responseRate;

    std::vector<int> hostBlocks() const
    {
        const auto param = GetParam();
        return param.randomLengths ? enginetest::blockLengths (engineSignalLength, param.preparedBlockSize, 41u)
                                   : enginetest::fixedLengths (engineSignalLength, param.preparedBlockSize);
    }
};

TEST_P (EngineSkipping, ReverbMixedAsTheProcessorMixesItIsBitForBitTheConvolvedOutput)
{
    // Longer than two tail blocks: the background stage runs through the unheard blocks.
    const auto wav = wavdata::makeFloatWav ({ enginetest::sampledSmoothResponse (40000, 700.0, 9000.0) }, rate);
    auto x = convolutiontest::randomSignal (engineSignalLength, 3u);
    putZeroRuns (x);

    std::array<torvel::ConvolverEngine, 3> engines;
    const std::array<Skipping, 3> ways { { Skipping::never, Skipping::whileUnheard, Skipping::withoutRebuild } };
    std::array<std::vector<std::vector<float>>, 3> outputs;
    std::vector<float> dry (static_cast<std::size_t> (GetParam().preparedBlockSize));
    std::size_t allocations = 0;
    for (std::size_t e = 0; e < engines.size(); ++e)
    {
        enginetest::loadLikeTheOrgan (engines[e], wav, rate, GetParam().preparedBlockSize);
        ASSERT_TRUE (engines[e].isReady());
        engines[e].outputGain.setTarget (0.25f);
        engines[e].setSkipping (ways[e]);

        // As the processor mixes: the dry signal plus the engine's result times the reverb's gain,
        // 1 or (unheard) 0.
        outputs[e] = { x };
        int start = 0;
        SoundCardPace pace (rate);
        enginetest::runBlocks (outputs[e], hostBlocks(), [&] (juce::AudioBuffer<float>& block, int n) {
            pace.startBlock (n);
            const bool isHeard = blockHeard (onOffOn, start, n);
            float* const samples = block.getWritePointer (0);
            std::copy (samples, samples + n, dry.begin());
            {
                const allocationprobe::ScopedCount count;
                engines[e].processReplacing (block, n, ! isHeard);
                allocations += count.allocations();
            }
            const float gain = isHeard ? 1.0f : 0.0f;
            for (int i = 0; i < n; ++i)
                samples[i] = dry[static_cast<std::size_t> (i)] + samples[i] * gain;
            start += n;
        });
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (allBits (outputs[1][0]), allBits (outputs[0][0]));
    EXPECT_NE (allBits (outputs[2][0]), allBits (outputs[0][0]));
    EXPECT_GT (negativeZerosTurned (outputs[0][0]), 0);
}

TEST_P (EngineSkipping, CabinetThroughOnOffOnIsBitForBitTheConvolvedOutput)
{
    const auto left = enginetest::sampledSmoothResponse (20000, 1500.0, 3000.0);
    const auto right = enginetest::sampledSmoothResponse (20000, 900.0, 2500.0);
    const auto wav = wavdata::makeFloatWav ({ left, right }, rate);
    std::vector<std::vector<float>> x { convolutiontest::randomSignal (engineSignalLength, 7u), convolutiontest::randomSignal (engineSignalLength, 8u) };

    putZeroRuns (x[0]);
    putZeroRuns (x[1]);

    std::array<torvel::ConvolverEngine, 3> engines;
    const std::array<Skipping, 3> ways { { Skipping::never, Skipping::whileUnheard, Skipping::withoutRebuild } };
    std::array<std::vector<std::vector<float>>, 3> outputs;
    std::size_t allocations = 0;
    for (std::size_t e = 0; e < engines.size(); ++e)
    {
        enginetest::loadLikeTheOrgan (engines[e], wav, rate, GetParam().preparedBlockSize);
        ASSERT_TRUE (engines[e].isReady());
        engines[e].outputGain.setTarget (1.15f);
        engines[e].setSkipping (ways[e]);

        // The "Speakers" ramp: 20 ms towards the schedule's target, set at each block's start.
        torvel::LinearRamp mix;
        mix.reset (rate, 0.02);
        mix.setCurrentAndTarget (1.0f);
        outputs[e] = x;
        int start = 0;
        SoundCardPace pace (rate);
        enginetest::runBlocks (outputs[e], hostBlocks(), [&] (juce::AudioBuffer<float>& block, int n) {
            pace.startBlock (n);
            mix.setTarget (heardAt (onOffOn, start) ? 1.0f : 0.0f);
            const allocationprobe::ScopedCount count;
            engines[e].processBlended (block, n, mix);
            allocations += count.allocations();
            start += n;
        });
    }

    EXPECT_EQ (allocations, 0u);
    for (std::size_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ (allBits (outputs[1][c]), allBits (outputs[0][c])) << "channel " << c;
        EXPECT_NE (allBits (outputs[2][c]), allBits (outputs[0][c])) << "channel " << c;
    }
    EXPECT_GT (negativeZerosTurned (outputs[0][0]), 0);
}

INSTANTIATE_TEST_SUITE_P (HostBlocks,
                          EngineSkipping,
                          testing::Values (EngineCase { "Fixed128", 128, false }, EngineCase { "Random1To512", 512, true }, EngineCase { "Random1To64", 64, true }),
                          [] (const testing::TestParamInfo<EngineCase>& tested) { return std::string (tested.param.name); });
