#include "SharedData.h"

#include "../core/EmbeddedResources.h"
#include "EveryCore.h"
#include "SharedJobs.h"
#include "SkinAdjustment.h"
#include "SkinImageDecoder.h"
#include "WorkerThreads.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include <pthread.h>

namespace
{
struct EmbeddedImage
{
    const char* const* data;
    const int* size;
};

/** The embedded PNG of each panel slot, in slot order. */
const std::array<EmbeddedImage, SharedData::numPanelSlots> panelSources { {
    { &EmbeddedResources::background_png, &EmbeddedResources::background_pngSize },
    { &EmbeddedResources::knob_big_png, &EmbeddedResources::knob_big_pngSize },
    { &EmbeddedResources::knob_small_png, &EmbeddedResources::knob_small_pngSize },
    { &EmbeddedResources::small_knob3_png, &EmbeddedResources::small_knob3_pngSize },
    { &EmbeddedResources::knob_bare_png, &EmbeddedResources::knob_bare_pngSize },
    { &EmbeddedResources::button_red_on_png, &EmbeddedResources::button_red_on_pngSize },
    { &EmbeddedResources::button_red_off_png, &EmbeddedResources::button_red_off_pngSize },
    { &EmbeddedResources::button_bottom_on_png, &EmbeddedResources::button_bottom_on_pngSize },
    { &EmbeddedResources::button_top_on_png, &EmbeddedResources::button_top_on_pngSize },
    { &EmbeddedResources::switch_on_png, &EmbeddedResources::switch_on_pngSize },
    { &EmbeddedResources::switch_off_png, &EmbeddedResources::switch_off_pngSize },
    { &EmbeddedResources::button_on_png, &EmbeddedResources::button_on_pngSize },
    { &EmbeddedResources::button_off_png, &EmbeddedResources::button_off_pngSize },
} };

/** The embedded PNG of each extra slot, in slot order. */
const std::array<EmbeddedImage, SharedData::numExtraSlots> extraSources { {
    { &EmbeddedResources::screw1_png, &EmbeddedResources::screw1_pngSize },
    { &EmbeddedResources::screw2_png, &EmbeddedResources::screw2_pngSize },
    { &EmbeddedResources::screw3_png, &EmbeddedResources::screw3_pngSize },
    { &EmbeddedResources::screw4_png, &EmbeddedResources::screw4_pngSize },
    { &EmbeddedResources::flange_png, &EmbeddedResources::flange_pngSize },
    { &EmbeddedResources::phaser_png, &EmbeddedResources::phaser_pngSize },
    { &EmbeddedResources::echo_png, &EmbeddedResources::echo_pngSize },
    { &EmbeddedResources::flange_knob_png, &EmbeddedResources::flange_knob_pngSize },
    { &EmbeddedResources::phase_knob_png, &EmbeddedResources::phase_knob_pngSize },
    { &EmbeddedResources::echo_knob_png, &EmbeddedResources::echo_knob_pngSize },
    { &EmbeddedResources::stomp_on_png, &EmbeddedResources::stomp_on_pngSize },
    { &EmbeddedResources::stomp_off_png, &EmbeddedResources::stomp_off_pngSize },
    { &EmbeddedResources::fx_on_png, &EmbeddedResources::fx_on_pngSize },
    { &EmbeddedResources::fx_off_png, &EmbeddedResources::fx_off_pngSize },
    { &EmbeddedResources::indent_png, &EmbeddedResources::indent_pngSize },
    { &EmbeddedResources::sync_on_png, &EmbeddedResources::sync_on_pngSize },
    { &EmbeddedResources::sync_off_png, &EmbeddedResources::sync_off_pngSize },
    { &EmbeddedResources::keys_on_png, &EmbeddedResources::keys_on_pngSize },
    { &EmbeddedResources::keys_off_png, &EmbeddedResources::keys_off_pngSize },
    { &EmbeddedResources::logo_embossed_png, &EmbeddedResources::logo_embossed_pngSize },
} };

/** How long a waiting reader lets the pass's threads run before it looks whether one of them is
    left without a core. */
constexpr auto starvationCheck = std::chrono::milliseconds (20);

/** How long the host must have made and prepared no organ before a pass in the background begins:
    a host loading a project makes its organs one after another, some 10 ms each, and decoding
    beside them would slow every one. */
constexpr auto quietMoment = std::chrono::milliseconds (100);

/** The threads of a pass in the background: a quarter of the cores. On a machine of eight, two
    low-priority threads leave an organ made meanwhile about as quick as one made after the pass,
    where four made it some 1.5 times and eight some 2.5 times as slow: they share the cores' caches
    and memory bandwidth with it, which no priority hands back (bench/window/InstanceReadyBench). */
unsigned backgroundThreadCount()
{
    constexpr unsigned coresPerThread = 4;
    return std::max (1u, EveryCore::threadCount() / coresPerThread);
}
} // namespace

