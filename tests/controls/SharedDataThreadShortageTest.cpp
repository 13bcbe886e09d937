// The skin-image cache when threads are short: refused outright (a machine out of threads or
// memory), held in the middle of an image (a busy machine that gives them no core), or confined to
// one core. Nothing may wait for a thread that never started or never runs: every test waits for
// the event it checks, and a watchdog ends it, failed, when that never comes.
#include "HeldSkinDecoding.h"
#include "MessagePump.h"
#include "SkinImages.h"
#include "controls/SharedData.h"
#include "host/ProcessThreads.h"
#include "support/ThreadStarts.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <sched.h>

namespace
{
/** The name of the cache's own thread, whose starts are its pass's decoding threads. */
constexpr const char* cacheThreadName = "CantifloraGraph";
/** The name of those decoding threads. */
constexpr const char* decodingThreadName = "CantifloraSkin";

class SkinCacheThreadShortage : public testing::Test
{
protected:
    /** Waits until the cache has nothing queued or running. */
    static void waitUntilSettled (const SharedData& cache)
    {
        while (cache.isRenderPending())
            juce::Thread::sleep (5);
    }

    /** Waits until none of the pass's decoding threads is left in the process. */
    static void waitUntilNoDecodingThreadIsLeft()
    {
        while (! hosttest::threadIdsNamed (decodingThreadName).empty())
            juce::Thread::sleep (5);
    }

    juce::ScopedJuceInitialiser_GUI juce;
};

/** Confines the calling thread, and the threads it starts from now on, to one core. */
class OneCore
{
public:
    OneCore()
    {
        CPU_ZERO (&before);
        isConfined = sched_getaffinity (0, sizeof (before), &before) == 0;
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (static_cast<size_t> (std::max (0, sched_getcpu())), &one);
        isConfined = isConfined && sched_setaffinity (0, sizeof (one), &one) == 0;
    }

    ~OneCore()
    {
        if (isConfined)
            sched_setaffinity (0, sizeof (before), &before);
    }

    bool isConfined = false;

private:
    cpu_set_t before;
};
} // namespace

