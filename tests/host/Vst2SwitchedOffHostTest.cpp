// A VST2 host that calls processReplacing after switching the plug-in off (effMainsChanged off)
// gets silence, and the plug-in plays again once it is switched on; a host that processes before
// switching it either way gets a plug-in that switches itself on.
#include "HostFixture.h"
#include "Vst2Fixture.h"

#include <algorithm>
#include <cmath>

namespace hosttest
{
namespace
{
float peakOf (const std::vector<float>& samples)
{
    float result = 0.0f;
    for (const float s : samples)
        result = std::max (result, std::abs (s));
    return result;
}

class Vst2SwitchedOffHostTest : public Vst2Fixture<testing::Test>
{
protected:
    /** Peak of blocks processed while switched off, the second with a note-on; the host's buffers
        start full of ones. */
    float switchedOffPeak (int numBlocks, int blockSize)
    {
        float result = 0.0f;
        for (int i = 0; i < numBlocks; ++i)
        {
            std::vector<std::vector<float>> block (2, std::vector<float> (static_cast<size_t> (blockSize), 1.0f));
            vst2->processWhileSwitchedOff (block, blockSize, i == 1 ? std::vector<MidiEvent> { noteOn (64) } : std::vector<MidiEvent> {});
            result = std::max ({ result, peakOf (block[0]), peakOf (block[1]) });
        }
        return result;
    }

    float playedPeak (int blockSize)
    {
        float result = 0.0f;
        for (int i = 0; i < 20; ++i)
        {
            std::vector<std::vector<float>> block (2, std::vector<float> (static_cast<size_t> (blockSize)));
            EXPECT_TRUE (instance->process (block, blockSize, i == 0 ? std::vector<MidiEvent> { noteOn (60) } : std::vector<MidiEvent> {}));
            result = std::max (result, peakOf (block[0]));
        }
        return result;
    }
};

TEST_F (Vst2SwitchedOffHostTest, ProcessBeforeAnySwitchPlaysAndSwitchOffThenSilences)
{
    // Some hosts never switch a plug-in on before processing: the client does it itself.
    EXPECT_GT (switchedOffPeak (40, 512), 1.0e-3f);

    vst2->switchOff();
    EXPECT_EQ (switchedOffPeak (4, 512), 0.0f);

    ASSERT_TRUE (instance->prepare (44100.0, 512));
    EXPECT_GT (playedPeak (512), 1.0e-3f);
}

TEST_F (Vst2SwitchedOffHostTest, ProcessAfterASwitchOffBeforeAnySwitchOnGivesSilence)
{
    vst2->switchOff();
    EXPECT_EQ (switchedOffPeak (4, 512), 0.0f);

    ASSERT_TRUE (instance->prepare (44100.0, 512));
    EXPECT_GT (playedPeak (512), 1.0e-3f);
}

TEST_F (Vst2SwitchedOffHostTest, ProcessAfterSwitchOffGivesSilenceAndTouchesNothingFreed)
{
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE (instance->prepare (48000.0, 256));
        EXPECT_GT (playedPeak (256), 1.0e-3f) << "round " << round;
        instance->release();

        EXPECT_EQ (switchedOffPeak (8, 256), 0.0f) << "round " << round;
        // Longer than the prepared block, as a host that has forgotten the size may send.
        EXPECT_EQ (switchedOffPeak (2, 4096), 0.0f) << "round " << round;
    }
}
} // namespace
} // namespace hosttest
