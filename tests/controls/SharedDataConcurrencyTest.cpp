// The skin-image cache's re-render thread: overlapping requests, completions on the message thread,
// requesters that go away, destruction during a pass and readers on other threads.
#include "MessagePump.h"
#include "SkinImages.h"
#include "controls/SharedData.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace
{
// Drives SharedData from the message thread and checks what callers of requestRender get back.
// After a request, messagepump::until dispatches messages until the completion has run; settle
// then waits the cache out and delivers leftovers, so a surplus completion is counted before the
// assertions. Expected pictures are made without a cache object, from the skinimages originals,
// and compared byte by byte. Two tests add reader threads, which report through atomic counters
// checked after join.
class SkinCacheConcurrency : public testing::Test
{
protected:
    /** Waits until the cache has nothing left to render, then dispatches whatever it posted. */
    void settle (const SharedData& cache)
    {
        // The order matters: draining first could miss a completion posted by a pass that was
        // still running.
        ASSERT_TRUE (messagepump::until ([&] { return ! cache.isRenderPending(); }));
        messagepump::drain();
    }

    juce::ScopedJuceInitialiser_GUI juce;
};

/** A window stand-in that counts its completions and what it saw when each ran. */
struct Requester : juce::Component
{
    int completions = 0;
    bool sawFinalImages = true;
};
} // namespace

TEST_F (SkinCacheConcurrency, OverlappingRequestsEndWithTheLastAndAnswerEachRequesterOnce)
{
    SharedData cache;
    const auto finalSwitch = SharedData::adjustImage (skinimages::switchOn(), -0.3f, 0.25f);
    const auto finalScrew = SharedData::adjustImage (skinimages::screw1(), -0.3f, 0.25f);

    struct Request
    {
        // Only the last pair, -0.3 and 0.25, matches the expected images above; the first two are
        // there to be overtaken.
        float brightness, contrast;
    } const requests[] = { { 0.3f, 0.0f }, { 0.1f, -0.5f }, { -0.3f, 0.25f } };

    std::array<Requester, std::size (requests)> windows;
    for (size_t i = 0; i < std::size (requests); ++i)
    {
        auto& window = windows[i];
        cache.requestRender (requests[i].brightness, requests[i].contrast, window, [&] {
            ++window.completions;
            // Even the first window must find the third request's images: messages are dispatched
            // only after all three requests are in, so a completion that met the 0.3 or 0.1
            // picture would have answered for a superseded pass.
            window.sawFinalImages = window.sawFinalImages && skinimages::sameBytes (cache.getPanelImage (SharedData::switchOn), finalSwitch) && skinimages::sameBytes (cache.getExtraImage (SharedData::screw1), finalScrew);
        });
    }

    // Waits for more than 0 rather than exactly 1, so a window answered twice still reaches the
    // equality check below.
    ASSERT_TRUE (messagepump::until ([&] {
        return std::all_of (windows.begin(), windows.end(), [] (const Requester& w) { return w.completions > 0; });
    }));
    settle (cache);

    for (size_t i = 0; i < windows.size(); ++i)
    {
        EXPECT_EQ (windows[i].completions, 1) << "request " << i;
        EXPECT_TRUE (windows[i].sawFinalImages) << "request " << i;
    }
    EXPECT_TRUE (skinimages::sameBytes (cache.getPanelImage (SharedData::switchOn), finalSwitch));
}

TEST_F (SkinCacheConcurrency, RequestsAfterAPassHasEndedStartTheThreadAgain)
{
    SharedData cache;
    const int rounds = sanitizerbuild::repetitions (4, 2);
    for (int round = 0; round < rounds; ++round)
    {
        // Brightness goes 0.2, 0, 0.2, 0 on a cache that starts at 0, so each round asks for
        // settings the cache does not hold yet.
        const float brightness = round % 2 == 0 ? 0.2f : 0.0f;
        Requester window;
        cache.requestRender (brightness, 0.0f, window, [&] { ++window.completions; });
        ASSERT_TRUE (messagepump::until ([&] { return window.completions > 0; })) << "round " << round;
        settle (cache);
        EXPECT_EQ (window.completions, 1) << "round " << round;
        // Settings of 0 only decode: the images are the embedded ones again.
        const auto expected = brightness == 0.0f ? skinimages::switchOn() : SharedData::adjustImage (skinimages::switchOn(), brightness, 0.0f);
        EXPECT_TRUE (skinimages::sameBytes (cache.getPanelImage (SharedData::switchOn), expected)) << "round " << round;
    }
}

TEST_F (SkinCacheConcurrency, ASynchronousUpdateAfterARequestWinsAndTheRequesterIsStillAnswered)
{
    SharedData cache;
    Requester window;
    cache.requestRender (0.4f, 0.4f, window, [&] { ++window.completions; });
    // Comes while the window's completion is still outstanding. The later settings must win
    // without swallowing that completion.
    cache.updateImages (-0.2f, 0.1f);

    ASSERT_TRUE (messagepump::until ([&] { return window.completions > 0; }));
    settle (cache);
    EXPECT_EQ (window.completions, 1);
    EXPECT_TRUE (skinimages::sameBytes (cache.getPanelImage (SharedData::switchOn), SharedData::adjustImage (skinimages::switchOn(), -0.2f, 0.1f)));
}

