// Engines that load the same read-only bytes the same way share one prepared response: the sharing,
// the sound (bit for bit that of an engine that prepared the response alone), the order of
// destruction, the re-render of a sharing engine, a load of the response an engine already holds
// but no longer plays, and engines loading side by side on several threads.
#include "convolution/PreparedResponseCache.h"
#include "convolution/ConvolverEngine.h"

#include "EngineTestSupport.h"
#include "core/EmbeddedResources.h"
#include "support/SoundCardPace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace enginetest;
using Lifetime = torvel::ConvolverEngine::SourceLifetime;

namespace
{
/** A mono response long enough for the background stage (over two tail blocks of 8192), built
    once and kept for the whole process, as embedded bytes are. */
const juce::MemoryBlock& longResponse()
{
    static const auto* const wav = new juce::MemoryBlock (wavdata::makeMonoWav (sampledSmoothResponse (40000, 300.0, 9000.0)));
    return *wav;
}

void load (torvel::ConvolverEngine& engine, const void* data, std::size_t size, double rate, int block, Lifetime lifetime)
{
    engine.loadImpulseResponseFromMemory (data, size, 0, false, false, rate, block, -1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, false, false, 0, 20000.0f, 0.707f, false, 100, 20000.0f, lifetime);
}

void loadLong (torvel::ConvolverEngine& engine, double rate, int block, Lifetime lifetime = Lifetime::wholeProcess)
{
    load (engine, longResponse().getData(), longResponse().getSize(), rate, block, lifetime);
}

torvel::PreparedImpulseResponse::Key longKey (double rate, int block)
{
    return { longResponse().getData(), longResponse().getSize(), 0, -1.0f, rate, static_cast<double> (block) };
}

/** The engine's reverb output (mono, processReplacing) for a noise burst and its tail, in blocks of
    the given length, paced like a sound card at rate so that the background steps are never late on
    a busy machine. */
std::vector<float> reverbOutput (torvel::ConvolverEngine& engine, int total, int block, double rate)
{
    std::vector<std::vector<float>> signal (1, std::vector<float> (static_cast<std::size_t> (total), 0.0f));
    std::mt19937 noise (7);
    std::uniform_real_distribution<float> level (-0.5f, 0.5f);
    for (int i = 0; i < 3000; ++i)
        signal[0][static_cast<std::size_t> (i)] = level (noise);
    SoundCardPace pace (rate);
    runBlocks (signal, fixedLengths (total, block), [&] (juce::AudioBuffer<float>& b, int n) {
        pace.startBlock (n);
        engine.processReplacing (b, n);
    });
    return signal[0];
}

/** The render chain's settings with the response reversed and everything else neutral: a render
    that gives the engine a response of its own, audibly another. */
torvel::ConvolverEngine::RenderSettings reversedChain()
{
    torvel::ConvolverEngine::RenderSettings reversed;
    reversed.postGain = 1.0f;
    reversed.speed = 0.5f;
    reversed.trimStart = 0.0f;
    reversed.trimEnd = 1.0f;
    reversed.fadeIn = 0.0f;
    reversed.fadeInCurve = 0.5f;
    reversed.fadeOut = 1.0f;
    reversed.fadeOutCurve = 0.5f;
    reversed.filterMode = 0;
    reversed.reverse = true;
    return reversed;
}

/** The cabinet's stereo output (processBlended at full mix) for a noise burst, paced at rate. */
std::vector<std::vector<float>> cabinetOutput (torvel::ConvolverEngine& engine, int total, int block, double rate)
{
    std::vector<std::vector<float>> signal (2, std::vector<float> (static_cast<std::size_t> (total), 0.0f));
    std::mt19937 noise (11);
    std::uniform_real_distribution<float> level (-0.5f, 0.5f);
    for (auto& channel : signal)
        for (int i = 0; i < 2000; ++i)
            channel[static_cast<std::size_t> (i)] = level (noise);
    torvel::LinearRamp mix;
    mix.setCurrentAndTarget (1.0f);
    SoundCardPace pace (rate);
    runBlocks (signal, fixedLengths (total, block), [&] (juce::AudioBuffer<float>& b, int n) {
        pace.startBlock (n);
        engine.processBlended (b, n, mix);
    });
    return signal;
}
} // namespace

