#include "convolution/ConvolverEngine.h"

#include "EngineTestSupport.h"
#include "ThreadCount.h"
#include "support/AllocationProbe.h"
#include "support/SoundCardPace.h"
#include "support/ThreadStarts.h"

#include <gtest/gtest.h>

#include <memory>

using namespace enginetest;

namespace
{
constexpr float reverbGain = 0.25f;
constexpr float cabinetGain = 1.15f;
/** Samples of silence that let the 10 ms output gain ramp settle before a measurement. */
constexpr int settleSamples = 5000;

void settle (torvel::ConvolverEngine& engine, int blockSize)
{
    std::vector<std::vector<float>> silence (1, std::vector<float> (settleSamples, 0.0f));
    runBlocks (silence, fixedLengths (settleSamples, blockSize), [&] (juce::AudioBuffer<float>& b, int n) { engine.processReplacing (b, n); });
}
} // namespace

struct RateCase
{
    double sampleRate;
    int blockSize;
};

class ReverbThroughTheEngine : public testing::TestWithParam<RateCase>
{
};

TEST_P (ReverbThroughTheEngine, ImpulseInGivesThePreparedResponseOutAtOnce)
{
    const auto [rate, block] = GetParam();
    constexpr int length = 20000;
    const auto h = sampledSmoothResponse (length, 300.0, 3000.0);
    const auto wav = wavdata::makeMonoWav (h);

    torvel::ConvolverEngine engine;
    loadLikeTheOrgan (engine, wav, rate, block);
    ASSERT_TRUE (engine.isReady());
    engine.outputGain.setTarget (reverbGain);

    // The prepared response: normalised to unit energy, resampled to the host rate with the gain
    // kept (scaled by 48000 / rate), length ceil (L * rate / 48000).
    const double ratio = responseRate / rate;
    const auto& rendered = engine.getRenderedBuffer();
    ASSERT_EQ (rendered.getNumSamples(), static_cast<int> (std::ceil (length / ratio)));
    const double norm = energyNorm (h);
    const double latency = juce::LagrangeInterpolator::getBaseLatency();
    for (int m = 0; m < rendered.getNumSamples(); m += 7)
    {
        const double expected = ratio * smoothResponse (m * ratio - (rate == responseRate ? 0.0 : latency), 300.0, 3000.0) / norm;
        ASSERT_NEAR (rendered.getSample (0, m), expected, 2e-4) << "rendered sample " << m;
    }

    settle (engine, block);

    // An impulse at an arbitrary place inside a block, then blocks of any length up to the
    // prepared maximum: the output is 0.25 x the prepared response from that very sample.
    const int total = rendered.getNumSamples() + 3 * block;
    constexpr int position = 101;
    std::vector<std::vector<float>> signal (1, std::vector<float> (static_cast<std::size_t> (total), 0.0f));
    signal[0][position] = 1.0f;
    // At a sound card's pace: the background step has its tail block of real time.
    SoundCardPace pace (rate);
    runBlocks (signal, blockLengths (total, block, 7u), [&] (juce::AudioBuffer<float>& b, int n) {
        pace.startBlock (n);
        engine.processReplacing (b, n);
    });

    for (int i = 0; i < total; ++i)
    {
        const int lag = i - position;
        const float expected = lag >= 0 && lag < rendered.getNumSamples() ? reverbGain * rendered.getSample (0, lag) : 0.0f;
        ASSERT_NEAR (signal[0][static_cast<std::size_t> (i)], expected, 2e-6) << "output sample " << i;
    }
    EXPECT_EQ (engine.getMissedTailBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P (HostRates,
                          ReverbThroughTheEngine,
                          testing::Values (RateCase { 44100.0, 512 }, RateCase { 48000.0, 256 }, RateCase { 96000.0, 1024 }, RateCase { 44100.0, 37 }));

TEST (ConvolverEngine, AtTheResponseRateTheResponseIsCopiedOnlyNormalised)
{
    const auto h = sampledSmoothResponse (5000, 1000.0, 500.0);
    const auto wav = wavdata::makeMonoWav (h);
    torvel::ConvolverEngine engine;
    loadLikeTheOrgan (engine, wav, 48000.0, 128);

    const double norm = energyNorm (h);
    const auto& rendered = engine.getRenderedBuffer();
    ASSERT_EQ (rendered.getNumSamples(), 5000);
    for (int i = 0; i < 5000; ++i)
        ASSERT_NEAR (rendered.getSample (0, i), h[static_cast<std::size_t> (i)] / norm, 1e-7) << i;
}

class CabinetThroughTheEngine : public testing::TestWithParam<RateCase>
{
};

TEST_P (CabinetThroughTheEngine, EachChannelBecomes115TimesItsOwnConvolution)
{
    const auto [rate, block] = GetParam();
    const auto left = sampledSmoothResponse (4409, 2000.0, 400.0);
    const auto right = sampledSmoothResponse (4409, 3100.0, 300.0);
    const auto wav = wavdata::makeFloatWav ({ left, right }, responseRate);

    torvel::ConvolverEngine engine;
    loadLikeTheOrgan (engine, wav, rate, block);
    ASSERT_TRUE (engine.isReady());
    engine.outputGain.setTarget (cabinetGain);
    engine.outputGain.setCurrentAndTarget (cabinetGain); // measured settled

    const auto& rendered = engine.getRenderedBuffer();
    ASSERT_EQ (rendered.getNumChannels(), 2);
    const int total = rendered.getNumSamples() + 4 * block;
    std::vector<std::vector<float>> signal (2, std::vector<float> (static_cast<std::size_t> (total), 0.0f));
    signal[0][10] = 1.0f;
    signal[1][333] = -0.5f;

    torvel::LinearRamp mix;
    mix.setCurrentAndTarget (1.0f);
    runBlocks (signal, blockLengths (total, block, 3u), [&] (juce::AudioBuffer<float>& b, int n) { engine.processBlended (b, n, mix); });

    for (int i = 0; i < total; ++i)
    {
        const int lagLeft = i - 10, lagRight = i - 333;
        const float expectedLeft = lagLeft >= 0 && lagLeft < rendered.getNumSamples() ? cabinetGain * rendered.getSample (0, lagLeft) : 0.0f;
        const float expectedRight = lagRight >= 0 && lagRight < rendered.getNumSamples() ? -0.5f * cabinetGain * rendered.getSample (1, lagRight) : 0.0f;
        ASSERT_NEAR (signal[0][static_cast<std::size_t> (i)], expectedLeft, 2e-6) << "left " << i;
        ASSERT_NEAR (signal[1][static_cast<std::size_t> (i)], expectedRight, 2e-6) << "right " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (HostRates,
                          CabinetThroughTheEngine,
                          testing::Values (RateCase { 44100.0, 512 }, RateCase { 48000.0, 64 }, RateCase { 96000.0, 333 }));

TEST (ConvolverEngine, CabinetWithTheMixRampAtZeroLeavesTheBlockUnchanged)
{
    const auto h = sampledSmoothResponse (4409, 2000.0, 400.0);
    const auto wav = wavdata::makeFloatWav ({ h, h }, responseRate);
    torvel::ConvolverEngine engine;
    loadLikeTheOrgan (engine, wav, 44100.0, 256);

    std::vector<std::vector<float>> signal (2, std::vector<float> (6000));
    for (std::size_t i = 0; i < 6000; ++i)
        signal[0][i] = signal[1][i] = std::sin (0.01f * static_cast<float> (i));
    const auto dry = signal;

    torvel::LinearRamp mix;
    mix.setCurrentAndTarget (0.0f);
    runBlocks (signal, fixedLengths (6000, 256), [&] (juce::AudioBuffer<float>& b, int n) { engine.processBlended (b, n, mix); });
    EXPECT_EQ (signal, dry);
}

TEST (ConvolverEngine, MonoResponseDrivesBothChannelsWithTheSameSamples)
{
    const auto h = sampledSmoothResponse (3000, 500.0, 700.0);
    const auto wav = wavdata::makeMonoWav (h);
    torvel::ConvolverEngine engine;
    loadLikeTheOrgan (engine, wav, 48000.0, 128);
    engine.outputGain.setCurrentAndTarget (1.0f);

    std::vector<std::vector<float>> signal (2, std::vector<float> (4000, 0.0f));
    signal[0][0] = signal[1][0] = 1.0f;
    torvel::LinearRamp mix;
    mix.setCurrentAndTarget (1.0f);
    runBlocks (signal, fixedLengths (4000, 128), [&] (juce::AudioBuffer<float>& b, int n) { engine.processBlended (b, n, mix); });
    EXPECT_EQ (signal[0], signal[1]);
    EXPECT_NEAR (signal[0][1000], engine.getRenderedBuffer().getSample (0, 1000), 1e-6);
}

struct BlockSizeCase
{
    double blockSize;
    int head;
    int tail;
    int wetLength;
};

class EngineBlockSizes : public testing::TestWithParam<BlockSizeCase>
{
};

TEST_P (EngineBlockSizes, HeadCoversAHostBlockAndTheTailAtLeastTwoHeads)
{
    const auto p = GetParam();
    const auto wav = wavdata::makeMonoWav (sampledSmoothResponse (1000, 100.0, 100.0));
    torvel::ConvolverEngine engine;
    loadLikeTheOrgan (engine, wav, 44100.0, p.blockSize);
    EXPECT_EQ (engine.getHeadBlockSize(), p.head);
    EXPECT_EQ (engine.getTailBlockSize(), p.tail);
    EXPECT_EQ (engine.getWetBufferLength(), p.wetLength);
}

INSTANTIATE_TEST_SUITE_P (Table,
                          EngineBlockSizes,
                          testing::Values (BlockSizeCase { 512, 512, 8192, 4096 },
                                           BlockSizeCase { 1, 1, 8192, 4096 },
                                           BlockSizeCase { 0, 1, 8192, 4096 },
                                           BlockSizeCase { -5, 128, 8192, 4096 },
                                           BlockSizeCase { 2, 2, 8192, 4096 },
                                           BlockSizeCase { 3, 4, 8192, 4096 },
                                           BlockSizeCase { 513, 1024, 8192, 4096 },
                                           BlockSizeCase { 4096, 4096, 8192, 4096 },
                                           BlockSizeCase { 4097, 8192, 16384, 4098 }));

TEST (ConvolverEngine, RampsFollowTheHostRate)
{
    const auto wav = wavdata::makeMonoWav (sampledSmoothResponse (1000, 100.0, 100.0));
    torvel::ConvolverEngine engine;

    loadLikeTheOrgan (engine, wav, 44100.0, 512);
    EXPECT_EQ (engine.outputGain.stepsToTarget, 441);
    EXPECT_FLOAT_EQ (engine.getFadeOutRamp().step, 1.0f / 1102.5f);
    EXPECT_EQ (engine.getRerenderState(), -1);
    EXPECT_EQ (engine.getRerenderCountdown(), torvel::ConvolverEngine::countdownDisarmed);

    loadLikeTheOrgan (engine, wav, 48000.0, 512);
    EXPECT_EQ (engine.outputGain.stepsToTarget, 480);
}

TEST (ConvolverEngine, OutputGainRampsLinearlyToItsTargetOverTenMilliseconds)
{
    const auto wav = wavdata::makeMonoWav ({ 1.0f }); // a unit impulse: the output is the gain itself
    torvel::ConvolverEngine engine;
    loadLikeTheOrgan (engine, wav, 44100.0, 512);
    engine.outputGain.setTarget (reverbGain);

    std::vector<std::vector<float>> ones (1, std::vector<float> (1024, 1.0f));
    runBlocks (ones, fixedLengths (1024, 512), [&] (juce::AudioBuffer<float>& b, int n) { engine.processReplacing (b, n); });

    for (int i = 0; i < 440; ++i)
        ASSERT_NEAR (ones[0][static_cast<std::size_t> (i)], 1.0f + static_cast<float> (i + 1) * (reverbGain - 1.0f) / 441.0f, 1e-5) << i;
    for (int i = 440; i < 1024; ++i)
        ASSERT_EQ (ones[0][static_cast<std::size_t> (i)], reverbGain) << i;
}

struct GainCase
{
    const char* name;
    std::vector<std::vector<float>> channels;
    float gainArgument;
    double expectedGain;
};

TEST (ConvolverEngine, GainScalesOrNormalisesWithinItsLimits)
{
    const std::vector<float> norm1000 { 600.0f, 800.0f }; // sqrt (600^2 + 800^2) = 1000
    const std::vector<float> norm01 { 0.06f, 0.08f };     // 0.1
    const std::vector<float> norm2 { 1.2f, 1.6f };        // 2
    const std::vector<float> norm4 { 2.4f, 3.2f };        // 4
    const std::vector<float> silent { 0.0f, 0.0f };

    const std::vector<GainCase> cases {
        { "fixed 0.5", { norm2 }, 0.5f, 0.5 },
        { "fixed 1", { norm2 }, 1.0f, 1.0 },
        { "normalised", { norm2 }, -1.0f, 0.5 },
        { "floor", { norm1000 }, -1.0f, 0.005 },
        { "ceiling", { norm01 }, -1.0f, 2.0 },
        { "stereo takes the smaller", { norm2, norm4 }, -1.0f, 0.25 },
        { "silent", { silent }, 0.0f, 2.0 },
    };

    for (const auto& c : cases)
    {
        const auto wav = wavdata::makeFloatWav (c.channels, responseRate);
        torvel::ConvolverEngine engine;
        engine.loadImpulseResponseFromMemory (wav.getData(), wav.getSize(), 0, false, false, 48000.0, 256, c.gainArgument, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, false, false, 0, 20000.0f, 0.707f, false, 100, 20000.0f);
        EXPECT_NEAR (engine.getResponseGain(), c.expectedGain, 1e-6) << c.name;
        EXPECT_NEAR (engine.getSourceBuffer().getSample (0, 1), c.channels[0][1] * c.expectedGain, 1e-5) << c.name;
        EXPECT_TRUE (engine.isReady()) << c.name;
    }
}

TEST (ConvolverEngine, LinearFadeInStaysInsideTheResponse)
{
    struct Case
    {
        int fadeInSamples;
        std::vector<float> expected;
    };
    const std::vector<Case> cases {
        { 4, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f } },
        { 10, { 0.0f, 0.1f, 0.2f, 0.3f, 0.4f } }, // longer than the response: limited to it
        { 0, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },
    };
    const auto wav = wavdata::makeMonoWav ({ 1.0f, 1.0f, 1.0f, 1.0f, 1.0f });

    for (const auto& c : cases)
    {
        torvel::ConvolverEngine engine;
        engine.loadImpulseResponseFromMemory (wav.getData(), wav.getSize(), c.fadeInSamples, false, false, 48000.0, 64, 1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, false, false, 0, 20000.0f, 0.707f, false, 100, 20000.0f);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (engine.getSourceBuffer().getSample (0, i), c.expected[static_cast<std::size_t> (i)], 1e-6) << c.fadeInSamples << "/" << i;
    }
}

TEST (ConvolverEngine, UnreadableOrMissingDataLeavesTheReverbDryAndTheCabinetUntouched)
{
    const std::vector<char> garbage (1000, 'x');
    struct Case
    {
        const char* name;
        const void* data;
        std::size_t size;
    };
    const std::vector<Case> cases { { "null", nullptr, 100 }, { "empty", garbage.data(), 0 }, { "not audio", garbage.data(), garbage.size() } };

    for (const auto& c : cases)
    {
        torvel::ConvolverEngine engine;
        engine.loadImpulseResponseFromMemory (c.data, c.size, 0, false, false, 44100.0, 256, -1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, false, false, 0, 20000.0f, 0.707f, false, 100, 20000.0f);
        EXPECT_FALSE (engine.isReady()) << c.name;
        EXPECT_FALSE (engine.isBusy()) << c.name;
        engine.outputGain.setTarget (reverbGain);

        std::vector<std::vector<float>> signal (2, std::vector<float> (1000, 0.3f));
        torvel::LinearRamp mix;
        mix.setCurrentAndTarget (1.0f);
        runBlocks (signal, fixedLengths (1000, 256), [&] (juce::AudioBuffer<float>& b, int n) {
            engine.processReplacing (b, n);
            engine.processBlended (b, n, mix);
        });
        EXPECT_EQ (signal[0], std::vector<float> (1000, 0.3f)) << c.name;
        EXPECT_EQ (signal[1], std::vector<float> (1000, 0.3f)) << c.name;
    }
}

TEST (ConvolverEngine, SilentResponseIsReadyButPassesTheReverbDryAtItsGainAndLeavesTheCabinetAlone)
{
    const auto wav = wavdata::makeFloatWav ({ std::vector<float> (500, 0.0f), std::vector<float> (500, 0.0f) }, responseRate);
    torvel::ConvolverEngine engine;
    loadLikeTheOrgan (engine, wav, 44100.0, 256);
    EXPECT_TRUE (engine.isReady());
    engine.outputGain.setTarget (reverbGain);
    settle (engine, 256);

    std::vector<std::vector<float>> reverb (1, std::vector<float> (512, 0.8f));
    runBlocks (reverb, fixedLengths (512, 256), [&] (juce::AudioBuffer<float>& b, int n) { engine.processReplacing (b, n); });
    EXPECT_EQ (reverb[0], std::vector<float> (512, 0.8f * reverbGain));

    std::vector<std::vector<float>> cabinet (2, std::vector<float> (512, 0.8f));
    torvel::LinearRamp mix;
    mix.setCurrentAndTarget (1.0f);
    runBlocks (cabinet, fixedLengths (512, 256), [&] (juce::AudioBuffer<float>& b, int n) { engine.processBlended (b, n, mix); });
    EXPECT_EQ (cabinet[0], std::vector<float> (512, 0.8f));
}

TEST (ConvolverEngine, BlocksLongerThanThePreparedMaximumAreConvolvedInSlices)
{
    const auto h = sampledSmoothResponse (12000, 300.0, 2000.0);
    const auto wav = wavdata::makeMonoWav (h);
    torvel::ConvolverEngine engine;
    loadLikeTheOrgan (engine, wav, 48000.0, 256);
    engine.outputGain.setCurrentAndTarget (1.0f);
    ASSERT_EQ (engine.getWetBufferLength(), 4096);

    // One call of 20000 samples, five times the wet buffer.
    std::vector<std::vector<float>> signal (1, std::vector<float> (20000, 0.0f));
    signal[0][5] = 1.0f;
    runBlocks (signal, { 20000 }, [&] (juce::AudioBuffer<float>& b, int n) { engine.processReplacing (b, n); });

    const auto& rendered = engine.getRenderedBuffer();
    for (int i = 0; i < 20000; ++i)
    {
        const int lag = i - 5;
        const float expected = lag >= 0 && lag < 12000 ? rendered.getSample (0, lag) : 0.0f;
        ASSERT_NEAR (signal[0][static_cast<std::size_t> (i)], expected, 2e-6) << i;
    }
}

TEST (ConvolverEngine, BlockStepsAllocateNothing)
{
    const auto h = sampledSmoothResponse (30000, 300.0, 5000.0);
    const auto wav = wavdata::makeFloatWav ({ h, h }, responseRate);
    torvel::ConvolverEngine reverb, cabinet;
    loadLikeTheOrgan (reverb, wav, 44100.0, 512);
    loadLikeTheOrgan (cabinet, wav, 44100.0, 512);
    reverb.outputGain.setTarget (reverbGain);
    cabinet.outputGain.setTarget (cabinetGain);

    std::vector<std::vector<float>> signal (2, std::vector<float> (60000));
    for (std::size_t i = 0; i < 60000; ++i)
        signal[0][i] = signal[1][i] = std::sin (0.05f * static_cast<float> (i));
    torvel::LinearRamp mix;
    mix.setCurrentAndTarget (0.0f);
    mix.setTarget (1.0f);

    std::size_t allocations = 0;
    runBlocks (signal, blockLengths (60000, 512, 9u), [&] (juce::AudioBuffer<float>& b, int n) {
        const allocationprobe::ScopedCount count;
        juce::AudioBuffer<float> mono (b.getArrayOfWritePointers(), 1, n);
        reverb.processReplacing (mono, n);
        cabinet.processBlended (b, n, mix);
        allocations += count.allocations();
    });
    EXPECT_EQ (allocations, 0u);
}

TEST (ConvolverEngine, TwoEnginesRunFourBackgroundThreadsAndLeaveNoneBehind)
{
    const int before = countThreadsNamed ("ConvolutionBack");
    const auto wav = wavdata::makeMonoWav (sampledSmoothResponse (20000, 300.0, 5000.0));
    {
        auto reverb = std::make_unique<torvel::ConvolverEngine>();
        auto cabinet = std::make_unique<torvel::ConvolverEngine>();
        EXPECT_EQ (countThreadsNamed ("ConvolutionBack", before + 4), before + 4);

        // The first load builds on the convolvers, and threads, the engine was made with: an
        // organ's first preparation stops and starts none.
        const auto* const madeLeft = reverb->getConvolver (0);
        const auto* const madeRight = reverb->getConvolver (1);
        loadLikeTheOrgan (*reverb, wav, 44100.0, 512);
        loadLikeTheOrgan (*cabinet, wav, 44100.0, 512);
        EXPECT_EQ (countThreadsNamed ("ConvolutionBack", before + 4), before + 4);
        ASSERT_TRUE (reverb->isReady());
        EXPECT_EQ (reverb->getConvolver (0), madeLeft) << "the first load replaced the convolvers it was made with";
        EXPECT_EQ (reverb->getConvolver (1), madeRight);

        // A reload (new block size) replaces both convolvers and their threads.
        loadLikeTheOrgan (*reverb, wav, 44100.0, 256);
        EXPECT_EQ (countThreadsNamed ("ConvolutionBack", before + 4), before + 4);

        // The engine's own thread is never started by loading and convolving.
        EXPECT_FALSE (reverb->isThreadRunning());
        EXPECT_EQ (countThreadsNamed ("ConvolverEngine"), 0);
    }
    EXPECT_EQ (countThreadsNamed ("ConvolutionBack", before), before);
}

TEST (ConvolverEngine, WithoutThreadsForItsTailItPlaysTheStartSaysSoAndTheNextLoadTriesAgain)
{
    // The organ's engines share their preparation (a whole-process load); an engine of its own
    // prepares alone. Either way, a load that finds the tail's threads missing plays the start of
    // the response, says so, and the next load (threads to be had again) plays it whole.
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int twoTailBlocks = 2 * 8192;
    constexpr int total = 40000;
    const auto wav = wavdata::makeMonoWav (sampledSmoothResponse (total, 300.0, 20000.0));
    const auto load = [&] (torvel::ConvolverEngine& engine, torvel::ConvolverEngine::SourceLifetime lifetime) {
        engine.loadImpulseResponseFromMemory (wav.getData(), wav.getSize(), 0, false, false, rate, block, -1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, false, false, 0, 20000.0f, 0.707f, false, 100, 20000.0f, lifetime);
    };
    /** What an impulse gives through the reverb path. */
    const auto impulseThrough = [&] (torvel::ConvolverEngine& engine) {
        std::vector<std::vector<float>> signal (1, std::vector<float> (total, 0.0f));
        signal[0][0] = 1.0f;
        runBlocks (signal, fixedLengths (total, block), [&] (juce::AudioBuffer<float>& b, int n) { engine.processReplacing (b, n); });
        return signal[0];
    };
    const auto peakFrom = [] (const std::vector<float>& output, int begin) {
        float peak = 0.0f;
        for (auto i = static_cast<std::size_t> (begin); i < output.size(); ++i)
            peak = std::max (peak, std::abs (output[i]));
        return peak;
    };

    for (const auto lifetime : { torvel::ConvolverEngine::SourceLifetime::untilNextLoad, torvel::ConvolverEngine::SourceLifetime::wholeProcess })
    {
        SCOPED_TRACE (lifetime == torvel::ConvolverEngine::SourceLifetime::wholeProcess ? "shared" : "its own");
        std::unique_ptr<torvel::ConvolverEngine> engine;
        {
            const threadstarts::Refusal refusal (threadstarts::Refused::everyStart);
            engine = std::make_unique<torvel::ConvolverEngine>();
            load (*engine, lifetime);
            EXPECT_GT (refusal.refused(), 0u);
        }
        ASSERT_TRUE (engine->isReady());
        EXPECT_TRUE (engine->playsWithoutItsTail());
        const auto shortened = impulseThrough (*engine);
        EXPECT_GT (peakFrom (shortened, 0), 0.01f) << "the start of the response is played";
        EXPECT_LT (peakFrom (shortened, twoTailBlocks), 1.0e-5f) << "the rest is left out";

        load (*engine, lifetime);
        ASSERT_TRUE (engine->isReady());
        EXPECT_FALSE (engine->playsWithoutItsTail());
        EXPECT_GT (peakFrom (impulseThrough (*engine), twoTailBlocks), 1.0e-3f) << "the whole response is played";

        // An engine made without threads and loaded once they can be had again plays it whole
        // from its first load.
        {
            const threadstarts::Refusal refusal (threadstarts::Refused::everyStart);
            engine = std::make_unique<torvel::ConvolverEngine>();
        }
        load (*engine, lifetime);
        ASSERT_TRUE (engine->isReady());
        EXPECT_FALSE (engine->playsWithoutItsTail());
        EXPECT_GT (peakFrom (impulseThrough (*engine), twoTailBlocks), 1.0e-3f) << "the whole response is played";
    }
}

TEST (ConvolverEngine, AFailedAllocationAnywhereInLoadingLeavesItNotReadyAndNotBusy)
{
    const auto wav = wavdata::makeMonoWav (sampledSmoothResponse (3000, 300.0, 500.0));
    torvel::ConvolverEngine engine;

    // Refuse the first, second, third ... allocation of a load in turn, on one engine, until a
    // load gets through untouched: none may throw, each leaves the engine not ready and not busy,
    // and the engine still loads afterwards.
    int refusals = 0;
    for (long failing = 1;; ++failing)
    {
        bool refused = false;
        {
            const allocationprobe::ScopedFailure failure (failing);
            EXPECT_NO_THROW (loadLikeTheOrgan (engine, wav, 44100.0, 512)) << "allocation " << failing;
            refused = failure.triggered();
        }
        EXPECT_FALSE (engine.isBusy()) << "allocation " << failing;

        if (! refused)
            break;

        ++refusals;
        EXPECT_FALSE (engine.isReady()) << "allocation " << failing;
        ASSERT_LT (failing, 100000) << "the load never completed";
    }

    EXPECT_TRUE (engine.isReady());
    EXPECT_GT (refusals, 10);
}

TEST (AllocationProbe, CountsAllocationsOfThisThread)
{
    const allocationprobe::ScopedCount count;
    auto held = std::make_unique<int> (3);
    if (allocationprobe::countsMalloc())
    {
        juce::HeapBlock<char> block (100);
        EXPECT_GE (count.allocations(), 2u);
    }
    EXPECT_GE (count.allocations(), 1u);
}