struct SharedData::Pass
{
    struct Job
    {
        /** The embedded PNG data and its size. */
        const char* const* data;
        const int* size;
        juce::Image* slot;
        juce::uint32* slotRequest;
    };

    Pass (SharedData& cache, Settings passSettings)
        : settings (passSettings)
        , adjustment (passSettings.brightness, passSettings.contrast)
        , landsIn (&cache)
    {
        jobs.reserve (numPanelSlots + numExtraSlots);
        for (size_t slot = 0; slot < panelSources.size(); ++slot)
            jobs.push_back ({ panelSources[slot].data, panelSources[slot].size, &cache.panelImages[slot], &cache.panelRequests[slot] });
        for (size_t slot = 0; slot < extraSources.size(); ++slot)
            jobs.push_back ({ extraSources[slot].data, extraSources[slot].size, &cache.extraImages[slot], &cache.extraRequests[slot] });

        // The largest first: the long film strips start at once and the small images fill the
        // gaps, so the pass takes little longer than the largest image alone.
        std::stable_sort (jobs.begin(), jobs.end(), [] (const Job& a, const Job& b) { return *a.size > *b.size; });
    }

    const Settings settings;
    const SkinAdjustment adjustment;
    std::vector<Job> jobs;
    /** Jobs whose image is in its slot; under slotLock. */
    size_t filledJobs = 0;
    std::unique_ptr<SharedJobs> shared;

    /** Held while an image lands in the cache. */
    std::mutex landingLock;
    /** The cache the images land in; null once the pass has left its threads behind, whose images
        then go nowhere. Under landingLock. */
    SharedData* landsIn;
};

SharedData::SharedData()
    : juce::Thread ("CantifloraGraphicUpdate")
{
    // Made here, on the host's thread, before any decoding thread needs it.
    SkinImageDecoder::alphaPropertyName();
    ensureImagesFor (0.0f, 0.0f);
}

SharedData::~SharedData()
{
    {
        const std::lock_guard<std::mutex> scope (requestLock);
        pending.reset();
        waiting.clear();
    }
    // The pass checks for this before every image. A running pass is stopped at once as well, so
    // that the cache's thread need not wait for a helper's next claim: it waits only for the rows
    // under way (the images under way are given up at their next row), and leaves behind a helper
    // that the scheduler gives no core (renderPass). A pass that begins after this look stops
    // itself. The images go only once the thread has ended.
    signalThreadShouldExit();
    {
        const std::lock_guard<std::mutex> scope (slotLock);
        if (runningPass != nullptr)
            runningPass->shared->stop();
    }
    stopThread (-1);
}

std::shared_ptr<SharedData> SharedData::acquire()
{
    static std::mutex lock;
    static std::weak_ptr<SharedData> current;

    const std::lock_guard<std::mutex> scope (lock);
    if (auto existing = current.lock())
        return existing;

    auto created = std::make_shared<SharedData>();
    current = created;
    return created;
}

template <size_t count>
void SharedData::waitForAwaited (std::unique_lock<std::mutex>& lock, const std::array<juce::uint32, count>& requests) const
{
    // The awaited pass, or a later one that superseded it, fills every slot in the end: a pass
    // stops early only for a newer request or for the destructor, which no reader outlives.
    waitLendingAHand (lock, [&] {
        return std::all_of (requests.begin(), requests.end(), [this] (juce::uint32 request) { return request >= awaitedRequest; });
    });
}