struct SharingCase
{
    double rate;
    int block;
};

class PreparedResponseSharing : public testing::TestWithParam<SharingCase>
{
};

TEST_P (PreparedResponseSharing, EnginesShareOnePreparationAndSoundAsOneThatPreparedAlone)
{
    const auto c = GetParam();
    constexpr int total = 60000;

    torvel::ConvolverEngine alone;
    loadLong (alone, c.rate, c.block, Lifetime::untilNextLoad);
    ASSERT_TRUE (alone.isReady());
    EXPECT_EQ (alone.getSharedResponse(), nullptr);
    const auto reference = reverbOutput (alone, total, c.block, c.rate);

    torvel::ConvolverEngine first, second;
    loadLong (first, c.rate, c.block);
    loadLong (second, c.rate, c.block);
    ASSERT_TRUE (first.isReady());
    ASSERT_TRUE (second.isReady());
    ASSERT_NE (first.getSharedResponse(), nullptr);
    EXPECT_EQ (first.getSharedResponse(), second.getSharedResponse());
    EXPECT_EQ (&first.getRenderedBuffer(), &second.getRenderedBuffer());
    EXPECT_EQ (first.getRenderedBuffer().getNumSamples(), alone.getRenderedBuffer().getNumSamples());

    // The one that prepared and the one that took it over sound as the engine on its own.
    EXPECT_EQ (reverbOutput (second, total, c.block, c.rate), reference);
    EXPECT_EQ (reverbOutput (first, total, c.block, c.rate), reference);

    // A reverb that takes the response up convolves only its first channel: the second convolver
    // holds neither spectra nor history, and the sound is the same.
    torvel::ConvolverEngine reverb;
    reverb.setFirstChannelOnly (true);
    loadLong (reverb, c.rate, c.block);
    ASSERT_TRUE (reverb.isReady());
    EXPECT_EQ (reverb.getSharedResponse(), first.getSharedResponse());
    EXPECT_TRUE (reverb.getConvolver (0)->isReady());
    EXPECT_FALSE (reverb.getConvolver (1)->isReady()) << "the idle convolver was given a history";
    EXPECT_EQ (reverbOutput (reverb, total, c.block, c.rate), reference);
}

TEST (PreparedResponseCache, AMonoResponseIsTransformedOnceForBothChannels)
{
    // Both channels of a mono response play the same spectra: the second channel's are not made
    // again, for the engine that prepares alone as for the one that prepares for all.
    for (const auto lifetime : { Lifetime::untilNextLoad, Lifetime::wholeProcess })
    {
        torvel::ConvolverEngine engine;
        loadLong (engine, 44100.0, 128, lifetime);
        ASSERT_TRUE (engine.isReady());
        const auto left = engine.getConvolver (0)->getResponse();
        const auto right = engine.getConvolver (1)->getResponse();
        ASSERT_NE (left.background.spectra, nullptr);
        EXPECT_EQ (left.head.spectra, right.head.spectra) << "the second channel's head spectra were made again";
        EXPECT_EQ (left.background.spectra, right.background.spectra) << "the second channel's tail spectra were made again";
        EXPECT_TRUE (engine.getConvolver (1)->isReady());
    }
}

INSTANTIATE_TEST_SUITE_P (Rates,
                          PreparedResponseSharing,
                          testing::Values (SharingCase { 44100.0, 256 }, SharingCase { 48000.0, 512 }, SharingCase { 96000.0, 64 }, SharingCase { 48000.0, 1 }));

