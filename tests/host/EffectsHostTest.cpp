// The stages after the voice as a host hears them: the oversampled overdrive and its latency, the
// output clamp, the echo and phaser switched off, and the pedal order.
#include "OrganHostFixture.h"

#include <algorithm>
#include <map>
#include <string>

namespace hosttest
{
namespace
{
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;
constexpr int settleBlocks = 4; // longer than the 10 ms parameter ramps

class EffectsHostTest : public OrganHostTest
{
protected:
    /** Silent blocks (in which the parameter ramps settle), then a chord held for numBlocks
        blocks; returns both channels of the chord's blocks. */
    std::vector<std::vector<float>> playChord (int numBlocks, std::vector<MidiEvent> chord = { noteOn (48), noteOn (55), noteOn (60) })
    {
        render (settleBlocks, blockSize);
        return render (numBlocks, blockSize, std::move (chord));
    }

    static void setOversampling (EffectsHostTest& test, int index) { test.set ("Oversampling", index / 4.0); }
};

/** The lag (0 .. maxLag) at which delayed best matches reference. */
int measuredDelay (const std::vector<float>& reference, const std::vector<float>& delayed, int maxLag)
{
    int best = 0;
    double bestScore = -1.0e300;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double score = 0.0;
        for (size_t i = 0; i + static_cast<size_t> (lag) < delayed.size(); ++i)
            score += static_cast<double> (reference[i]) * static_cast<double> (delayed[i + static_cast<size_t> (lag)]);
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

TEST_P (EffectsHostTest, OverdriveAtNoDepthLeavesTheSignalBitForBit)
{
    ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
    plainOrgan();
    setOversampling (*this, 0);
    const auto off = playChord (40);
    EXPECT_EQ (instance->latencySamples(), 0);
    ASSERT_GT (peak (off[0]), 0.01f);

    // The same chord on a fresh instance with the overdrive switched on at no depth.
    freshInstance();
    ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
    plainOrgan();
    setOversampling (*this, 0);
    set ("Overdrive", 1.0);
    set ("Overdrive Amount", 0.0);
    const auto onAtNoDepth = playChord (40);
    EXPECT_EQ (onAtNoDepth[0], off[0]);
    EXPECT_EQ (onAtNoDepth[1], off[1]);
}

TEST_P (EffectsHostTest, ReportedLatencyIsTheDelayOfTheOversampledChain)
{
    ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
    plainOrgan();
    setOversampling (*this, 0);
    const auto reference = playChord (30)[0];

    for (int index = 1; index <= 4; ++index)
    {
        SCOPED_TRACE ("oversampling choice " + std::to_string (index));
        freshInstance();
        // Chosen before activation: a CLAP plug-in takes a new oversampling, and its latency, only
        // when it is activated.
        setOversampling (*this, index);
        ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
        plainOrgan();
        // A touch of overdrive on a quiet organ keeps the clipper close to linear.
        set ("Overdrive", 1.0);
        set ("Overdrive Amount", 0.05);
        const auto delayed = playChord (30)[0];

        const int latency = instance->latencySamples();
        EXPECT_GT (latency, 0);
        EXPECT_NEAR (measuredDelay (reference, delayed, 400), latency, 1);
    }
}

TEST_P (EffectsHostTest, OutputIsLimitedToThree)
{
    ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
    plainOrgan();
    // Every bus, every footage and a full keyboard at full volume drive the organ past the limit.
    for (const char* name : { "VOX II", "VOX III", "VOX IV", "VOX V", "Octave 4", "Octave 2", "Volume" })
        set (name, 1.0);
    std::vector<MidiEvent> keys;
    for (int note = 36; note <= 96; ++note)
        keys.push_back (noteOn (note, 127));
    const auto out = playChord (40, keys);
    EXPECT_EQ (peak (out[0]), 3.0f);
    EXPECT_EQ (peak (out[1]), 3.0f);
}

struct PedalCase
{
    const char* enable;
    const char* mix;
};

TEST_P (EffectsHostTest, EchoAndPhaserSwitchedOffPassTheSignal)
{
    const PedalCase cases[] = { { "Echo Enable", "Echo Mix" }, { "Phaser Enable", "Phaser Mix" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.enable);
        std::vector<std::vector<std::vector<float>>> renders;
        for (const double mix : { 0.0, 1.0 })
        {
            freshInstance();
            ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
            plainOrgan();
            set (c.mix, mix);
            renders.push_back (playChord (30));
        }
        // Whatever its mix, a pedal that is off leaves the mono organ in both channels.
        EXPECT_EQ (renders[0][0], renders[1][0]);
        EXPECT_EQ (renders[0][0], renders[0][1]);
        EXPECT_EQ (renders[1][0], renders[1][1]);
    }
}

/** The state with positions 0 and 1 of the pedal order swapped. */
std::vector<std::uint8_t> withFirstTwoPedalsSwapped (std::vector<std::uint8_t> state)
{
    std::string text (state.begin(), state.end());
    const auto first = text.find ("Module0=\"");
    const auto second = text.find ("Module1=\"");
    if (first == std::string::npos || second == std::string::npos)
        return {};
    std::swap (text[first + 9], text[second + 9]);
    return { text.begin(), text.end() };
}

TEST_P (EffectsHostTest, PedalOrderChangesTheSoundOfTwoPedals)
{
    std::vector<std::vector<float>> renders;
    for (const bool swapped : { false, true })
    {
        freshInstance();
        ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
        plainOrgan();
        set ("Echo Enable", 1.0);
        set ("Echo Mix", 0.5);
        set ("Echo Feedback", 0.5);
        set ("Phaser Enable", 1.0);
        set ("Phaser Mix", 0.5);
        set ("Phaser Feedback", 0.9);
        render (1, blockSize);
        if (swapped)
        {
            const auto state = withFirstTwoPedalsSwapped (instance->saveState());
            ASSERT_FALSE (state.empty());
            instance->loadState (state);
            const auto saved = instance->saveState();
            ASSERT_NE (std::string (saved.begin(), saved.end()).find ("Module0=\"1\" Module1=\"0\""), std::string::npos);
        }
        renders.push_back (playChord (60)[0]);
    }
    // Echo into phaser against phaser into echo: the phaser's sweep acts on the echoes in one order only.
    double difference = 0.0;
    for (size_t i = 0; i < renders[0].size(); ++i)
        difference = std::max (difference, std::abs (static_cast<double> (renders[0][i] - renders[1][i])));
    EXPECT_GT (difference, 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P (Formats, EffectsHostTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace
} // namespace hosttest
