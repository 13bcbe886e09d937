// HalfBandOversampler against juce::dsp::Oversampling with the same stages, bit for bit: the
// up-sampled block, the down-sampled block after a nonlinearity at the high rate, and the latency.
#include "engine/HalfBandOversampler.h"
#include "support/RandomSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace
{
/** The library's oversampler as the overdrive once built it: numStages half-band polyphase IIR
    stages (or its pass-through stage), integer latency. */
std::unique_ptr<juce::dsp::Oversampling<float>> libraryOversampler (int numStages, int maxBlock)
{
    // One channel. This constructor already puts a pass-through stage in the chain, and that stage
    // is all that remains when numStages is 0.
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (1);
    if (numStages > 0)
    {
        // The pass-through stage goes, so that the chain holds exactly numStages stages, each
        // doubling the rate.
        oversampler->clearOversamplingStages();
        // Transition width and stop band for the way up, then for the way down.
        // HasTheLibrarysSectionCounts designs from the same figures, so the two places must change
        // together.
        for (int stage = 0; stage < numStages; ++stage)
            oversampler->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.05f, -90.0f, 0.05f, -80.0f);
        // The library reaches a whole latency by a further fractional delay on the way down, so
        // this changes the down-sampled samples as well as the reported number.
        oversampler->setUsingIntegerLatency (true);
    }
    // Comes last because it sizes the buffers of the stages present at this point; later blocks
    // must not be longer than maxBlock.
    oversampler->initProcessing (static_cast<size_t> (maxBlock));
    return oversampler;
}

/** What the render does between the two directions: a soft clip that makes overtones. */
float shape (float x)
{
    // 0.5 becomes tanh (1.5), about 0.905, and silence stays 0. The overtones above the original
    // band give the down filters something to remove.
    return std::tanh (3.0f * x);
}

struct Case
{
    // The factor is 1 << numStages: 0 is 1X, 4 is 16X.
    int numStages;
    // Must not be empty, as the block index is taken modulo its size, and no entry may exceed the
    // test's maxBlock of 512.
    std::vector<int> blockSizes; // taken round
    // At most numStages. With 4 stages and 2 stepped, stages 0 and 1 run by the block, 2 and 3 by
    // the sample.
    int steppedStages;           // the last stages through StageUp / StageDown instead of processUp / processDown
};

// GoogleTest finds this through the argument's type, so it has to stay in the namespace of Case.
void PrintTo (const Case& c, std::ostream* os)
{
    *os << (1 << c.numStages) << "X, " << c.blockSizes.size() << " block sizes"
        << ", " << c.steppedStages << " stages stepped";
}

class HalfBandOversamplerTest : public testing::TestWithParam<Case>
{
};
} // namespace

