// The render chain and the re-render protocol of ConvolverEngine: rendering the response again
// with new settings on the engine thread while the audio thread fades the output out and in.
#include "ConvolverEngine.h"

#include "ResponseShaping.h"

#include <algorithm>
#include <cmath>

namespace torvel
{
namespace
{
// Together with busyWaitSteps this bounds how long stopRendering waits for busy to clear: 15 steps
// of 110 ms, so about 1650 ms at worst.
constexpr int busyWaitStepMs = 110;
constexpr int busyWaitSteps = 15;
/** Countdown after a settings change: 10 ms, or 16 ms for a slowed-down (longer) response. */
constexpr double settleSeconds = 0.01;
constexpr double slowSettleSeconds = 0.016;
/** Added to the countdown while a render is still running. */
constexpr double runningRenderExtraSeconds = 0.5;
/** Countdown re-armed when it expires during a render. */
constexpr double rearmSeconds = 1.5;
constexpr int chainStopTimeoutMs = 400;
constexpr int stopRenderingTimeoutMs = 1000;
/** The timer starts a re-render from this tick on. */
constexpr int timerTicksBeforeRerender = 2;

// The comparison is exact, so the smallest move of a value counts as a change. The caller compares
// reverse and invert itself.
bool sameFloats (const ConvolverEngine::RenderSettings& a, const ConvolverEngine::RenderSettings& b) noexcept
{
    return a.postGain == b.postGain && a.speed == b.speed && a.trimStart == b.trimStart && a.trimEnd == b.trimEnd && a.fadeIn == b.fadeIn && a.fadeInCurve == b.fadeInCurve && a.fadeOut == b.fadeOut && a.fadeOutCurve == b.fadeOutCurve;
}

bool sameToneFilter (const ConvolverEngine::RenderSettings& a, const ConvolverEngine::RenderSettings& b) noexcept
{
    if (a.filterOn != b.filterOn)
        return false;
    // With the filter off on both sides, its mode, cut-off and resonance do not count, so moving
    // them then starts no render.
    return ! a.filterOn || (a.filterMode == b.filterMode && a.filterCutoff == b.filterCutoff && a.filterResonance == b.filterResonance);
}

/** Switching the attack filter on or off is a change; so is a new length or cut-off while on. */
bool sameAttackFilter (const ConvolverEngine::RenderSettings& a, const ConvolverEngine::RenderSettings& b) noexcept
{
    if (a.attackFilterOn != b.attackFilterOn)
        return false;
    return ! a.attackFilterOn || (a.attackLength == b.attackLength && a.attackCutoff == b.attackCutoff);
}
} // namespace

//==============================================================================
bool ConvolverEngine::renderShouldStop() const noexcept
{
    // Only a render on the engine thread can be told to stop; on the preparing thread it runs
    // to its end.
    if (juce::Thread::getCurrentThreadId() != getThreadId())
        return false;
    // Stopping is cooperative: the chain asks here between its stages, so a stage that has begun
    // still runs to its end.
    return threadShouldExit() || stopRenderRequested.load();
}

// The way out for a render that ends without a new response. It raises renderDone, which the
// protocol waits for before it fades back in, and gives busy back. It neither touches ready nor
// sends a change message, and progress ends at 10.0 just as after a full render.
void ConvolverEngine::finishRender() noexcept
{
    renderDone.store (true);
    busy.store (false);
    progress.store (10.0);
    lastRenderMs = juce::Time::getMillisecondCounterHiRes() - renderStartMs;
}

// Renders on the calling thread, without fades or countdown. A render in flight is asked to stop
// first and given up to 400 ms; if it still holds busy after that, renderImpulseResponse gives up
// and the new settings stay stored without having been rendered.
void ConvolverEngine::runChainOnThisThread (const RenderSettings& chain)
{
    {
        const std::lock_guard<std::mutex> lock (settingsLock);
        settings = chain;
    }
    fadeEnvelope.set (chain.fadeIn, chain.fadeInCurve, chain.fadeOut, chain.fadeOutCurve, FadeEnvelope::defaultRangeDb);

    if (renderInFlight.load())
    {
        stopRenderRequested.store (true);
        waitForRenderToEnd (chainStopTimeoutMs);
    }

    renderImpulseResponse();
}

// Claims the engine, runs the chain and turns a lack of memory into an ordinary early end. The
// early exits raise renderDone as well, because state 2 of the protocol would otherwise go on
// waiting with the output faded out.
void ConvolverEngine::renderImpulseResponse()
{
    progress.store (0.5);
    renderStartMs = juce::Time::getMillisecondCounterHiRes();

    if (renderShouldStop())
    {
        // Busy has not been claimed yet at this point, so it must not be cleared here: it may
        // belong to another load or render.
        renderDone.store (true);
        progress.store (10.0);
        return;
    }

    if (! claimBusy())
    {
        // Another load or render holds the engine: give up, leaving its flag to it.
        renderDone.store (true);
        progress.store (10.0);
        lastRenderMs = juce::Time::getMillisecondCounterHiRes() - renderStartMs;
        return;
    }

    // Cleared after the claim has succeeded: from here until it is raised again the audio thread
    // keeps away from the convolvers that are about to be replaced.
    renderDone.store (false);

    try
    {
        renderFromSource();
    }
    catch (const std::bad_alloc&)
    {
        // Busy must be given back here too, or later renders could not claim the engine.
        finishRender();
    }
}

// Runs the chain in a fixed order: trim, attack filter, speed, reverse, fades, channel
// preparation, gain, polarity, tone filter, convolvers. A stop request found between stages leaves
// through finishRender, so busy is released on those paths as well.
void ConvolverEngine::renderFromSource()
{
    // Works on a copy, so a setter called during the render cannot mix old and new values in one
    // response. The fades are not taken from this copy but from fadeEnvelope, so code that stores
    // new fade values must set them there too.
    RenderSettings chain;
    {
        const std::lock_guard<std::mutex> lock (settingsLock);
        chain = settings;
    }

    // A negative gain or speed stands for the neutral value: -1 gives a gain of 1.0 or a speed of
    // 0.5. Speeds above 1.0 are capped, so 1.7 becomes 1.0.
    const float postGain = chain.postGain < 0.0f ? 1.0f : chain.postGain;
    const float speed = chain.speed < 0.0f ? 0.5f : std::min (chain.speed, 1.0f);
    const bool stereo = numChannels > 1;
    // A shared preparation's source serves as well: it is read here, never written.
    const auto& source = getSourceBuffer();
    const int length = source.getNumSamples();

    if (length == 0 || numChannels == 0 || renderShouldStop())
        return finishRender();

    // Trim.
    const auto range = responseshaping::trimRange (length, std::max (chain.trimStart, 0.0f), chain.trimEnd);
    juce::AudioBuffer<float> trimmed (numChannels, range.length);
    // Channels past the second are not filled below and stay silent. If the source is marked as
    // cleared, nothing is copied and this buffer keeps the same mark.
    trimmed.clear();
    if (! source.hasBeenCleared())
        for (int channel = 0; channel < (stereo ? 2 : 1); ++channel)
            trimmed.copyFrom (channel, 0, source, channel, range.first, range.length);

    progress.store (1.0);
    if (renderShouldStop())
        return finishRender();

    if (chain.attackFilterOn)
        responseshaping::runAttackFilter (attackFilter, trimmed, sampleRate, chain.attackCutoff, chain.attackLength);

    // Speed: stretch or shorten by the length factor, keeping the overall gain.
    juce::AudioBuffer<float> reshaped;
    // 0.5 is the neutral speed. The exact comparison lets it bypass the interpolators, so the
    // samples pass through unaltered.
    if (speed == 0.5f)
    {
        reshaped.makeCopyOf (trimmed);
    }
    else
    {
        // The ratio is the reciprocal of the length factor: a factor of 2.0 gives a ratio of 0.5.
        const double ratio = 1.0 / static_cast<double> (responseshaping::lengthFactorForSpeed (speed));
        responseshaping::resample (interpolators, trimmed, reshaped, ratio, stereo);
    }

    progress.store (2.0);
    if (renderShouldStop())
        return finishRender();

    // Reversal comes before the fades, so the fade-in shapes the start of the response as it will
    // be heard, not the start of the source.
    if (chain.reverse && ! reshaped.hasBeenCleared())
        responseshaping::reverseChannels (reshaped);

    progress.store (3.0);
    // Applied after trimming and the speed change, so the fades are laid over the final length.
    fadeEnvelope.apply (reshaped, reshaped.getNumSamples());

    if (renderShouldStop())
        return finishRender();
    progress.store (4.0);

    // From here on the convolvers get a response of the engine's own.
    renderedIsShared.store (false);
    prepareChannels (reshaped, renderedBuffer, responseSampleRate, sampleRate);
    progress.store (5.0);

    // A gain of exactly 1.0, which includes the replacement for a negative one, needs no pass over
    // the samples.
    if (postGain != 1.0f)
        renderedBuffer.applyGain (postGain);
    progress.store (6.0);

    if (chain.invert && ! renderedBuffer.hasBeenCleared())
        renderedBuffer.applyGain (-1.0f);

    progress.store (7.0);
    if (renderShouldStop())
        return finishRender();

    if (chain.filterOn)
        responseshaping::runToneFilters (toneFilters, renderedBuffer, stereo, sampleRate, chain.filterMode, chain.filterCutoff, chain.filterResonance);

    // Length in seconds at the engine's rate: 96000 samples at 48000 Hz give 2.
    renderedSeconds = renderedBuffer.getNumSamples() / sampleRate;
    progress.store (8.0);
    renderedLength.store (renderedBuffer.getNumSamples());

    if (renderShouldStop())
        return finishRender();

    // If the build fails or a stop arrives during it, the render ends through finishRender and
    // listeners are not told of a new response.
    const bool built = buildConvolvers();

    if (renderShouldStop() || ! built)
        return finishRender();

    noteMissingTailThreads (built);
    busy.store (false);
    progress.store (9.0);
    // Ready goes up before renderDone, so whoever sees the render as done also finds the engine
    // ready.
    ready.store (true);
    renderDone.store (true);
    sendChangeMessage();
    lastRenderMs = juce::Time::getMillisecondCounterHiRes() - renderStartMs;
    progress.store (10.0);
}

//==============================================================================
void ConvolverEngine::run()
{
    // Linux accepts thread names of at most 15 characters.
    setCurrentThreadName (getThreadName().substring (0, 15));

    while (! threadShouldExit())
    {
        engineWake.waitFor (-1);

        if (threadShouldExit())
            break;

        // The wake-up alone is no order to render; renderInFlight is. A wake-up without it goes
        // back to waiting.
        if (! renderInFlight.load())
            continue;

        // The audio thread keeps away from the convolvers while renderDone is clear; reset them
        // here rather than on the audio thread.
        if (resetBeforeRender.exchange (false))
            for (auto& convolver : convolvers)
                if (convolver != nullptr)
                    convolver->reset();

        renderImpulseResponse();
        // Cleared after the render has returned, since waitForRenderToEnd and states 1 and 2 of
        // the protocol take it to mean that the engine thread has left the chain.
        renderInFlight.store (false);
        sendPendingChangeMessage();
    }
}

void ConvolverEngine::ensureEngineThreadStarted()
{
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::highest);
}

