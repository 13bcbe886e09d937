#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

/** The skin-image cache that every plug-in instance of the process shares through a shared pointer:
    the 33 skin images decoded once from the embedded PNG data, and re-rendered for the brightness
    and contrast options (SkinAdjustment) on the cache's own thread, "CantifloraGraphicUpdate".

    Slots are read and written under the cache's lock, so any thread may copy an image out while a
    pass swaps new ones in; each pass decodes afresh, so adjustments never accumulate. A pass
    decodes and adjusts its images on every core at once (EveryCore), largest first, through
    SkinImageDecoder.

    Construction and ensureImagesFor only queue a pass for the cache's thread and return at once;
    the images they ask for are awaited by the readers instead: a slot is handed out only once it
    holds an image from that pass or a later one. The first pass waits until beginDecoding lets it
    start (the organ is prepared to play, or an editor is made) or a reader or a render asks for
    images: a plug-in instance is ready before its skin is, decoding does not compete with its
    preparation, a host's scan that never prepares it decodes nothing (and its close waits for no
    pass), and an editor opened at once still shows the whole skin (it waits for the rest of the
    pass). A pass that the interactive requestRender starts is not
    awaited: the window keeps the old images under its overlay until its completion runs.

    The awaited passes decode in the background: once the host has made and prepared no organ for
    a moment, on a quarter of the cores (those the process may run on), in threads of a low
    priority (WorkerThreads), so that the host makes its organs without the pass beside them, and
    one made during it is slowed little. A reader that has to wait calls for every core and lends a
    hand (SharedJobs): it decodes the jobs not yet taken, at its own priority, and runs again any
    job whose thread a busy machine leaves without a core, so it never waits on work the scheduler
    does not run. Nor does the cache's thread, once every image is in or the cache goes: a thread
    still decoding without a core is left behind, its image going nowhere. Its pass is stopped
    then, and a stopped pass's decodes give their images up between two rows (SkinImageDecoder),
    so such a thread leaves within a row's work once it runs, not an image's.

    Threads that cannot be started (a machine out of threads or memory) are done without: a pass
    whose helpers cannot start is decoded by the cache's thread alone, and when the cache's thread
    itself cannot start, the queue waits for the first reader that needs its images, which runs the
    pass on its own thread (requestRender runs it on the calling thread). Nothing then waits for a
    thread that never started, the destructor least of all.

    Passes never overlap: a request made while one runs waits for it, and the newest request is the
    one whose settings the images end with (a running pass that a newer request supersedes stops at
    its next image, and gives the images under way up at their next row). No image of a stopped
    pass lands after the stop: a slot holds a whole image or its older one. A requester's completion runs once, on the message thread, after the pass that
    leaves the images in their final state for its request or a later one; it is posted, never
    waited for, and it does nothing when the requesting component has been deleted by then. The
    destructor stops the thread before it releases anything; completions still pending then are
    dropped. */
class SharedData : private juce::Thread
{
public:
    /** Slots of the panel images: background, knob film strips, buttons and switches. */
    enum PanelSlot
    {
        background,
        knobBig,
        knobSmall,
        smallKnob3,
        knobBare,
        buttonRedOn,
        buttonRedOff,
        buttonBottomOn,
        buttonTopOn,
        switchOn,
        switchOff,
        buttonOn,
        buttonOff,
        numPanelSlots
    };

    /** Slots of the other images: screws, pedals and their knobs, and small switches. */
    enum ExtraSlot
    {
        screw1,
        screw2,
        screw3,
        screw4,
        flange,
        phaser,
        echo,
        flangeKnob,
        phaseKnob,
        echoKnob,
        stompOn,
        stompOff,
        fxOn,
        fxOff,
        indent,
        syncOn,
        syncOff,
        keysOn,
        keysOff,
        logoEmbossed,
        numExtraSlots
    };

    /** Starts decoding every image on the cache's thread and returns at once; readers wait for the
        images. */
    SharedData();
    ~SharedData() override;

    /** The process's one cache: the living one, or a new one when there is none. Any thread. */
    static std::shared_ptr<SharedData> acquire();

    /** A copy of a slot's image handle; an invalid image for a slot out of range. Waits while the
        slot still lacks the image of the pass that construction or ensureImagesFor started. Any
        thread but the cache's own. */
    juce::Image getPanelImage (int slot) const;
    juce::Image getExtraImage (int slot) const;

    /** Lets the first pass begin on the cache's thread, once no organ has been made or prepared
        for a moment (a reader cuts that short); until then the requests of construction and
        ensureImagesFor wait in the queue. Readers and renders let it begin at once. Returns at
        once. Any thread but the cache's own and the audio thread. */
    void beginDecoding() const;

    /** Makes the images end up rendered for brightness and contrast, and readers wait for them:
        starts a pass on the cache's thread, unless the newest request (made or running) is for
        these settings already. Returns at once. Any thread but the cache's own. */
    void ensureImagesFor (float brightness, float contrast);

    /** Re-renders the images for brightness and contrast on the calling thread and returns when
        they are in place; waits first for a pass that is running on the cache's thread. Any
        thread but the cache's own. */
    void updateImages (float brightness, float contrast);

