#include "convolution/ConvolverEngine.h"

#include "EngineTestSupport.h"
#include "ThreadCount.h"
#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace enginetest;
using RenderSettings = torvel::ConvolverEngine::RenderSettings;

namespace
{
constexpr int block = 512;

RenderSettings neutral()
{
    RenderSettings s;
    s.postGain = 1.0f;
    s.speed = 0.5f;
    s.trimStart = 0.0f;
    s.trimEnd = 1.0f;
    s.fadeIn = 0.0f;
    s.fadeInCurve = 0.5f;
    s.fadeOut = 1.0f;
    s.fadeOutCurve = 0.5f;
    s.filterMode = 0;
    return s;
}

/** One block of a steady tone through the reverb step; returns the block. */
std::vector<float> reverbBlock (torvel::ConvolverEngine& engine, float level = 0.5f)
{
    std::vector<std::vector<float>> signal (1, std::vector<float> (block, level));
    runBlocks (signal, { block }, [&] (juce::AudioBuffer<float>& b, int n) { engine.processReplacing (b, n); });
    return signal[0];
}

bool isSilent (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float x) { return x == 0.0f; });
}

struct Fixture
{
    Fixture()
    {
        wav = wavdata::makeMonoWav (sampledSmoothResponse (6000, 400.0, 800.0));
        engine = std::make_unique<torvel::ConvolverEngine>();
        loadLikeTheOrgan (*engine, wav, 44100.0, block);
    }

    juce::MemoryBlock wav; // read in place by the engine: outlives it
    std::unique_ptr<torvel::ConvolverEngine> engine;
};
} // namespace