TEST (PreparedResponseCache, ADifferentRateOrBlockSizeIsPreparedApartAndEachSoundsAsBefore)
{
    constexpr int total = 50000;
    std::vector<float> referenceAt44, referenceAt48;
    {
        torvel::ConvolverEngine alone44, alone48;
        loadLong (alone44, 44100.0, 512, Lifetime::untilNextLoad);
        loadLong (alone48, 48000.0, 512, Lifetime::untilNextLoad);
        referenceAt44 = reverbOutput (alone44, total, 512, 44100.0);
        referenceAt48 = reverbOutput (alone48, total, 512, 48000.0);
    }

    torvel::ConvolverEngine at44, at48, at48Small;
    loadLong (at44, 44100.0, 512);
    loadLong (at48, 48000.0, 512);
    loadLong (at48Small, 48000.0, 128);
    ASSERT_NE (at44.getSharedResponse(), nullptr);
    EXPECT_NE (at44.getSharedResponse(), at48.getSharedResponse());
    EXPECT_NE (at48.getSharedResponse(), at48Small.getSharedResponse());
    EXPECT_EQ (reverbOutput (at44, total, 512, 44100.0), referenceAt44);
    EXPECT_EQ (reverbOutput (at48, total, 512, 48000.0), referenceAt48);

    // A new rate prepares the engine again; the response of the old rate stays with those that use it.
    at44.loadImpulseResponseFromMemory (longResponse().getData(), longResponse().getSize(), 0, false, false, 48000.0, 512.0, -1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, false, false, 0, 20000.0f, 0.707f, false, 100, 20000.0f, Lifetime::wholeProcess);
    EXPECT_EQ (at44.getSharedResponse(), at48.getSharedResponse());
    EXPECT_EQ (torvel::PreparedResponseCache::find (longKey (44100.0, 512)), nullptr);
    EXPECT_EQ (reverbOutput (at44, total, 512, 48000.0), referenceAt48);
}

TEST (PreparedResponseCache, TheEmbeddedCabinetIsSharedAndSoundsAsWhenPreparedAlone)
{
    constexpr int total = 12000;
    const auto* data = EmbeddedResources::speakers_wav;
    const auto size = static_cast<std::size_t> (EmbeddedResources::speakers_wavSize);

    torvel::ConvolverEngine alone, first, second;
    load (alone, data, size, 48000.0, 512, Lifetime::untilNextLoad);
    load (first, data, size, 48000.0, 512, Lifetime::wholeProcess);
    load (second, data, size, 48000.0, 512, Lifetime::wholeProcess);
    ASSERT_EQ (second.getNumChannels(), 2);
    ASSERT_NE (second.getSharedResponse(), nullptr);
    EXPECT_EQ (first.getSharedResponse(), second.getSharedResponse());

    const auto reference = cabinetOutput (alone, total, 512, 48000.0);
    EXPECT_EQ (cabinetOutput (second, total, 512, 48000.0), reference);
    EXPECT_EQ (cabinetOutput (first, total, 512, 48000.0), reference);
}

TEST (PreparedResponseCache, EnginesGoInAnyOrderAndTheLastOneFreesTheResponse)
{
    constexpr int total = 40000;
    const auto key = longKey (48000.0, 256);
    std::vector<float> reference;
    {
        torvel::ConvolverEngine alone;
        loadLong (alone, 48000.0, 256, Lifetime::untilNextLoad);
        reference = reverbOutput (alone, total, 256, 48000.0);
    }

    // Each order of destruction of three engines, the one that prepared among them.
    const std::vector<std::vector<int>> orders { { 0, 1, 2 }, { 2, 1, 0 }, { 1, 0, 2 }, { 0, 2, 1 } };
    for (const auto& order : orders)
    {
        std::vector<std::unique_ptr<torvel::ConvolverEngine>> engines;
        for (int i = 0; i < 3; ++i)
        {
            engines.push_back (std::make_unique<torvel::ConvolverEngine>());
            loadLong (*engines.back(), 48000.0, 256);
        }
        const auto* shared = engines[0]->getSharedResponse();
        ASSERT_NE (shared, nullptr);

        for (std::size_t k = 0; k < order.size(); ++k)
        {
            // Each engine, once those before it in the order are gone (the one that prepared among
            // them or not), still sounds as the engine alone; then it goes too.
            auto& engine = engines[static_cast<std::size_t> (order[k])];
            EXPECT_EQ (reverbOutput (*engine, total, 256, 48000.0), reference);
            engine.reset();

            const auto held = torvel::PreparedResponseCache::find (key);
            EXPECT_EQ (held.get(), k + 1 < order.size() ? shared : nullptr);
        }
    }
}