template <typename Ready>
void SharedData::waitLendingAHand (std::unique_lock<std::mutex>& lock, Ready isReady) const
{
    std::shared_ptr<Pass> watched;
    std::optional<SharedJobs::Watch> watch;
    while (! isReady())
    {
        const auto pass = runningPass;
        if (pass == nullptr)
        {
            // The pass is about to begin on the cache's thread, which announces it; when that
            // thread could not be started, it runs here.
            lock.unlock();
            const bool ranHere = const_cast<SharedData*> (this)->runQueuedWithoutWorker();
            lock.lock();
            if (! ranHere && runningPass == nullptr && ! isReady())
                slotFilled.wait (lock);
            continue;
        }

        pass->shared->callForHelp();
        if (pass->shared->hasUnclaimed())
        {
            lock.unlock();
            pass->shared->runNext();
            lock.lock();
            continue;
        }

        // Every job is taken: wait for them, but take over one whose thread gets no core.
        if (watched != pass)
        {
            watched = pass;
            watch = pass->shared->watch();
        }
        slotFilled.wait_for (lock, starvationCheck);
        if (watch.has_value() && std::chrono::steady_clock::now() - watch->start >= starvationCheck && ! isReady())
        {
            lock.unlock();
            pass->shared->rescueStarved (*watch);
            lock.lock();
            watch = pass->shared->watch();
        }
    }
}

juce::Image SharedData::getPanelImage (int slot) const
{
    if (! juce::isPositiveAndBelow (slot, numPanelSlots))
        return {};

    decodeNow();
    const auto index = static_cast<size_t> (slot);
    std::unique_lock<std::mutex> lock (slotLock);
    waitLendingAHand (lock, [&] { return panelRequests[index] >= awaitedRequest; });
    return panelImages[index];
}

juce::Image SharedData::getExtraImage (int slot) const
{
    if (! juce::isPositiveAndBelow (slot, numExtraSlots))
        return {};

    decodeNow();
    const auto index = static_cast<size_t> (slot);
    std::unique_lock<std::mutex> lock (slotLock);
    waitLendingAHand (lock, [&] { return extraRequests[index] >= awaitedRequest; });
    return extraImages[index];
}

bool SharedData::holdsImagesFor (float brightness, float contrast) const
{
    decodeNow();
    std::unique_lock<std::mutex> lock (slotLock);
    waitForAwaited (lock, panelRequests);
    waitForAwaited (lock, extraRequests);
    return slotSettings.has_value() && slotSettings->first == brightness && slotSettings->second == contrast;
}

juce::Image SharedData::adjustImage (const juce::Image& source, float brightness, float contrast)
{
    auto copy = source.createCopy();
    SkinAdjustment (brightness, contrast).apply (copy);
    return copy;
}

void SharedData::ensureImagesFor (float brightness, float contrast)
{
    bool mustStart = false;
    {
        const std::lock_guard<std::mutex> scope (requestLock);
        lastOrganMade = std::chrono::steady_clock::now();
        juce::uint32 awaited = 0;
        if (newest.has_value() && newest->brightness == brightness && newest->contrast == contrast)
        {
            awaited = newest->request;
        }
        else
        {
            awaited = requestCount.load() + 1;
            mustStart = queue ({ brightness, contrast, awaited, true });
            // Until decoding is let begin, the queued request waits for it.
            if (mustStart && isStartHeld)
            {
                isStartDue = true;
                mustStart = false;
            }
        }

        const std::lock_guard<std::mutex> slots (slotLock);
        awaitedRequest = std::max (awaitedRequest, awaited);
    }

    if (mustStart)
        startWorker (false);
}

void SharedData::beginDecoding() const
{
    letDecodingBegin (false);
}

void SharedData::decodeNow() const
{
    letDecodingBegin (true);
}

void SharedData::letDecodingBegin (bool isWanted) const
{
    // The thread and the queue are the cache's own, whoever lets the decoding begin.
    auto& cache = *const_cast<SharedData*> (this);
    bool mustStart = false;
    {
        const std::lock_guard<std::mutex> scope (requestLock);
        if (isWanted)
            isWantedNow = true;
        else
            lastOrganMade = std::chrono::steady_clock::now();
        mustStart = std::exchange (isStartDue, false) && isStartHeld;
        isStartHeld = false;
    }

    if (mustStart)
        cache.startWorker (isWanted);
    else if (isWanted)
        cache.notify();
}

