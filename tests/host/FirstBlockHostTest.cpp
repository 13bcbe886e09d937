// The first block a host renders after activating the organ: a note that starts at its first sample
// sounds in it as loudly as the same note does in a later block.
#include "OrganHostFixture.h"

namespace hosttest
{
namespace
{
class FirstBlockHostTest : public OrganHostTest
{
protected:
    /** Peak of the block that starts note 69, after `silentBlocks` blocks without a note. */
    float noteBlockPeak (int blockSize, int silentBlocks)
    {
        freshInstance();
        EXPECT_TRUE (instance->prepare (44100.0, blockSize));
        plainOrgan();
        if (silentBlocks > 0)
            render (silentBlocks, blockSize);
        const auto out = render (1, blockSize, { noteOn (69) });
        EXPECT_EQ (peak (out[0]), peak (out[1]));
        return peak (out[0]);
    }
};

TEST_P (FirstBlockHostTest, NoteAtTheFirstSampleSoundsInTheFirstBlock)
{
    for (const int blockSize : { 64, 512, 8192 })
    {
        const float later = noteBlockPeak (blockSize, 1);
        const float first = noteBlockPeak (blockSize, 0);
        EXPECT_GT (later, 0.0f) << "block size " << blockSize;
        EXPECT_GT (first, 0.5f * later) << "block size " << blockSize;
    }
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Formats, FirstBlockHostTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace hosttest