TEST (PreparedResponseCache, ARerenderOfASharingEngineChangesItsOwnResponseAlone)
{
    constexpr int total = 50000;
    const auto reversed = reversedChain();

    torvel::ConvolverEngine alone, first, second;
    loadLong (alone, 48000.0, 512, Lifetime::untilNextLoad);
    loadLong (first, 48000.0, 512);
    loadLong (second, 48000.0, 512);
    ASSERT_EQ (first.getSharedResponse(), second.getSharedResponse());
    const auto sharedSound = reverbOutput (second, total, 512, 48000.0);

    // The same render on the engine alone and on a sharing one: the same response, the same sound.
    for (auto* engine : { &alone, &first })
    {
        engine->storeRenderSettings (reversed);
        engine->renderImpulseResponse();
        ASSERT_TRUE (engine->isReady());
    }
    const auto& own = first.getRenderedBuffer();
    ASSERT_NE (&own, &second.getRenderedBuffer());
    ASSERT_EQ (own.getNumSamples(), alone.getRenderedBuffer().getNumSamples());
    EXPECT_TRUE (std::equal (own.getReadPointer (0), own.getReadPointer (0) + own.getNumSamples(), alone.getRenderedBuffer().getReadPointer (0)));
    const auto reversedSound = reverbOutput (alone, total, 512, 48000.0);
    EXPECT_EQ (reverbOutput (first, total, 512, 48000.0), reversedSound);
    EXPECT_NE (reversedSound, sharedSound);

    // The other engine still plays the shared response.
    torvel::ConvolverEngine third;
    loadLong (third, 48000.0, 512);
    EXPECT_EQ (third.getSharedResponse(), second.getSharedResponse());
    EXPECT_EQ (reverbOutput (third, total, 512, 48000.0), sharedSound);
}

namespace
{
/** What an engine that took a response up does before its host asks for the same one again. */
struct ReloadCase
{
    const char* name;
    Lifetime lifetime;
    std::function<void (torvel::ConvolverEngine&)> meanwhile;
};

void PrintTo (const ReloadCase& value, std::ostream* out)
{
    *out << value.name;
}

std::string reloadLabel (const testing::TestParamInfo<ReloadCase>& info)
{
    return info.param.name;
}

constexpr int reloadBlock = 512;
constexpr double reloadRate = 48000.0;

void stopAndReset (torvel::ConvolverEngine& engine)
{
    engine.stopRendering();
    std::vector<std::vector<float>> silence (1, std::vector<float> (reloadBlock, 0.0f));
    runBlocks (silence, { reloadBlock }, [&] (juce::AudioBuffer<float>& b, int n) { engine.processReplacing (b, n); });
    ASSERT_FALSE (engine.isReady());
}

void stopWithTheResetAsked (torvel::ConvolverEngine& engine)
{
    engine.stopRendering();
    ASSERT_TRUE (engine.isResetRequested());
}

void rerenderItsOwn (torvel::ConvolverEngine& engine)
{
    const auto* shared = &engine.getRenderedBuffer();
    engine.storeRenderSettings (reversedChain());
    engine.renderImpulseResponse();
    ASSERT_TRUE (engine.isReady());
    ASSERT_NE (&engine.getRenderedBuffer(), shared) << "the render left the engine on the shared response";
}

class PreparedResponseReload : public testing::TestWithParam<ReloadCase>
{
};
} // namespace

TEST_P (PreparedResponseReload, ALoadOfTheResponseTheEngineHoldsButNoLongerPlaysSoundsIt)
{
    constexpr int total = 50000;
    const auto& param = GetParam();
    std::vector<float> reference;
    {
        torvel::ConvolverEngine alone;
        loadLong (alone, reloadRate, reloadBlock, Lifetime::untilNextLoad);
        reference = reverbOutput (alone, total, reloadBlock, reloadRate);
    }
    ASSERT_NE (reference, std::vector<float> (reference.size(), 0.0f));

    // Another engine shares the response throughout, as a second organ does.
    torvel::ConvolverEngine other, engine;
    loadLong (other, reloadRate, reloadBlock);
    loadLong (engine, reloadRate, reloadBlock, param.lifetime);
    ASSERT_TRUE (engine.isReady());
    param.meanwhile (engine);
    ASSERT_FALSE (HasFatalFailure());

    // The host prepares again at the same rate and block size.
    loadLong (engine, reloadRate, reloadBlock, param.lifetime);
    ASSERT_TRUE (engine.isReady());
    EXPECT_FALSE (engine.isResetRequested());
    if (param.lifetime == Lifetime::wholeProcess)
    {
        EXPECT_EQ (engine.getSharedResponse(), other.getSharedResponse());
        EXPECT_EQ (&engine.getRenderedBuffer(), &other.getRenderedBuffer());
    }
    EXPECT_EQ (reverbOutput (engine, total, reloadBlock, reloadRate), reference);
}