void SharedData::waitForQuietMoment()
{
    for (;;)
    {
        std::chrono::steady_clock::duration left {};
        {
            const std::lock_guard<std::mutex> scope (requestLock);
            if (! pending.has_value() || ! pending->isInBackground || isWantedNow || threadShouldExit())
                return;
            left = quietMoment - (std::chrono::steady_clock::now() - lastOrganMade);
        }
        if (left <= std::chrono::steady_clock::duration::zero())
            return;
        // Woken early by a reader that wants the images and by the destructor.
        wait (static_cast<int> (std::chrono::ceil<std::chrono::milliseconds> (left).count()));
    }
}

bool SharedData::queue (Settings settings)
{
    requestCount = settings.request;
    pending = settings;
    newest = settings;
    const bool mustStart = ! isWorkerActive;
    isWorkerActive = true;
    return mustStart;
}

void SharedData::startWorker (bool mayRunHere)
{
    // A worker that found the queue empty has already left its loop; it only has to finish.
    waitForThreadToExit (-1);
    if (startThread())
        return;

    // No thread could be started: nothing may wait for one. The caller that wants the pass runs
    // it; otherwise the first reader that needs its images does (waitLendingAHand).
    if (mayRunHere)
    {
        runQueued();
        return;
    }
    {
        const std::lock_guard<std::mutex> scope (requestLock);
        isWorkerActive = false;
    }
    slotFilled.notify_all();
}

bool SharedData::runQueuedWithoutWorker()
{
    {
        const std::lock_guard<std::mutex> scope (requestLock);
        if (isWorkerActive || ! pending.has_value())
            return false;
        isWorkerActive = true;
    }
    runQueued();
    return true;
}

void SharedData::updateImages (float brightness, float contrast)
{
    decodeNow();
    juce::uint32 request = 0;
    {
        const std::lock_guard<std::mutex> scope (requestLock);
        request = ++requestCount;
        newest = Settings { brightness, contrast, request };
        ++waitingUpdates;
    }

    const std::lock_guard<std::mutex> pass (passLock);
    std::vector<Completion> superseded;
    {
        const std::lock_guard<std::mutex> scope (requestLock);
        --waitingUpdates;
        // A request that waits for the thread and is older than this one is replaced by it; its
        // requesters are answered after this pass instead.
        if (pending.has_value() && pending->request < request)
            pending.reset();
        superseded = std::move (waiting);
        waiting.clear();
    }

    renderPass ({ brightness, contrast, request }, [] { return false; });
    settle (std::move (superseded));
}

void SharedData::requestRender (float brightness, float contrast, juce::Component& requester, std::function<void()> onDone)
{
    decodeNow();
    bool mustStart = false;
    {
        const std::lock_guard<std::mutex> scope (requestLock);
        waiting.push_back ({ juce::Component::SafePointer<juce::Component> (&requester), std::move (onDone) });
        mustStart = queue ({ brightness, contrast, requestCount.load() + 1 });
    }

    if (mustStart)
        startWorker (true);
}

bool SharedData::isRenderPending() const
{
    const std::lock_guard<std::mutex> scope (requestLock);
    return isWorkerActive || pending.has_value();
}

bool SharedData::isCacheThread() const
{
    return juce::Thread::getCurrentThread() == this;
}

void SharedData::run()
{
    // The kernel keeps 15 characters of a thread's name, and JUCE's longer one is refused whole.
    pthread_setname_np (pthread_self(), "CantifloraGraph");
    runQueued();
}

void SharedData::runQueued()
{
    for (;;)
    {
        waitForQuietMoment();
        const std::lock_guard<std::mutex> pass (passLock);
        Settings settings;
        std::vector<Completion> completions;
        {
            const std::lock_guard<std::mutex> scope (requestLock);
            if (! pending.has_value() || threadShouldExit())
            {
                isWorkerActive = false;
                return;
            }
            settings = *pending;
            pending.reset();
            completions = std::move (waiting);
            waiting.clear();
        }

        renderPass (settings, [this, request = settings.request] { return threadShouldExit() || requestCount.load() != request; });
        if (threadShouldExit())
            return;

        settle (std::move (completions));
    }
}

