#include "SharedData.h"

#include "../core/EmbeddedResources.h"
#include "EveryCore.h"
#include "SkinAdjustment.h"
#include "SkinImageDecoder.h"

#include <algorithm>
#include <utility>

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

juce::Image decode (const EmbeddedImage& source)
{
    return SkinImageDecoder::decode (*source.data, static_cast<size_t> (*source.size));
}

} // namespace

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
    // The pass checks for this before every image; the images go only once the thread has ended.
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
    slotFilled.wait (lock, [&] {
        return std::all_of (requests.begin(), requests.end(), [this] (juce::uint32 request) { return request >= awaitedRequest; });
    });
}

juce::Image SharedData::getPanelImage (int slot) const
{
    if (! juce::isPositiveAndBelow (slot, numPanelSlots))
        return {};

    beginDecoding();
    const auto index = static_cast<size_t> (slot);
    std::unique_lock<std::mutex> lock (slotLock);
    slotFilled.wait (lock, [&] { return panelRequests[index] >= awaitedRequest; });
    return panelImages[index];
}

juce::Image SharedData::getExtraImage (int slot) const
{
    if (! juce::isPositiveAndBelow (slot, numExtraSlots))
        return {};

    beginDecoding();
    const auto index = static_cast<size_t> (slot);
    std::unique_lock<std::mutex> lock (slotLock);
    slotFilled.wait (lock, [&] { return extraRequests[index] >= awaitedRequest; });
    return extraImages[index];
}

bool SharedData::holdsImagesFor (float brightness, float contrast) const
{
    beginDecoding();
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
        juce::uint32 awaited = 0;
        if (newest.has_value() && newest->brightness == brightness && newest->contrast == contrast)
        {
            awaited = newest->request;
        }
        else
        {
            awaited = requestCount.load() + 1;
            mustStart = queue ({ brightness, contrast, awaited });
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
        startWorker();
}

void SharedData::beginDecoding() const
{
    bool mustStart = false;
    {
        const std::lock_guard<std::mutex> scope (requestLock);
        if (! isStartHeld)
            return;
        isStartHeld = false;
        mustStart = std::exchange (isStartDue, false);
    }

    // The thread and the queue are the cache's own, whoever lets the decoding begin.
    if (mustStart)
        const_cast<SharedData*> (this)->startWorker();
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

void SharedData::startWorker()
{
    // A worker that found the queue empty has already left its loop; it only has to finish.
    waitForThreadToExit (-1);
    if (! startThread())
        run();
}

void SharedData::updateImages (float brightness, float contrast)
{
    beginDecoding();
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
    beginDecoding();
    bool mustStart = false;
    {
        const std::lock_guard<std::mutex> scope (requestLock);
        waiting.push_back ({ juce::Component::SafePointer<juce::Component> (&requester), std::move (onDone) });
        mustStart = queue ({ brightness, contrast, requestCount.load() + 1 });
    }

    if (mustStart)
        startWorker();
}

bool SharedData::isRenderPending() const
{
    const std::lock_guard<std::mutex> scope (requestLock);
    return isWorkerActive || pending.has_value();
}

void SharedData::run()
{
    for (;;)
    {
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

        renderPass (settings, [this, &settings] { return threadShouldExit() || requestCount.load() != settings.request; });
        if (threadShouldExit())
            return;

        settle (std::move (completions));
    }
}

bool SharedData::renderPass (Settings settings, const std::function<bool()>& isSuperseded)
{
    const SkinAdjustment adjustment (settings.brightness, settings.contrast);

    struct Job
    {
        const EmbeddedImage* source;
        juce::Image* slot;
        juce::uint32* slotRequest;
    };

    std::vector<Job> jobs;
    jobs.reserve (numPanelSlots + numExtraSlots);
    for (size_t slot = 0; slot < panelSources.size(); ++slot)
        jobs.push_back ({ &panelSources[slot], &panelImages[slot], &panelRequests[slot] });
    for (size_t slot = 0; slot < extraSources.size(); ++slot)
        jobs.push_back ({ &extraSources[slot], &extraImages[slot], &extraRequests[slot] });

    // The largest first: the long film strips start at once and the small images fill the gaps,
    // so the pass takes little longer than the largest image alone.
    std::stable_sort (jobs.begin(), jobs.end(), [] (const Job& a, const Job& b) { return *a.source->size > *b.source->size; });

    {
        const std::lock_guard<std::mutex> scope (slotLock);
        slotSettings.reset();
    }

    std::atomic<size_t> nextJob { 0 };
    std::atomic<bool> isStopped { false };
    size_t filledJobs = 0;
    EveryCore::run ([&] {
        for (;;)
        {
            const auto index = nextJob.fetch_add (1);
            if (index >= jobs.size())
                return;
            if (isStopped.load() || isSuperseded())
            {
                isStopped = true;
                return;
            }

            const auto& job = jobs[index];
            auto image = decode (*job.source);
            if (! adjustment.isIdentity())
                adjustment.apply (image);

            {
                const std::lock_guard<std::mutex> scope (slotLock);
                std::swap (*job.slot, image);
                *job.slotRequest = settings.request;
                // The last image and the settings land together, so that a reader woken by the
                // one sees the other.
                if (++filledJobs == jobs.size())
                    slotSettings = std::make_pair (settings.brightness, settings.contrast);
            }
            slotFilled.notify_all();
            // The old image goes when the last copy of its handle does, outside the lock.
        }
    });

    return ! isStopped.load();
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
