// The reverb and the speaker cabinet as a host hears them: what they add is the organ convolved
// with the response the engine prepares for the host's rate, at their output gains, and the
// responses are prepared again only when the rate or the block size changes.
#include "OrganHostFixture.h"
#include "ProcessThreads.h"

#include "convolution/EngineTestSupport.h"
#include "core/EmbeddedResources.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace hosttest
{
namespace
{
constexpr int blockSize = 256;
constexpr int settleBlocks = 8; // past the 10 ms parameter ramps and the engines' output gain ramps
constexpr int comparedSamples = 16384;
constexpr double hostRates[] = { 44100.0, 48000.0, 96000.0 };
constexpr double reverbGain = 0.25;
constexpr double cabinetGain = 1.15;
// Relative to the largest sample: the engine convolves in double precision and hands float back.
constexpr double tolerance = 1.0e-4;

/** The response a convolution engine prepares from embedded data for a host rate, loaded the way
    the organ loads it; one vector per channel. */
std::vector<std::vector<double>> preparedResponse (const char* data, int size, double rate)
{
    torvel::ConvolverEngine engine;
    const juce::MemoryBlock file (data, static_cast<std::size_t> (size));
    enginetest::loadLikeTheOrgan (engine, file, rate, blockSize);
    const auto& rendered = engine.getRenderedBuffer();
    std::vector<std::vector<double>> response (static_cast<size_t> (rendered.getNumChannels()));
    for (int c = 0; c < rendered.getNumChannels(); ++c)
        for (int i = 0; i < std::min (rendered.getNumSamples(), comparedSamples); ++i)
            response[static_cast<size_t> (c)].push_back (rendered.getSample (c, i));
    return response;
}

/** Sample n of signal convolved with response, in double precision. */
double convolvedAt (const std::vector<float>& signal, const std::vector<double>& response, size_t n)
{
    double sum = 0.0;
    for (size_t k = 0; k <= n && k < response.size(); ++k)
        sum += response[k] * static_cast<double> (signal[n - k]);
    return sum;
}

bool disjoint (const std::set<std::string>& a, const std::set<std::string>& b)
{
    return std::none_of (a.begin(), a.end(), [&b] (const std::string& id) { return b.count (id) > 0; });
}

class ConvolutionStagesHostTest : public OrganHostTest
{
protected:
    /** A fresh plain organ at rate with extra settings, silent until its ramps settle, then a
        chord for comparedSamples samples; returns both channels of the chord. */
    std::vector<std::vector<float>> playChord (double rate, const std::function<void()>& settings)
    {
        freshInstance();
        EXPECT_TRUE (instance->prepare (rate, blockSize));
        plainOrgan();
        set ("Reverb Amount", 1.0);
        settings();
        render (settleBlocks, blockSize);
        auto out = render (comparedSamples / blockSize, blockSize, { noteOn (48), noteOn (55), noteOn (60), noteOn (67) });
        for (auto& channel : out)
            channel.resize (comparedSamples);
        return out;
    }

    /** Worst difference between played and dry + gain x (dry * response), and the largest
        expected value. */
    static std::pair<double, double> compareWithConvolution (const std::vector<float>& dry, const std::vector<float>& played, const std::vector<double>& response, double gain, bool withDry)
    {
        double worst = 0.0;
        double largest = 0.0;
        for (size_t n = 0; n < dry.size(); ++n)
        {
            const double expected = (withDry ? static_cast<double> (dry[n]) : 0.0) + gain * convolvedAt (dry, response, n);
            worst = std::max (worst, std::abs (static_cast<double> (played[n]) - expected));
            largest = std::max (largest, std::abs (expected));
        }
        return { worst, largest };
    }
};

struct ConvolutionStage
{
    const char* switchName;
    const char* response;
    int responseSize;
    double gain;
    bool keepsDry;     // the reverb adds to the organ; the cabinet replaces it
    bool sameChannels; // the mono reverb sounds alike in both channels
};

TEST_P (ConvolutionStagesHostTest, StagesGiveTheOrganThroughThePreparedResponseAtTheirGains)
{
    const ConvolutionStage stages[] = {
        { "Reverb", EmbeddedResources::reverb_wav, EmbeddedResources::reverb_wavSize, reverbGain, true, true },
        { "Speakers", EmbeddedResources::speakers_wav, EmbeddedResources::speakers_wavSize, cabinetGain, false, false },
    };
    for (const auto& stage : stages)
    {
        for (const double rate : hostRates)
        {
            SCOPED_TRACE (std::string (stage.switchName) + " at " + std::to_string (rate) + " Hz");
            const auto dry = playChord (rate, [] {});
            const auto played = playChord (rate, [this, &stage] { set (stage.switchName, 1.0); });
            ASSERT_GT (peak (dry[0]), 0.01f);
            // Both stages off: the mono organ in both channels.
            EXPECT_EQ (dry[0], dry[1]);

            const auto response = preparedResponse (stage.response, stage.responseSize, rate);
            ASSERT_FALSE (response.empty());
            for (size_t c = 0; c < 2; ++c)
            {
                const auto [worst, largest] = compareWithConvolution (dry[c], played[c], response[std::min (c, response.size() - 1)], stage.gain, stage.keepsDry);
                EXPECT_GT (largest, 0.01) << "channel " << c;
                EXPECT_LT (worst, tolerance * largest) << "channel " << c;
            }
            EXPECT_EQ (played[0] == played[1], stage.sameChannels);
        }
    }
}

TEST_P (ConvolutionStagesHostTest, ResponsesArePreparedAgainOnlyWhenRateOrBlockSizeChange)
{
    const std::string backgroundThread = "ConvolutionBack";
    // Threads joined by a new preparation may stay listed for a moment beside those it started:
    // where new threads are due, the look goes on until the listing holds four and none of before.
    const auto prepareAgain = [this, &backgroundThread] (double rate, int maxBlock, const std::set<std::string>& before, bool startsNewThreads) {
        instance->release();
        EXPECT_TRUE (instance->prepare (rate, maxBlock));
        render (2, std::min (maxBlock, blockSize));
        return lookUntilSettled ([&backgroundThread] { return threadIdsNamed (backgroundThread); },
                                 [&before, startsNewThreads] (const std::set<std::string>& ids) { return ids.size() == 4 && (! startsNewThreads || disjoint (ids, before)); });
    };

    ASSERT_TRUE (instance->prepare (48000.0, 256));
    const auto first = threadIdsNamedSettlingAt (backgroundThread, 4);
    EXPECT_EQ (first.size(), 4u);

    // The same rate and block size keep the prepared convolvers and their threads.
    EXPECT_EQ (prepareAgain (48000.0, 256, first, false), first);

    const auto newBlockSize = prepareAgain (48000.0, 512, first, true);
    EXPECT_EQ (newBlockSize.size(), 4u);
    EXPECT_TRUE (disjoint (newBlockSize, first));

    const auto newRate = prepareAgain (96000.0, 512, newBlockSize, true);
    EXPECT_EQ (newRate.size(), 4u);
    EXPECT_TRUE (disjoint (newRate, newBlockSize));
    EXPECT_EQ (prepareAgain (96000.0, 512, newRate, false), newRate);
}

TEST_P (ConvolutionStagesHostTest, EachInstanceRunsFourBackgroundThreadsAndLeavesNone)
{
    const std::string backgroundThread = "ConvolutionBack";
    ASSERT_TRUE (instance->prepare (44100.0, 128));
    auto second = library->createInstance();
    ASSERT_TRUE (second->prepare (96000.0, 1024));
    EXPECT_EQ (threadIdsNamedSettlingAt (backgroundThread, 8).size(), 8u);

    second.reset();
    EXPECT_EQ (threadIdsNamedSettlingAt (backgroundThread, 4).size(), 4u);
    instance.reset();
    EXPECT_TRUE (threadIdsNamedSettlingAt (backgroundThread, 0).empty());
}

INSTANTIATE_TEST_SUITE_P (Formats, ConvolutionStagesHostTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace
} // namespace hosttest