bool SharedData::renderPass (Settings settings, std::function<bool()> isSuperseded)
{
    const auto pass = std::make_shared<Pass> (*this, settings);
    pass->shared = std::make_unique<SharedJobs> (
        pass->jobs.size(),
        [&job = *pass] (size_t index) { runJob (job, index); },
        std::move (isSuperseded));

    {
        const std::lock_guard<std::mutex> scope (slotLock);
        slotSettings.reset();
        runningPass = pass;
    }
    slotFilled.notify_all();
    // The destructor stops the pass it finds running; one that begins after its look stops here.
    if (threadShouldExit())
        pass->shared->stop();

    const auto work = [pass] {
        while (pass->shared->runNext())
        {
        }
    };
    WorkerThreads helpers;
    if (settings.isInBackground && isCacheThread())
    {
        // A few threads at a low priority, which leave the host's threads the cores and the
        // memory bandwidth they share; every core, this one too, once a reader waits. When none
        // can be started, this thread decodes the pass alone.
        if (helpers.start (backgroundThreadCount(), work, WorkerThreads::Priority::low) == 0)
        {
            work();
        }
        else if (pass->shared->waitForCallOrLastClaim())
        {
            helpers.start (EveryCore::threadCount() - 1, work, WorkerThreads::Priority::starter);
            work();
        }
    }
    else
    {
        helpers.start (EveryCore::threadCount() - 1, work, WorkerThreads::Priority::starter);
        work();
    }

    // Readers may still run jobs of the pass, a second time even; its slots are theirs till then.
    // Once every image is in (or the pass has stopped), a thread that the scheduler leaves without
    // a core is waited for no longer than a reader would wait for it: its image would go unused,
    // so it goes nowhere, and the thread is left to finish on its own.
    if (pass->shared->waitUntilNoneRunsOrOnlyStarved (starvationCheck))
    {
        helpers.join();
    }
    else
    {
        pass->shared->stop();
        {
            const std::lock_guard<std::mutex> landing (pass->landingLock);
            pass->landsIn = nullptr;
        }
        helpers.leaveBehind();
    }

    {
        const std::lock_guard<std::mutex> scope (slotLock);
        runningPass.reset();
    }
    return ! pass->shared->wasStopped();
}

void SharedData::runJob (Pass& pass, size_t index)
{
    const auto& job = pass.jobs[index];
    // Once the pass stops, its decodes give their images up between two rows, and no image of it
    // lands: a slot never shows an image decoded in part, and the next pass decodes it again.
    auto image = SkinImageDecoder::decode (*job.data, static_cast<size_t> (*job.size), pass.shared->stopFlag());
    if (pass.shared->wasStopped())
        return;
    if (! pass.adjustment.isIdentity())
        pass.adjustment.apply (image);

    const std::lock_guard<std::mutex> landing (pass.landingLock);
    if (pass.landsIn != nullptr)
        pass.landsIn->land (pass, index, image);
    // The image that goes, new or old, goes when the last copy of its handle does.
}

void SharedData::land (Pass& pass, size_t index, juce::Image& image)
{
    const auto& job = pass.jobs[index];
    {
        const std::lock_guard<std::mutex> scope (slotLock);
        // A second run of a job whose thread got no core may come in after the first; the first
        // image stays.
        if (*job.slotRequest < pass.settings.request)
        {
            std::swap (*job.slot, image);
            *job.slotRequest = pass.settings.request;
            // The last image and the settings land together, so that a reader woken by the one
            // sees the other.
            if (++pass.filledJobs == pass.jobs.size())
                slotSettings = std::make_pair (pass.settings.brightness, pass.settings.contrast);
        }
    }
    slotFilled.notify_all();
}

void SharedData::settle (std::vector<Completion> completions)
{
    {
        const std::lock_guard<std::mutex> scope (requestLock);
        if (pending.has_value() || waitingUpdates > 0)
        {
            // A newer request waits: these requesters are answered after its pass, first.
            completions.insert (completions.end(),
                                std::make_move_iterator (waiting.begin()),
                                std::make_move_iterator (waiting.end()));
            waiting = std::move (completions);
            return;
        }
    }

    post (std::move (completions));
}

void SharedData::post (std::vector<Completion> completions)
{
    for (auto& completion : completions)
    {
        juce::MessageManager::callAsync ([requester = std::move (completion.requester), onDone = std::move (completion.onDone)] {
            if (requester != nullptr && onDone)
                onDone();
        });
    }
}
