// What sounds, and what does not, through both deliverables' entry points, measured on rendered
// audio: every event of a process call of no frames takes effect (a note-on sounds, a note-off or
// the pedal's release ends its key), and clicks that "Key Click" cut off at 0 do not play when it
// returns without a key.
#include "OrganHostFixture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace hosttest::soundwithoutkey
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr float sounding = 0.01f;
constexpr float silent = 1.0e-5f;

float peakOfLast (const std::vector<std::vector<float>>& channels, size_t numSamples)
{
    float result = 0.0f;
    for (const auto& channel : channels)
        for (size_t i = channel.size() - std::min (numSamples, channel.size()); i < channel.size(); ++i)
            result = std::max (result, std::abs (channel[i]));
    return result;
}

class SoundWithoutKeyHostTest : public OrganHostTest
{
protected:
    /** A fresh prepared plain organ with a 12.5 ms release (5000 ms x 0.05^2), its ramps settled. */
    void freshPlainOrgan (int blockSize)
    {
        freshInstance();
        ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
        plainOrgan();
        set ("Release", 0.05);
        render (4, blockSize);
    }
};

TEST_P (SoundWithoutKeyHostTest, EveryEventOfACallOfNoFramesTakesEffect)
{
    constexpr int blockSize = 256;
    struct Case
    {
        const char* name;
        std::vector<MidiEvent> before;
        std::vector<MidiEvent> inTheCall;
        bool soundsAfter;
    };
    const std::vector<MidiEvent> pedalHoldsTheKey { noteOn (60), { 0, 0xb0, 64, 127 }, noteOff (60, 1) };
    const Case cases[] = {
        { "a note-on", {}, { noteOn (60) }, true },
        { "a note-off", { noteOn (60) }, { noteOff (60) }, false },
        { "a note-on and a note-off", { noteOn (60) }, { noteOff (60), noteOn (67) }, true },
        { "the pedal's release of the key it holds", pedalHoldsTheKey, { { 0, 0xb0, 64, 0 } }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshPlainOrgan (blockSize);
        render (10, blockSize, c.before);

        std::vector<std::vector<float>> none (2);
        ASSERT_TRUE (instance->process (none, 0, c.inTheCall));

        const auto after = render (40, blockSize);
        if (c.soundsAfter)
        {
            EXPECT_GT (peakOfLast (after, 20 * blockSize), sounding) << "the key pressed in the call of no frames is missing";
        }
        else
        {
            EXPECT_LT (peakOfLast (after, 20 * blockSize), silent) << "the key released in the call of no frames sounds on";
        }
    }
}

TEST_P (SoundWithoutKeyHostTest, ClicksCutOffByKeyClickAtZeroDoNotPlayWhenItReturns)
{
    // Short blocks, so that "Key Click" falls to 0 at several points of the clicks (1 ms attack,
    // 10 ms decay).
    constexpr int blockSize = 32;
    constexpr int blocksPerSecond = 1500;
    const std::vector<MidiEvent> chord { noteOn (48), noteOn (55), noteOn (60), noteOn (64) };
    const std::vector<MidiEvent> release { noteOff (48), noteOff (55), noteOff (60), noteOff (64) };

    for (const int clickBlocks : { 1, 3, 9 }) // 0.7, 2 and 6 ms of clicks
    {
        SCOPED_TRACE (clickBlocks);
        freshPlainOrgan (blockSize);
        set ("Key Click", 1.0);
        render (4, blockSize);

        const auto clicked = render (clickBlocks, blockSize, chord);
        set ("Key Click", 0.0);
        render (blocksPerSecond / 10, blockSize);
        render (blocksPerSecond, blockSize, release);

        set ("Key Click", 1.0);
        const auto returned = render (blocksPerSecond / 10, blockSize);
        EXPECT_LT (peakOfLast (returned, returned[0].size()), silent) << "a click plays without a key";
        ASSERT_GT (peakOfLast (clicked, clicked[0].size()), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, SoundWithoutKeyHostTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace
} // namespace hosttest::soundwithoutkey