INSTANTIATE_TEST_SUITE_P (Reloads,
                          PreparedResponseReload,
                          testing::Values (ReloadCase { "SharedAfterStopRenderingAndTheReset", Lifetime::wholeProcess, stopAndReset },
                                           ReloadCase { "SharedAfterStopRenderingWithTheResetStillAsked", Lifetime::wholeProcess, stopWithTheResetAsked },
                                           ReloadCase { "SharedAfterARerenderOfItsOwn", Lifetime::wholeProcess, rerenderItsOwn },
                                           ReloadCase { "OwnAfterStopRenderingWithTheResetStillAsked", Lifetime::untilNextLoad, stopWithTheResetAsked }),
                          reloadLabel);

TEST (PreparedResponseCache, EnginesLoadingOnSeveralThreadsAtOnceGetOnePreparation)
{
    constexpr int numThreads = 6;
    constexpr int total = 30000;
    std::vector<float> reference;
    {
        torvel::ConvolverEngine alone;
        loadLong (alone, 44100.0, 512, Lifetime::untilNextLoad);
        reference = reverbOutput (alone, total, 512, 44100.0);
    }

    std::vector<std::unique_ptr<torvel::ConvolverEngine>> engines (numThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&engines, t] {
            engines[static_cast<std::size_t> (t)] = std::make_unique<torvel::ConvolverEngine>();
            loadLong (*engines[static_cast<std::size_t> (t)], 44100.0, 512);
        });
    for (auto& thread : threads)
        thread.join();

    const auto* shared = engines[0]->getSharedResponse();
    ASSERT_NE (shared, nullptr);
    for (auto& engine : engines)
    {
        EXPECT_EQ (engine->getSharedResponse(), shared);
        EXPECT_EQ (reverbOutput (*engine, total, 512, 44100.0), reference);
    }

    // Destroyed side by side as well.
    threads.clear();
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&engines, t] { engines[static_cast<std::size_t> (t)].reset(); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (torvel::PreparedResponseCache::find (longKey (44100.0, 512)), nullptr);
}

TEST (PreparedResponseCache, APreparationOnOneThreadAndTheSweepOfAnotherKeyAreOrdered)
{
    // One thread prepares a response for its key and lets go of that key's slot; another, which
    // learns of it only through a flag that orders nothing (as an organ on another host thread
    // would), then asks for another key, whose look for unused slots reads the first one. Under
    // ThreadSanitizer the two meet every time, and only a lock they share orders them.
    static const char bytes[] = "two keys";
    const torvel::PreparedImpulseResponse::Key first { bytes, sizeof (bytes), 0, 1.0f, 44100.0, 512.0 };
    const torvel::PreparedImpulseResponse::Key second { bytes, sizeof (bytes), 0, 1.0f, 48000.0, 512.0 };
    const auto prepared = [] { return std::make_shared<const torvel::PreparedImpulseResponse>(); };

    std::atomic<bool> firstIsIn { false };
    torvel::PreparedResponseCache::Response firstResponse, secondResponse;
    std::thread preparing ([&] {
        firstResponse = torvel::PreparedResponseCache::obtain (first, prepared);
        firstIsIn.store (true, std::memory_order_relaxed);
    });
    std::thread sweeping ([&] {
        while (! firstIsIn.load (std::memory_order_relaxed))
            std::this_thread::yield();
        secondResponse = torvel::PreparedResponseCache::obtain (second, prepared);
    });
    preparing.join();
    sweeping.join();

    ASSERT_NE (firstResponse, nullptr);
    ASSERT_NE (secondResponse, nullptr);
    EXPECT_NE (firstResponse, secondResponse);
    EXPECT_EQ (torvel::PreparedResponseCache::find (first), firstResponse);
    EXPECT_EQ (torvel::PreparedResponseCache::find (second), secondResponse);
}