TEST (RerenderProtocol, AFullRerenderFadesOutRendersSilentlyAndFadesBackIn)
{
    Fixture f;
    auto& engine = *f.engine;
    ASSERT_TRUE (engine.isReady());
    EXPECT_FALSE (engine.isThreadRunning());

    auto reversed = neutral();
    reversed.reverse = true;
    engine.setRenderSettings (reversed, false);
    EXPECT_EQ (engine.getRerenderCountdown(), 441);
    EXPECT_TRUE (engine.isThreadRunning()); // started by the setter, not by the audio thread

    reverbBlock (engine); // block 1 counts down
    EXPECT_EQ (engine.getRerenderCountdown(), 441 - block);
    EXPECT_EQ (engine.getRerenderState(), -1);

    reverbBlock (engine); // block 2 finds it expired
    EXPECT_EQ (engine.getRerenderState(), 0);
    EXPECT_EQ (engine.getRerenderCountdown(), torvel::ConvolverEngine::countdownDisarmed);

    // Blocks 3 to 5 fade out over 1102.5 samples; block 6 starts the render.
    const auto third = reverbBlock (engine);
    EXPECT_EQ (engine.getRerenderState(), 1);
    EXPECT_GT (std::abs (third[0]), std::abs (third[block - 1]));
    reverbBlock (engine);
    reverbBlock (engine);
    EXPECT_EQ (engine.getRerenderState(), 1);
    reverbBlock (engine);
    EXPECT_EQ (engine.getRerenderState(), 2);

    // Silent while the engine thread renders; the audio thread never waits for it.
    int silentBlocks = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (engine.getRerenderState() == 2 && std::chrono::steady_clock::now() < deadline)
    {
        const auto output = reverbBlock (engine);
        if (engine.getRerenderState() == 2) // the render may end during the block
        {
            EXPECT_TRUE (isSilent (output));
            ++silentBlocks;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    ASSERT_EQ (engine.getRerenderState(), 3);

    // The fade-in runs for 25 ms, then the protocol is idle with the new response installed.
    for (int i = 0; i < 4; ++i)
        reverbBlock (engine);
    EXPECT_EQ (engine.getRerenderState(), -1);
    EXPECT_TRUE (engine.isReady());

    // The new response is the old one reversed: it rises instead of decaying.
    const auto& rendered = engine.getRenderedBuffer();
    const int length = rendered.getNumSamples();
    ASSERT_EQ (length, static_cast<int> (std::ceil (6000 * 44100.0 / 48000.0)));
    const auto energy = [&] (int from, int to) {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += static_cast<double> (rendered.getSample (0, i)) * rendered.getSample (0, i);
        return sum;
    };
    EXPECT_GT (energy (3 * length / 4, length), 100.0 * energy (0, length / 4));
}

TEST (RerenderProtocol, CountdownLengthsFollowSpeedAndSameSettingsDoNotRearm)
{
    Fixture f;
    auto& engine = *f.engine;

    auto slow = neutral();
    slow.speed = 0.3f;
    engine.setRenderSettings (slow, false);
    EXPECT_EQ (engine.getRerenderCountdown(), 705);

    reverbBlock (engine);
    EXPECT_EQ (engine.getRerenderCountdown(), 705 - block);
    engine.setRenderSettings (slow, false); // unchanged: no new countdown
    EXPECT_EQ (engine.getRerenderCountdown(), 705 - block);

    engine.setRenderSettings (slow, true); // forced
    EXPECT_EQ (engine.getRerenderCountdown(), 705);

    engine.setAttackFilter (false, true, 64, 3000.0f); // switching the attack filter on is a change
    EXPECT_EQ (engine.getRerenderCountdown(), 705);
    EXPECT_TRUE (engine.getRenderSettings().attackFilterOn);
}

TEST (RerenderProtocol, SettersDoNothingWhileNotReady)
{
    torvel::ConvolverEngine engine;
    engine.setRenderSettings (neutral(), true);
    engine.setAttackFilter (true, true, 10, 100.0f);
    EXPECT_EQ (engine.getRerenderCountdown(), torvel::ConvolverEngine::countdownDisarmed);
    EXPECT_FALSE (engine.isThreadRunning());
}

TEST (RerenderProtocol, StopRenderingMakesTheNextBlockResetAndTheStagesStepAside)
{
    Fixture f;
    auto& engine = *f.engine;
    engine.stopRendering();
    EXPECT_TRUE (engine.isResetRequested());

    std::vector<std::vector<float>> signal (2, std::vector<float> (block, 0.5f));
    torvel::LinearRamp mix;
    mix.setCurrentAndTarget (1.0f);
    runBlocks (signal, { block }, [&] (juce::AudioBuffer<float>& b, int n) { engine.processBlended (b, n, mix); });
    EXPECT_FALSE (engine.isResetRequested());
    EXPECT_FALSE (engine.isReady());

    // From then on the reverb stage is skipped and the cabinet leaves the block dry.
    runBlocks (signal, { block }, [&] (juce::AudioBuffer<float>& b, int n) {
        juce::AudioBuffer<float> mono (b.getArrayOfWritePointers(), 1, n);
        engine.processReplacing (mono, n);
        engine.processBlended (b, n, mix);
    });
    EXPECT_EQ (signal[0], std::vector<float> (block, 0.5f));
    EXPECT_EQ (signal[1], std::vector<float> (block, 0.5f));
}

TEST (RerenderProtocol, TimerStartsARerenderFromItsThirdTick)
{
    Fixture f;
    auto& engine = *f.engine;
    engine.timerCallback();
    engine.timerCallback();
    EXPECT_EQ (engine.getRerenderState(), -1);
    engine.timerCallback();
    EXPECT_EQ (engine.getRerenderState(), 0);
    EXPECT_TRUE (engine.isThreadRunning());
}

TEST (RerenderProtocol, WithoutAnEngineThreadTheProtocolFadesBackInWithTheResponseInPlace)
{
    Fixture f;
    auto& engine = *f.engine;
    engine.outputGain.setCurrentAndTarget (1.0f);

    // The timer sets state 0 and starts the thread; stop the thread again to simulate one that
    // could not be started.
    for (int i = 0; i < 3; ++i)
        engine.timerCallback();
    engine.stopEngineThread();
    ASSERT_FALSE (engine.isThreadRunning());

    for (int i = 0; i < 12 && engine.getRerenderState() != -1; ++i)
        reverbBlock (engine);
    EXPECT_EQ (engine.getRerenderState(), -1);
    EXPECT_EQ (engine.getRerenderFaults(), 1);
    EXPECT_TRUE (engine.isRenderDone());
    EXPECT_FALSE (isSilent (reverbBlock (engine)));
}

TEST (RerenderProtocol, DestroyingAnEngineWithItsThreadRunningLeavesNoThread)
{
    {
        Fixture f;
        f.engine->setRenderSettings (neutral(), true);
        EXPECT_TRUE (f.engine->isThreadRunning());
        EXPECT_EQ (countThreadsNamed ("ConvolverEngine", 1), 1);
    }
    EXPECT_EQ (countThreadsNamed ("ConvolverEngine", 0), 0);
}

TEST (RerenderProtocol, SettingsDuringARenderWaitLongerAndStopRenderingEndsTheRender)
{
    // A long response at twice its rate keeps the engine thread busy for a while.
    const auto wav = wavdata::makeMonoWav (sampledSmoothResponse (480000, 200.0, 100000.0));
    torvel::ConvolverEngine engine;
    loadLikeTheOrgan (engine, wav, 96000.0, block);
    ASSERT_TRUE (engine.isReady());

    auto changed = neutral();
    changed.invert = true;
    engine.setRenderSettings (changed, false);
    for (int i = 0; i < 50 && engine.getRerenderState() != 2; ++i)
        reverbBlock (engine);
    ASSERT_EQ (engine.getRerenderState(), 2);

    auto slower = changed;
    slower.speed = 0.3f;
    engine.setRenderSettings (slower, false);
    if (! engine.isRendering())
        GTEST_SKIP() << "the render ended before the settings arrived";
    EXPECT_EQ (engine.getRerenderCountdown(), 1536 + 48000); // 16 ms + 0.5 s at 96 kHz

    engine.stopRendering();
    EXPECT_FALSE (engine.isRendering());
    EXPECT_TRUE (engine.isRenderDone());
    EXPECT_TRUE (engine.isResetRequested());
    EXPECT_FALSE (engine.isBusy());
}

TEST (RerenderProtocol, TheAudioThreadNeitherAllocatesNorWaitsDuringARerender)
{
    Fixture f;
    auto& engine = *f.engine;
    auto changed = neutral();
    changed.speed = 0.75f;
    engine.setRenderSettings (changed, false);

    // Every block step of the whole protocol, from the countdown to the end of the fade-in.
    std::size_t allocations = 0;
    int blocks = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    do
    {
        std::vector<std::vector<float>> signal (1, std::vector<float> (block, 0.25f));
        runBlocks (signal, { block }, [&] (juce::AudioBuffer<float>& b, int n) {
            const allocationprobe::ScopedCount count;
            engine.processReplacing (b, n);
            allocations += count.allocations();
        });
        ++blocks;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    } while ((blocks < 3 || engine.getRerenderState() != -1) && std::chrono::steady_clock::now() < deadline);

    EXPECT_EQ (engine.getRerenderState(), -1);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (engine.getRerenderFaults(), 0);
    EXPECT_NEAR (engine.getRenderedBuffer().getNumSamples(), std::ceil (6000 * 0.75 * 44100.0 / 48000.0), 2.0);
}