// Polls once per millisecond and returns silently on timeout, so a caller that must know whether
// the render ended has to look at renderInFlight again. It sleeps, so it does not belong on the
// audio thread.
void ConvolverEngine::waitForRenderToEnd (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (renderInFlight.load() && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep (1);
}

void ConvolverEngine::sendPendingChangeMessage()
{
    // The exchange lets both the timer and the engine thread call this while one pending flag
    // still yields one message.
    if (changeMessagePending.exchange (false))
        sendChangeMessage();
}

//==============================================================================
void ConvolverEngine::advanceProtocol() noexcept
{
    // Takes at most one step per call and does not wait. From 0 the output starts to fade out, 1
    // hands the render over, 2 waits for it, 3 fades in, and -1 is idle.
    switch (rerenderState.load())
    {
        case 0:
            if (renderInFlight.load())
                stopRenderRequested.store (true);
            fadeOutRamp.restart();
            rerenderState.store (1);
            break;

        case 1:
            // Both conditions are needed: the output must have faded before the convolvers change,
            // and an earlier render must have left the chain.
            if (fadeOutRamp.isComplete() && ! renderInFlight.load())
            {
                if (isThreadRunning())
                {
                    // The order matters. renderDone is cleared before the engine thread can begin,
                    // an old stop request is withdrawn so that it does not end the new render at
                    // once, and renderInFlight is set before the post because run ignores a
                    // wake-up without it.
                    resetBeforeRender.store (ready.load());
                    renderDone.store (false);
                    timerTicks.store (0);
                    stopRenderRequested.store (false);
                    renderInFlight.store (true);
                    engineWake.post();
                }
                else
                {
                    // No engine thread to render on: fade back in with the convolvers in place.
                    rerenderFaults.fetch_add (1);
                }
                rerenderState.store (2);
            }
            break;

        case 2:
            // Stopped and failed renders raise renderDone too, so the output fades back in after
            // those as well.
            if (renderDone.load() && ! renderInFlight.load())
            {
                fadeInRamp.restart();
                rerenderState.store (3);
            }
            break;

        case 3:
            if (fadeInRamp.isComplete())
                rerenderState.store (-1);
            break;

        default:
            break;
    }
}

void ConvolverEngine::applyFades (juce::AudioBuffer<float>& buffer, int blockLength) noexcept
{
    // In state 2 the finished fade-out ramp is still applied, which holds the output at its end
    // level while the render runs. In states 0 and -1 the buffer passes unchanged.
    const int state = rerenderState.load();
    if (state == 1 || state == 2)
        fadeOutRamp.apply (buffer, blockLength);
    else if (state == 3)
        fadeInRamp.apply (buffer, blockLength);
}

// Counts in samples and only while the protocol is idle. At 48000 Hz, 10 ms are 480 samples; with
// blocks of 256 the count goes 480, 224, -32, and the next call acts on the expiry.
void ConvolverEngine::advanceCountdown (int blockLength) noexcept
{
    int count = rerenderCountdown.load();

    if (count > 0)
    {
        // A setter re-arming meanwhile wins; this block's decrement is then dropped.
        if (rerenderState.load() == -1)
            rerenderCountdown.compare_exchange_strong (count, count - std::max (blockLength, 0));
        return;
    }

    // The exchange claims the expiry. If a setter re-armed the countdown since it was read, the
    // exchange fails and the new countdown stands.
    if (count == countdownDisarmed || ! rerenderCountdown.compare_exchange_strong (count, countdownDisarmed))
        return;

    if (renderInFlight.load())
    {
        // Ask the running render to stop (no wait here) and try again later.
        stopRenderRequested.store (true);
        rerenderCountdown.store (static_cast<int> (rearmSeconds * sampleRate));
    }
    else
    {
        // Merely requests the re-render; the next advanceProtocol call starts the fade-out.
        rerenderState.store (0);
    }
}

//==============================================================================
void ConvolverEngine::stopRendering()
{
    if (! ready.load())
        return;

    // Cleared before the waits, so that the setters, which return while ready is clear, arm no
    // further countdown in the meantime.
    ready.store (false);

    for (int step = 0; step < busyWaitSteps && busy.load(); ++step)
        juce::Time::waitForMillisecondCounter (juce::Time::getMillisecondCounter() + busyWaitStepMs);

    if (renderInFlight.load())
    {
        stopRenderRequested.store (true);
        waitForRenderToEnd (stopRenderingTimeoutMs);
    }

    // Leaves a request instead of resetting here, as the waits above are bounded and may have run
    // out.
    resetRequested.store (1);
}

// Stores settings for a later render without arming the countdown, so nothing is rendered because
// of this call.
void ConvolverEngine::storeRenderSettings (const RenderSettings& newSettings) noexcept
{
    {
        const std::lock_guard<std::mutex> lock (settingsLock);
        settings = newSettings;
    }
    fadeEnvelope.set (newSettings.fadeIn, newSettings.fadeInCurve, newSettings.fadeOut, newSettings.fadeOutCurve, FadeEnvelope::defaultRangeDb);
}

// Stores the settings and arms a countdown instead of rendering. Further changes re-arm it, so a
// quick run of changes ends in one render once they settle. With force, equal settings render
// again too.
void ConvolverEngine::setRenderSettings (const RenderSettings& newSettings, bool force)
{
    if (! ready.load())
        return;

    bool unchanged = false;
    {
        const std::lock_guard<std::mutex> lock (settingsLock);
        // Compared and stored under one lock, so another caller cannot change the settings in
        // between.
        unchanged = ! force && sameFloats (newSettings, settings) && newSettings.reverse == settings.reverse && newSettings.invert == settings.invert && sameToneFilter (newSettings, settings) && sameAttackFilter (newSettings, settings);
        if (! unchanged)
            settings = newSettings;
    }

    if (unchanged)
    {
        // The first unchanged call after a change tells the listeners; the exchange keeps further
        // ones quiet.
        if (settingsChanged.exchange (false))
            sendChangeMessage();
        return;
    }

    settingsChanged.store (true);
    fadeEnvelope.set (newSettings.fadeIn, newSettings.fadeInCurve, newSettings.fadeOut, newSettings.fadeOutCurve, FadeEnvelope::defaultRangeDb);
    // Armed last, so the render that follows finds the new settings and fades in place.
    armCountdown (newSettings.speed);
}

void ConvolverEngine::setRenderSettings (float postGain,
                                         float speed,
                                         float trimStart,
                                         float trimEnd,
                                         float fadeIn,
                                         float fadeInCurve,
                                         float fadeOut,
                                         float fadeOutCurve,
                                         bool reverse,
                                         bool invert,
                                         bool filterOn,
                                         int filterMode,
                                         float filterCutoff,
                                         float filterResonance,
                                         bool attackFilterOn,
                                         int attackLength,
                                         float attackCutoff,
                                         bool force)
{
    // The values are matched to the members by position, so this list must follow the order in
    // which RenderSettings declares them.
    setRenderSettings ({ postGain,
                         speed,
                         trimStart,
                         trimEnd,
                         fadeIn,
                         fadeInCurve,
                         fadeOut,
                         fadeOutCurve,
                         reverse,
                         invert,
                         filterOn,
                         filterMode,
                         filterCutoff,
                         filterResonance,
                         attackFilterOn,
                         attackLength,
                         attackCutoff },
                       force);
}

// Changes the three attack filter values and leaves the rest of the stored settings alone. While
// the filter is off and stays off, a new length or cut-off is neither stored nor rendered unless
// forced.
void ConvolverEngine::setAttackFilter (bool force, bool on, int length, float cutoffHz)
{
    if (! ready.load())
        return;

    float speed = 0.5f;
    bool changed = false;
    {
        const std::lock_guard<std::mutex> lock (settingsLock);
        changed = force || on != settings.attackFilterOn || (on && (length != settings.attackLength || cutoffHz != settings.attackCutoff));
        if (changed)
        {
            settings.attackCutoff = cutoffHz;
            settings.attackFilterOn = on;
            settings.attackLength = length;
        }
        // Read under the same lock, because the length of the countdown depends on it.
        speed = settings.speed;
    }

    if (! changed)
    {
        if (settingsChanged.exchange (false))
            sendChangeMessage();
        return;
    }

    settingsChanged.store (true);
    armCountdown (speed);
}

void ConvolverEngine::armCountdown (float speed)
{
    // The render needs its thread before the countdown can expire; start it here, never on the
    // audio thread.
    ensureEngineThreadStarted();

    // At 48000 Hz this gives 480 samples, or 768 for a speed below 0.5. A render still running
    // adds 24000, so 480 becomes 24480.
    int count = static_cast<int> ((speed < 0.5f ? slowSettleSeconds : settleSeconds) * sampleRate);
    if (renderInFlight.load())
        count += static_cast<int> (runningRenderExtraSeconds * sampleRate);

    // Overwrites a countdown already running, which starts the settling time afresh.
    rerenderCountdown.store (count);
}

void ConvolverEngine::timerCallback()
{
    sendPendingChangeMessage();

    // Starting from 0, the first two ticks only count up and the third one tries to start the
    // re-render.
    if (timerTicks.load() < timerTicksBeforeRerender)
    {
        timerTicks.fetch_add (1);
        return;
    }

    int idle = -1;
    // Starts from idle alone, so a fade or render under way is not restarted from the top.
    if (rerenderState.compare_exchange_strong (idle, 0))
    {
        ensureEngineThreadStarted();
        stopTimer();
        timerTicks.fetch_add (1);
    }
    else
    {
        // The protocol is busy: the timer keeps running with the count past its threshold and
        // tries again on the next tick, unless a hand-over has set the count back to 0.
        timerTicks.store (timerTicksBeforeRerender + 1);
    }
}
} // namespace torvel