TEST_F (SkinCacheConcurrency, ACompletionForADeletedWindowDoesNothing)
{
    SharedData cache;
    bool ran = false;
    {
        // Leaves scope before any message is dispatched, so its completion can only come up for a
        // component that is gone. The flag lives outside, so a callback run by mistake would still
        // write to a live variable.
        Requester window;
        cache.requestRender (0.3f, 0.3f, window, [&] { ran = true; });
    }
    settle (cache);
    EXPECT_FALSE (ran);

    // The cache still answers the next window.
    Requester next;
    cache.requestRender (0.0f, 0.0f, next, [&] { ++next.completions; });
    ASSERT_TRUE (messagepump::until ([&] { return next.completions > 0; }));
    settle (cache);
    EXPECT_EQ (next.completions, 1);
    // Checked again because the second pass must not answer the deleted window's request along
    // with the new one.
    EXPECT_FALSE (ran);
}

TEST_F (SkinCacheConcurrency, DestroyingTheCacheDuringAPassStopsItsThreadFirst)
{
    // Six rounds destroy the cache after sleeps of 0, 20, 40, 60, 80 and 100 ms, three rounds
    // after 0, 20 and 40.
    const int rounds = sanitizerbuild::repetitions (6, 3);
    for (int round = 0; round < rounds; ++round)
    {
        Requester window;
        {
            auto cache = std::make_unique<SharedData>();
            cache->requestRender (0.3f, -0.3f, window, [&] { ++window.completions; });
            // Let the pass get some way in on later rounds, so that destruction meets it at
            // different points.
            juce::Thread::sleep (round * 20);
        }
        messagepump::drain();
        // Both 0 and 1 are right, as the cache may go before or after its completion is posted.
        // The window outlives the cache, so a late completion still finds it.
        EXPECT_LE (window.completions, 1) << "round " << round;
    }
}

TEST_F (SkinCacheConcurrency, ReadersOnOtherThreadsAlwaysGetWholeImages)
{
    SharedData cache;
    std::atomic<bool> stop { false };
    std::atomic<int> invalid { 0 };

    // Runs unsynchronised with the requests below, so it reads slots while passes replace them. It
    // checks validity only, since which settings it meets is a matter of timing.
    std::thread reader ([&] {
        while (! stop.load())
            for (int slot = 0; slot < SharedData::numExtraSlots; ++slot)
                if (! cache.getExtraImage (slot).isValid())
                    ++invalid;
    });

    Requester window;
    const int requests = sanitizerbuild::repetitions (3, 3);
    // Requests for 0.1, 0.2 and so on share one window, yet each is owed its own completion.
    for (int i = 0; i < requests; ++i)
        cache.requestRender (0.1f * static_cast<float> (i + 1), 0.0f, window, [&] { ++window.completions; });

    ASSERT_TRUE (messagepump::until ([&] { return window.completions == requests; }));
    settle (cache);
    stop = true;
    reader.join();

    EXPECT_EQ (window.completions, requests);
    EXPECT_EQ (invalid.load(), 0);
}

TEST_F (SkinCacheConcurrency, ReadersRightAfterConstructionWaitForTheSkinTheyAskedFor)
{
    // As plug-in instances make it: the first decode, or stored settings asked for at once; and a
    // cache that goes before its first pass has ended.
    struct Case
    {
        float brightness, contrast;
        bool isDeletedAtOnce;
    } const cases[] = { { 0.0f, 0.0f, false }, { 0.2f, -0.1f, false }, { 0.0f, 0.0f, true } };

    const int rounds = sanitizerbuild::repetitions (4, 2);
    for (const auto& c : cases)
    {
        // Settings of 0 and 0 leave the decoded images as they are.
        const bool isIdentity = c.brightness == 0.0f && c.contrast == 0.0f;
        const auto expectedSwitch = isIdentity ? skinimages::switchOn() : SharedData::adjustImage (skinimages::switchOn(), c.brightness, c.contrast);
        const auto expectedScrew = isIdentity ? skinimages::screw1() : SharedData::adjustImage (skinimages::screw1(), c.brightness, c.contrast);
        for (int round = 0; round < rounds; ++round)
        {
            // A new cache for each round lets the reads below meet a skin nobody has read yet.
            // Nothing here calls beginDecoding, so the images must come about without it.
            SharedData cache;
            if (! isIdentity)
                cache.ensureImagesFor (c.brightness, c.contrast);
            // Ends the loop body, and with it the cache, before anything has read from it.
            if (c.isDeletedAtOnce)
                continue;

            std::atomic<int> wrong { 0 };
            const auto read = [&] {
                // Compares bytes, not just validity: with 0.2 and -0.1 asked for, a reader handed
                // the plain decoded switch counts as wrong.
                if (! skinimages::sameBytes (cache.getPanelImage (SharedData::switchOn), expectedSwitch) || ! skinimages::sameBytes (cache.getExtraImage (SharedData::screw1), expectedScrew))
                    ++wrong;
                for (int slot = 0; slot < SharedData::numPanelSlots; ++slot)
                    if (! cache.getPanelImage (slot).isValid())
                        ++wrong;
            };
            std::thread other (read);
            read();
            other.join();

            EXPECT_EQ (wrong.load(), 0) << c.brightness << " " << c.contrast << ", round " << round;
            EXPECT_TRUE (cache.holdsImagesFor (c.brightness, c.contrast));
            settle (cache);
        }
    }
}