    /** Re-renders the images for brightness and contrast on the cache's thread and returns at
        once; onDone then runs on the message thread as the class comment describes, unless
        requester has been deleted by then. Message thread. */
    void requestRender (float brightness, float contrast, juce::Component& requester, std::function<void()> onDone);

    /** True while a request waits for the cache's thread or a pass runs there. Any thread. */
    bool isRenderPending() const;

    /** True when the last pass that ran to its end rendered these settings, so every slot holds
        its image for them. Waits first, as the image readers do. Any thread but the cache's own. */
    bool holdsImagesFor (float brightness, float contrast) const;

    /** A copy of source with the brightness and contrast transform applied. Any thread. */
    static juce::Image adjustImage (const juce::Image& source, float brightness, float contrast);

private:
    struct Settings
    {
        float brightness = 0.0f;
        float contrast = 0.0f;
        /** The request's number in requestCount. */
        juce::uint32 request = 0;
        /** True for the passes readers wait for, which decode in the background. */
        bool isInBackground = false;
    };

    /** One pass's jobs and what they share; readers that wait lend a hand with them. */
    struct Pass;

    /** A requester's completion, kept until the pass that settles its request has run. */
    struct Completion
    {
        juce::Component::SafePointer<juce::Component> requester;
        std::function<void()> onDone;
    };

    void run() override;

    /** Queues settings as the newest request for the cache's thread, with its number. Under
        requestLock; the caller starts the thread when this returns true. */
    bool queue (Settings settings);
    /** beginDecoding for a reader, who wants the images now: no quiet moment is waited for. */
    void decodeNow() const;
    void letDecodingBegin (bool isWanted) const;
    /** On the cache's thread, before a pass in the background: waits until no organ has been made
        or prepared for a moment, unless a reader wants the images or the thread must stop. */
    void waitForQuietMoment();
    /** Starts the cache's thread for the queued request. When no thread can start, runs the queue
        here if mayRunHere, and otherwise leaves it to the first reader that needs its images. */
    void startWorker (bool mayRunHere);
    /** Runs the queued requests here when the cache's thread could not be started for them: true
        when it did, false when a worker is under way or nothing is queued. */
    bool runQueuedWithoutWorker();
    /** The worker's loop: renders the queued requests until none is left. On the cache's thread, or
        on the thread that runs the queue because that thread could not be started. */
    void runQueued();
    bool isCacheThread() const;
    /** Waits until every slot in slots has an image from the awaited pass or a later one. */
    template <size_t count>
    void waitForAwaited (std::unique_lock<std::mutex>& lock, const std::array<juce::uint32, count>& requests) const;
    /** Waits under slotLock until isReady, decoding the running pass's jobs meanwhile. */
    template <typename Ready>
    void waitLendingAHand (std::unique_lock<std::mutex>& lock, Ready isReady) const;

    /** Decodes and, unless the settings change nothing, adjusts every image, swapping each into its
        slot; stops early when isSuperseded says so, or when the cache is destroyed, and then
        returns false. Under passLock. */
    bool renderPass (Settings settings, std::function<bool()> isSuperseded);
    /** Decodes a pass's job and lands the image, unless the pass has left its threads behind. */
    static void runJob (Pass& pass, size_t index);
    /** Swaps a job's image into its slot, unless a run of the same job already has. */
    void land (Pass& pass, size_t index, juce::Image& image);
    /** Hands completions to the message thread, or back to the queue when a newer request waits. */
    void settle (std::vector<Completion> completions);
    static void post (std::vector<Completion> completions);

    mutable std::mutex slotLock;
    std::array<juce::Image, numPanelSlots> panelImages;
    std::array<juce::Image, numExtraSlots> extraImages;
    /** The request each slot's image was rendered for; 0 before its first image. */
    std::array<juce::uint32, numPanelSlots> panelRequests {};
    std::array<juce::uint32, numExtraSlots> extraRequests {};
    /** The request whose images readers wait for: construction's or ensureImagesFor's. */
    juce::uint32 awaitedRequest = 0;
    /** Signalled, under slotLock, whenever a slot receives an image or a pass begins. */
    mutable std::condition_variable slotFilled;
    /** The pass under way, whose jobs waiting readers take on; none between passes. */
    std::shared_ptr<Pass> runningPass;
    /** The settings every slot was rendered for; none while a pass has changed some slots only. */
    std::optional<std::pair<float, float>> slotSettings;

    /** Held for the whole of a pass, on whichever thread it runs. */
    std::mutex passLock;

    /** The request queue: the newest settings not yet rendered and the completions waiting. */
    mutable std::mutex requestLock;
    std::optional<Settings> pending;
    /** The newest request of any kind, made, waiting or running. */
    std::optional<Settings> newest;
    std::vector<Completion> waiting;
    bool isWorkerActive = false;
    /** True until beginDecoding; isStartDue says that a queued request waits for it. */
    mutable bool isStartHeld = true;
    mutable bool isStartDue = false;
    /** When an organ was last made or prepared, and whether a reader has asked for images. */
    mutable std::chrono::steady_clock::time_point lastOrganMade {};
    mutable bool isWantedNow = false;
    /** Synchronous updates waiting for the pass lock: each is newer than the pass that runs. */
    int waitingUpdates = 0;
    /** Numbers the requests, so that a pass can tell that a newer one has arrived. */
    std::atomic<juce::uint32> requestCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};