// Both oversamplers work in place on their own copy of each block and keep their state from block
// to block, so a difference in a filter state can also show in the blocks after it.
TEST_P (HalfBandOversamplerTest, EqualsTheLibraryOversamplerBitForBit)
{
    const auto& c = GetParam();
    constexpr int maxBlock = 512;
    auto library = libraryOversampler (c.numStages, maxBlock);
    torvel::HalfBandOversampler ours (c.numStages);
    ours.prepare (maxBlock);

    EXPECT_EQ (ours.getFactor(), static_cast<int> (library->getOversamplingFactor()));
    EXPECT_EQ (ours.getLatencyInSamples(), library->getLatencyInSamples());
    EXPECT_EQ (ours.getLatencyInSamples(), std::floor (ours.getLatencyInSamples()));

    // Noise, then silence long enough for the filter states to reach the snap-to-zero range, then
    // noise again.
    auto signal = testsignal::randomSignal (24000, 7);
    std::fill (signal.begin() + 6000, signal.begin() + 18000, 0.0f);

    size_t position = 0;
    size_t blockIndex = 0;
    // Once false, a flag stays false: a mismatch is reported once after the loop, not for every
    // block.
    bool upEqual = true, downEqual = true;
    std::vector<float> expected, actual;
    while (position < signal.size())
    {
        // The last block is cut to what is left: in blocks of 128, 187 of them cover 23936 samples
        // and the last has 64.
        const int block = std::min (c.blockSizes[blockIndex++ % c.blockSizes.size()], static_cast<int> (signal.size() - position));
        std::vector<float> theirs (signal.begin() + static_cast<std::ptrdiff_t> (position), signal.begin() + static_cast<std::ptrdiff_t> (position) + block);
        // Copied before the library writes its result over theirs.
        auto mine = theirs;
        position += static_cast<size_t> (block);

        float* channels[] = { theirs.data() };
        juce::dsp::AudioBlock<float> audioBlock (channels, 1, static_cast<size_t> (block));
        // The returned block refers to the library's own buffer, and processSamplesDown reads from
        // that buffer. Shaping in place is therefore what passes the shaped samples on.
        auto up = library->processSamplesUp (audioBlock);
        float* theirUp = up.getChannelPointer (0);
        const int upLength = static_cast<int> (up.getNumSamples());
        for (int i = 0; i < upLength; ++i)
            theirUp[i] = shape (theirUp[i]);
        library->processSamplesDown (audioBlock);

        float* myUp = nullptr;
        if (c.steppedStages > 0)
        {
            // As the render steps them: one sample at the first stepped stage's rate at a time,
            // up through each stepped stage, and later down again.
            const int first = c.numStages - c.steppedStages;
            // Samples at the top rate for each sample entering stage first: 4 stages with 2
            // stepped give first = 2 and span = 4, so a block of 128 has 512 inputs here and 2048
            // samples at the top.
            const int span = 1 << c.steppedStages;
            // Used twice: the up loop reads the samples for stage first from here, and the down
            // loop writes its results back for processDownFrom.
            float* input = ours.processUpTo (first, mine.data(), block);
            myUp = ours.stageOutput (c.numStages - 1);
            std::vector<torvel::HalfBandOversampler::StageUp> ups;
            std::vector<torvel::HalfBandOversampler::StageDown> downs;
            // Entry 0 belongs to stage first, hence the index stage - first when they are handed
            // back below.
            for (int stage = first; stage < c.numStages; ++stage)
            {
                ups.push_back (ours.beginUp (stage));
                downs.push_back (ours.beginDown (stage));
            }
            for (int i = 0; i < upLength / span; ++i)
            {
                // Grows from 1 sample to span samples, doubling at each stage: 1, 2, 4 for two
                // stepped stages.
                std::vector<float> level { input[i] };
                for (auto& stageUp : ups)
                {
                    std::vector<float> next (2 * level.size());
                    for (size_t j = 0; j < level.size(); ++j)
                        stageUp.process (level[j], next[2 * j], next[2 * j + 1]);
                    level = next;
                }
                std::copy (level.begin(), level.end(), myUp + i * span);
            }
            // theirUp holds the shaped samples: ours are compared after shaping too.
            for (int i = 0; i < upLength; ++i)
                myUp[i] = shape (myUp[i]);
            upEqual = upEqual && std::equal (myUp, myUp + upLength, theirUp);
            for (int i = 0; i < upLength / span; ++i)
            {
                std::vector<float> level (myUp + i * span, myUp + (i + 1) * span);
                // The highest stage comes first, the reverse of the way up, and halves the level
                // each time until one sample is left.
                for (auto down = downs.rbegin(); down != downs.rend(); ++down)
                {
                    std::vector<float> next (level.size() / 2);
                    for (size_t j = 0; j < next.size(); ++j)
                        next[j] = down->process (level[2 * j], level[2 * j + 1]);
                    level = next;
                }
                // Overwriting is possible because the up loop has already read the whole of input.
                input[i] = level[0];
            }
            // The steppers go back at the end of each block, and the next block begins new ones
            // from the stages.
            for (int stage = first; stage < c.numStages; ++stage)
            {
                ours.endUp (stage, ups[static_cast<size_t> (stage - first)]);
                ours.endDown (stage, downs[static_cast<size_t> (stage - first)]);
            }
            ours.processDownFrom (first, mine.data(), block);
        }
        else
        {
            // processDown is given only mine, so the shaped samples reach it through this buffer.
            myUp = ours.processUp (mine.data(), block);
            for (int i = 0; i < upLength; ++i)
                myUp[i] = shape (myUp[i]);
            upEqual = upEqual && std::equal (myUp, myUp + upLength, theirUp);
            ours.processDown (mine.data(), block);
        }
        downEqual = downEqual && mine == theirs;
        expected.insert (expected.end(), theirs.begin(), theirs.end());
        actual.insert (actual.end(), mine.begin(), mine.end());
    }

    EXPECT_TRUE (upEqual);
    EXPECT_TRUE (downEqual);
    EXPECT_EQ (actual, expected);
    // Two silent outputs would be equal too; this shows that a real signal came through.
    EXPECT_GT (*std::max_element (actual.begin(), actual.end()), 0.5f);
}

