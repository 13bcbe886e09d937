// "Reverb" and "Speakers" switched off and on again, and "Reverb Amount" down to 0 and up, while
// the organ plays: the engines leave out the convolution of what nobody hears, and the
// processor's output stays, bit for bit, that of a processor whose engines convolve every block.
// Without the rebuild at switch-on it does not.
#include "TestSupport.h"

#include "core/CantifloraProcessor.h"
#include "support/SoundCardPace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using Skipping = torvel::ConvolverEngine::Skipping;

constexpr double sampleRate = 48000.0;
constexpr int totalSamples = 3 * 48000;

/** A parameter change at a sample position; it takes effect at the first block starting there or
    later. */
struct Change
{
    int at;
    const char* name;
    float value;
};

/** Both on and heard, then off for a second (the reverb's background tail runs on), on again with
    "Reverb Amount" at 0 for a while, off briefly, and on; the two switches move at different times.
    The chord is released at 2.2 s, so that the end is a decay towards silence. */
const std::vector<Change> onOffOn {
    { 0, "Reverb", 1.0f },
    { 0, "Speakers", 1.0f },
    { 0, "Reverb Amount", 0.6f },
    { 19200, "Reverb", 0.0f },
    { 24000, "Speakers", 0.0f },
    { 62400, "Speakers", 1.0f },
    { 67200, "Reverb", 1.0f },
    { 72000, "Reverb Amount", 0.0f },
    { 86400, "Reverb Amount", 0.6f },
    { 96000, "Reverb", 0.0f },
    { 100800, "Speakers", 0.0f },
    { 110400, "Reverb", 1.0f },
    { 115200, "Speakers", 1.0f },
};
constexpr int releaseAt = 105600;
constexpr int chord[] = { 48, 52, 55, 60, 64, 67 };

struct SwitchingCase
{
    const char* name;
    int maxBlockSize;
    bool randomLengths; // 1 up to the prepared maximum; otherwise all of the maximum
    bool rightOnlyReverb;
};

void PrintTo (const SwitchingCase& switching, std::ostream* out)
{
    *out << switching.name;
}

std::vector<int> hostBlocks (const SwitchingCase& switching)
{
    std::vector<int> lengths;
    std::mt19937 generator (77u);
    std::uniform_int_distribution<int> distribution (1, switching.maxBlockSize);
    for (int covered = 0; covered < totalSamples;)
    {
        const int length = std::min (switching.randomLengths ? distribution (generator) : switching.maxBlockSize, totalSamples - covered);
        lengths.push_back (length);
        covered += length;
    }
    return lengths;
}

/** The bit patterns of both channels, one after the other. */
using Bits = std::vector<std::uint32_t>;

/** Plays the chord through the schedule on a processor whose engines skip as told; the host's
    buffer is reused from block to block, as hosts do. Counts the render's allocations. */
Bits play (CantifloraProcessor& processor, const SwitchingCase& switching, Skipping skipping, std::size_t& allocations)
{
    // No key clicks and no pedals: their noise generators are seeded differently in every instance.
    for (const char* name : { "Key Click", "Echo Enable", "Phaser Enable", "Flanger Enable" })
        testsupport::parameterNamed (processor, name).setValue (0.0f);
    processor.reverbOriginal = switching.rightOnlyReverb;
    processor.prepareToPlay (sampleRate, switching.maxBlockSize);
    processor.reverbEngine.setSkipping (skipping);
    processor.speakerEngine.setSkipping (skipping);

    std::array<Bits, 2> channels;
    juce::AudioBuffer<float> buffer (2, switching.maxBlockSize);
    juce::MidiBuffer midi;
    int start = 0;
    SoundCardPace pace (sampleRate);
    for (const int n : hostBlocks (switching))
    {
        pace.startBlock (n);
        for (const auto& change : onOffOn)
            if (change.at >= start && change.at < start + n)
                testsupport::parameterNamed (processor, change.name).setValue (change.value);

        midi.clear();
        for (const int note : chord)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
            if (releaseAt >= start && releaseAt < start + n)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), releaseAt - start);
        }

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
        {
            const allocationprobe::ScopedCount count;
            processor.processBlock (block, midi);
            allocations += count.allocations();
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                std::uint32_t bits;
                std::memcpy (&bits, block.getReadPointer (c) + i, sizeof (bits));
                channels[static_cast<std::size_t> (c)].push_back (bits);
            }
        start += n;
    }

    channels[0].insert (channels[0].end(), channels[1].begin(), channels[1].end());
    return channels[0];
}
} // namespace

class ConvolutionSwitching : public testing::TestWithParam<SwitchingCase>
{
};

TEST_P (ConvolutionSwitching, OutputIsBitForBitThatOfConvolvingEveryBlock)
{
    testsupport::ProcessorFixture fixture;
    const auto reference = fixture.makeProcessor();
    const auto withoutRebuild = fixture.makeProcessor();

    std::size_t referenceAllocations = 0, allocations = 0, controlAllocations = 0;
    const auto expected = play (*reference, GetParam(), Skipping::never, referenceAllocations);
    const auto skipped = play (*fixture.processor, GetParam(), Skipping::whileUnheard, allocations);
    const auto stale = play (*withoutRebuild, GetParam(), Skipping::withoutRebuild, controlAllocations);

    ASSERT_EQ (expected.size(), 2 * static_cast<std::size_t> (totalSamples));
    EXPECT_GT (std::count_if (expected.begin(), expected.end(), [] (std::uint32_t bits) { return (bits & 0x7fffffffu) != 0; }), totalSamples);
    EXPECT_EQ (skipped, expected);
    EXPECT_NE (stale, expected);
    EXPECT_EQ (allocations, 0u);
}

INSTANTIATE_TEST_SUITE_P (HostBlocks,
                          ConvolutionSwitching,
                          testing::Values (SwitchingCase { "Fixed128", 128, false, false },
                                           SwitchingCase { "Random1To512", 512, true, false },
                                           SwitchingCase { "Random1To256ReverbRightOnly", 256, true, true }),
                          [] (const testing::TestParamInfo<SwitchingCase>& tested) { return std::string (tested.param.name); });