TEST_F (SkinCacheThreadShortage, WhateverThreadsAreRefusedTheSkinIsDecodedAndTheCacheGoesAtOnce)
{
    struct Case
    {
        const char* label;
        threadstarts::Refused refused;
        /** A reader asks for the images; otherwise only the cache's own work decodes them. */
        bool isRead;
    } const cases[] = {
        // The pass's decoding threads: the cache's thread decodes alone, then the cache goes.
        { "decoding threads, no reader", threadstarts::Refused::startsByThreadNamed, false },
        { "decoding threads, a reader", threadstarts::Refused::startsByThreadNamed, true },
        // The cache's thread as well: a reader decodes on its own thread; without one, nothing is
        // decoded and nothing waits.
        { "every thread, no reader", threadstarts::Refused::everyStart, false },
        { "every thread, a reader", threadstarts::Refused::everyStart, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const Watchdog watchdog (std::string ("the skin cache with ") + c.label + " to decode and go");
        const threadstarts::Refusal refusal (c.refused, cacheThreadName);
        {
            SharedData cache;
            cache.beginDecoding();
            if (c.refused == threadstarts::Refused::everyStart)
            {
                EXPECT_TRUE (cache.isRenderPending()) << "the pass ran on the thread that let it begin";
            }
            if (c.isRead)
            {
                EXPECT_TRUE (skinimages::holdsTheDecodedImages (cache));
            }
            else if (c.refused == threadstarts::Refused::startsByThreadNamed)
            {
                waitUntilSettled (cache);
                EXPECT_TRUE (skinimages::holdsTheDecodedImages (cache));
            }
        }
        EXPECT_GT (refusal.refused(), 0u);
    }
}

TEST_F (SkinCacheThreadShortage, ARenderAskedForWhenNoThreadStartsRunsOnTheCallingThread)
{
    const Watchdog watchdog ("a render asked for without threads to be answered");
    const threadstarts::Refusal refusal (threadstarts::Refused::everyStart);
    SharedData cache;
    juce::Component window;
    int completions = 0;
    cache.requestRender (0.2f, -0.1f, window, [&] { ++completions; });

    EXPECT_TRUE (messagepump::until ([&] { return completions > 0; }));
    EXPECT_TRUE (cache.holdsImagesFor (0.2f, -0.1f));
    EXPECT_TRUE (skinimages::sameBytes (cache.getPanelImage (SharedData::switchOn), SharedData::adjustImage (skinimages::switchOn(), 0.2f, -0.1f)));
    EXPECT_GT (refusal.refused(), 0u);
}

TEST_F (SkinCacheThreadShortage, AReaderTakesOverTheImagesOfDecodingThreadsHeldMidImage)
{
    // The pass's threads (both of its low-priority ones, and those a waiting reader calls for) are
    // held after the first row of their first image for as long as the reader needs: it must
    // decode their images itself. Should it wait for them instead, the watchdog lets them go, and
    // the test fails.
    HeldSkinDecoding held;
    const Watchdog watchdog (Watchdog::generousBound, [&held] { held.release(); });
    SharedData cache;
    cache.beginDecoding();
    ASSERT_TRUE (held.waitUntilHeld (1));

    EXPECT_TRUE (skinimages::holdsTheDecodedImages (cache));
    EXPECT_FALSE (watchdog.fired()) << "the reader waited for the held threads to be let go";
    EXPECT_GT (held.heldNow(), 0u);
    held.release();
}

TEST_F (SkinCacheThreadShortage, ACacheDestroyedWhileItsDecodingThreadsAreHeldMidImageLeavesThemBehind)
{
    // As when the host closes its last organ while the pass's low-priority threads are in the
    // middle of an image on a machine that gives them no core: the close waits no longer than a
    // reader would. Should it wait for them, the watchdog lets them go, and the test fails.
    HeldSkinDecoding held;
    const Watchdog watchdog (Watchdog::generousBound, [&held] { held.release(); });
    auto cache = std::make_unique<SharedData>();
    cache->beginDecoding();
    ASSERT_TRUE (held.waitUntilHeld (1));

    cache.reset();
    EXPECT_FALSE (watchdog.fired()) << "the close waited for the held threads to be let go";
    EXPECT_GT (held.heldNow(), 0u);

    // Let go, they give their image up and end without touching the cache that went.
    held.release();
    waitUntilNoDecodingThreadIsLeft();
}

TEST_F (SkinCacheThreadShortage, DecodingThreadsLeftBehindGiveTheirImageUpAtTheirNextRow)
{
    // As when the host closes its last organ while the pass's threads are in the middle of an
    // image on a machine that gives them no core: once they run again, they leave without
    // decoding another row (before, each finished its image, which the library's unloading then
    // waited for). Any further row holds its thread again, until the end of the test.
    HeldSkinDecoding held;
    const Watchdog watchdog (Watchdog::generousBound, [&held] { held.release(); });
    auto cache = std::make_unique<SharedData>();
    cache->beginDecoding();
    ASSERT_TRUE (held.waitUntilHeld (1));
    cache.reset();
    ASSERT_GT (held.heldNow(), 0u);

    held.letGoForOneRow();
    while (held.rowsAfterLettingGo() == 0 && ! hosttest::threadIdsNamed (decodingThreadName).empty())
        juce::Thread::sleep (5);
    EXPECT_EQ (held.rowsAfterLettingGo(), 0u) << "a thread left behind decoded on";

    held.release();
    waitUntilNoDecodingThreadIsLeft();
    EXPECT_FALSE (watchdog.fired());
}

TEST_F (SkinCacheThreadShortage, APassStartsNoMoreDecodingThreadsThanTheCoresItMayRunOn)
{
    const OneCore confined;
    ASSERT_TRUE (confined.isConfined);
    const auto startsBefore = threadstarts::startsMadeBy (cacheThreadName);
    {
        // A reader calls for every core as well.
        SharedData cache;
        cache.beginDecoding();
        EXPECT_TRUE (skinimages::holdsTheDecodedImages (cache));
    }
    EXPECT_LE (threadstarts::startsMadeBy (cacheThreadName) - startsBefore, 1u);
}