INSTANTIATE_TEST_SUITE_P (
    EveryFactor,
    HalfBandOversamplerTest,
    testing::Values (Case { 0, { 128, 1, 77, 512 }, 0 },
                     Case { 1, { 128 }, 0 },
                     Case { 1, { 1, 64, 333, 512, 7 }, 1 },
                     Case { 2, { 1, 64, 333, 512, 7 }, 0 },
                     Case { 2, { 128 }, 1 },
                     Case { 2, { 1, 64, 333, 512, 7 }, 2 },
                     Case { 3, { 128 }, 0 },
                     Case { 3, { 1, 64, 333, 512, 7 }, 1 },
                     Case { 3, { 128, 32 }, 2 },
                     Case { 4, { 1, 64, 333, 512, 7 }, 0 },
                     Case { 4, { 128, 32 }, 1 },
                     Case { 4, { 1, 64, 333, 512, 7 }, 2 },
                     Case { 4, { 128 }, 4 }),
    [] (const testing::TestParamInfo<Case>& param) {
        // Names must be unique and hold only letters, digits and underscores. Two cases that
        // differ only in the sizes themselves, not in their number, would clash.
        return std::to_string (1 << param.param.numStages) + "X" + (param.param.steppedStages > 0 ? std::to_string (param.param.steppedStages) + "Stepped" : "") + "Blocks" + std::to_string (param.param.blockSizes.size());
    });

TEST (HalfBandOversampler, HasTheLibrarysSectionCounts)
{
    // The library's design for these widths and stop bands: 7 sections up (4 direct, 3 delayed)
    // and 6 down (3 and 3), each coefficient between 0 and 1.
    const auto up = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.05f, -90.0f);
    const auto down = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.05f, -80.0f);
    // The library's delayed path begins with a plain one-sample delay, which is no all-pass
    // section; the counts of all sections therefore subtract 1, as in 4 + 4 - 1 = 7.
    EXPECT_EQ (up.directPath.size(), torvel::HalfBandOversampler::upDirectSections);
    EXPECT_EQ (up.directPath.size() + up.delayedPath.size() - 1, torvel::HalfBandOversampler::upSections);
    EXPECT_EQ (down.directPath.size(), torvel::HalfBandOversampler::downDirectSections);
    EXPECT_EQ (down.directPath.size() + down.delayedPath.size() - 1, torvel::HalfBandOversampler::downSections);

    // An all-pass coefficient in this range keeps the section's poles inside the unit circle, so
    // the filter is stable.
    const torvel::HalfBandOversampler oversampler (4);
    for (const float coefficient : oversampler.getUpCoefficients())
        EXPECT_TRUE (coefficient > 0.0f && coefficient < 1.0f) << coefficient;
    for (const float coefficient : oversampler.getDownCoefficients())
        EXPECT_TRUE (coefficient > 0.0f && coefficient < 1.0f) << coefficient;
}
