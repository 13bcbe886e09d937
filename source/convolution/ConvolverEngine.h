#pragma once

#include "Convolver.h"
#include "FadeEnvelope.h"
#include "FadeRamp.h"
#include "PreparedImpulseResponse.h"
#include "WakeSignal.h"
#include "engine/LinearRamp.h"
#include "engine/SvfFilter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace torvel
{
/** Impulse-response loader and zero-latency stereo convolver: turns an audio file held in memory
    into two channel convolvers prepared for the host's rate and block size (normalised and
    resampled on the preparing thread), and convolves up to two channels block by block on the
    audio thread. The processor runs one for the reverb (mono, processReplacing) and one for the
    speaker cabinet (stereo, processBlended).

    The engine also carries a render chain (trim, speed, reverse, fade envelope, filters, polarity)
    and a re-render protocol that fades the output out, renders the response again on the engine's
    own "ConvolverEngineParameters" thread and fades back in; the organ never arms it. The audio
    thread never allocates, starts or stops a thread, or waits for the engine thread: it only posts
    requests and reads atomic flags. */
class ConvolverEngine : public juce::Timer, public juce::Thread, public juce::ChangeBroadcaster
{
public:
    /** The settings of the render chain. */
    struct RenderSettings
    {
        float postGain = -1.0f;  // gain after resampling; negative means 1
        float speed = -1.0f;     // 0 .. 1, 0.5 keeps the length; negative means 0.5
        float trimStart = -1.0f; // fraction of the response
        float trimEnd = -1.0f;   // fraction of the response; negative means 1
        float fadeIn = -1.0f;    // fade envelope
        float fadeInCurve = -1.0f;
        float fadeOut = -1.0f;
        float fadeOutCurve = -1.0f;
        bool reverse = false;
        bool invert = false;
        bool filterOn = false;
        int filterMode = -1; // 0 .. 7: low-pass, high-pass, band-pass, notch; odd modes two stages
        float filterCutoff = 20000.0f;
        float filterResonance = 0.707f;
        bool attackFilterOn = false;
        int attackLength = 100; // samples
        float attackCutoff = 20000.0f;
    };

    /** How long the bytes of a load stay valid. */
    enum class SourceLifetime
    {
        untilNextLoad, ///< the caller's bytes: prepared by this engine alone
        wholeProcess   ///< read-only bytes of the library (embedded resources): the preparation is
                       ///< shared with every engine of the process that loads them the same way
    };

    ConvolverEngine();
    ~ConvolverEngine() override;

    //==============================================================================
    // Loading and preparation: on the preparing thread (the host's prepare call).

    /** Decodes the audio file (WAV, AIFF or Ogg Vorbis) held in data[0, size), which must outlive
        the engine or the next load, and prepares the convolvers for sampleRate and blockSize.
        gain > 0 scales the response, 0 or less normalises it. With renderChain false the chain
        arguments have no effect. Waits up to 15 x 110 ms for an operation in progress and gives up
        after that. Never throws: an unreadable file or a failed allocation leaves the engine not
        ready. A shared load (SourceLifetime::wholeProcess) of the preparation the engine plays now
        keeps it as it is; one of a preparation the engine holds but no longer plays (reset, or
        re-rendered into a response of its own), or plays without its tail, takes it up again. A reset asked for before a load
        (stopRendering) does not outlast it. */
    void loadImpulseResponseFromMemory (const void* data,
                                        std::size_t size,
                                        int fadeInSamples,
                                        bool renderChain,
                                        bool reverse,
                                        double sampleRate,
                                        double blockSize,
                                        float gain,
                                        float postGain,
                                        float speed,
                                        float trimStart,
                                        float trimEnd,
                                        float fadeIn,
                                        float fadeInCurve,
                                        float fadeOut,
                                        float fadeOutCurve,
                                        bool invert,
                                        bool filterOn,
                                        int filterMode,
                                        float filterCutoff,
                                        float filterResonance,
                                        bool attackFilterOn,
                                        int attackLength,
                                        float attackCutoff,
                                        SourceLifetime lifetime = SourceLifetime::untilNextLoad);

    /** The same with the chain's settings as a record; runs the render chain. */
    void loadImpulseResponseFromMemory (const void* data,
                                        std::size_t size,
                                        int fadeInSamples,
                                        const RenderSettings& chain,
                                        double sampleRate,
                                        double blockSize,
                                        float gain);

    /** Prepares the convolvers from a decoded response at responseSampleRate. */
    void prepareConvolvers (const juce::AudioBuffer<float>& buffer,
                            int fadeInSamples,
                            bool renderChain,
                            bool reverse,
                            bool invert,
                            double responseSampleRate,
                            double sampleRate,
                            double blockSize,
                            float gain,
                            float postGain,
                            float speed,
                            float trimStart,
                            float trimEnd,
                            float fadeIn,
                            float fadeInCurve,
                            float fadeOut,
                            float fadeOutCurve,
                            bool filterOn,
                            int filterMode,
                            float filterCutoff,
                            float filterResonance,
                            bool attackFilterOn,
                            int attackLength,
                            float attackCutoff);

    /** The same with the chain's settings as a record; runs the render chain. */
    void prepareConvolvers (const juce::AudioBuffer<float>& buffer,
                            int fadeInSamples,
                            const RenderSettings& chain,
                            double responseSampleRate,
                            double sampleRate,
                            double blockSize,
                            float gain);

    /** Resamples (or copies, at equal rates) channels 0 and 1 of source into destination and keeps
        the convolution's overall gain. Allocates. */
    void prepareChannels (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination, double responseRate, double hostRate);

    /** Runs the render chain over the loaded response and builds new convolvers from it, on the
        calling thread (the preparing thread or the engine thread). Never throws. */
    void renderImpulseResponse();

    //==============================================================================
    // Block processing: audio thread, allocation-free, no lock, no wait.

    /** Convolves channel 0 of the block into itself through the output gain (reverb). Leaves the
        block untouched while the engine is not ready. Blocks longer than the prepared maximum are
        convolved in slices.

        wetUnheard: the caller multiplies this block's result by zero and adds it to the block's
        channel 0 as it came in. Unless that holds a sample a zero could change (see
        isUnchangedByAddingZero), the convolver then only keeps its input history and the
        background tail going, and channel 0 is filled with zeros; a later block sounds exactly as
        if every block had been convolved. */
    void processReplacing (juce::AudioBuffer<float>& buffer, int numSamples, bool wetUnheard = false) noexcept;

    /** Convolves channels 0 and 1 and blends the result into the block by the owner's mix ramp,
        advanced once per sample (speaker cabinet): out = (wet x gain - dry) x mix + dry. Leaves the
        block untouched while the engine or a convolver is not ready. While the mix ramp rests at 0
        for the whole block (and the dry signal is one that a zero leaves unchanged), the convolvers
        only keep their history going: the block comes out the same, and so do the blocks after. */
    void processBlended (juce::AudioBuffer<float>& buffer, int numSamples, LinearRamp& mixRamp) noexcept;

    /** Whether the block steps leave out the convolution of a block nobody hears. */
    enum class Skipping
    {
        whileUnheard,  ///< the product's behaviour
        never,         ///< tests: convolve every block, the reference the skipping is held to
        withoutRebuild ///< tests: skip, and resume without rebuilding what the skipped blocks left out
    };
    /** Tests only; before the block steps run, or between them on the audio thread. */
    void setSkipping (Skipping newSkipping) noexcept;

    /** For an engine played only through processReplacing, which convolves channel 0: a shared
        response it takes up then gives only the first convolver a history, and the second, which
        would never run, holds none (a long response's history is megabytes per organ). Set before
        a load, on the thread that loads. */
    void setFirstChannelOnly (bool onlyTheFirst) noexcept { firstChannelOnly = onlyTheFirst; }

    /** Forgets the input so far: the output from now on is the convolution of the input from now
        on alone (Convolver::forgetInput), the tail of what came before is not heard. Keeps the
        response and the background threads' hand-over. Audio thread, between block steps:
        allocation-free, lock-free, wait-free. */
    void forgetInput() noexcept;

    /** Acts on a reset request: the engine becomes not ready until its next preparation. Called by
        the block steps; frees nothing and builds nothing on the audio thread. */
    void resetConvolvers() noexcept;

    //==============================================================================
    // Re-render protocol: any thread but the audio thread, unless stated.

    /** Stops a render in progress (up to 1000 ms) and asks the next block step to reset. */
    void stopRendering();
    void clearReady() noexcept { ready.store (false); }

    /** Stores the settings and the fade envelope without comparing or re-rendering. */
    void storeRenderSettings (const RenderSettings& newSettings) noexcept;
    /** Stores the settings and, when they differ (or force), arms a re-render after 10 ms (16 ms
        for slowed-down responses). May start the engine thread. */
    void setRenderSettings (const RenderSettings& newSettings, bool force);
    void setRenderSettings (float postGain,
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
                            bool force);
    /** Changes only the attack filter; arms a re-render when it changed. May start the thread. */
    void setAttackFilter (bool force, bool on, int length, float cutoffHz);

    /** Message thread: from the third tick on, starts a re-render when the engine is idle. */
    void timerCallback() override;
    /** The engine thread: renders once per request until asked to exit. */
    void run() override;

    //==============================================================================
    /** The gain on the engine's output (10 ms ramp); the owner sets its target after each load. */
    LinearRamp outputGain;

    bool isReady() const noexcept { return ready.load(); }
    bool isRenderDone() const noexcept { return renderDone.load(); }
    bool isBusy() const noexcept { return busy.load(); }
    /** A render has been handed to the engine thread and has not ended. */
    bool isRendering() const noexcept { return renderInFlight.load(); }
    int getRerenderState() const noexcept { return rerenderState.load(); }
    int getRerenderCountdown() const noexcept { return rerenderCountdown.load(); }
    bool isResetRequested() const noexcept { return resetRequested.load() != 0; }
    int getHeadBlockSize() const noexcept { return headBlockSize; }
    int getTailBlockSize() const noexcept { return tailBlockSize; }
    int getHostBlockSize() const noexcept { return hostBlockSize; }
    int getNumChannels() const noexcept { return numChannels; }
    double getResponseGain() const noexcept { return responseGain; }
    double getProgress() const noexcept { return progress.load(); }
    std::int64_t getRenderedLength() const noexcept { return renderedLength.load(); }
    int getWetBufferLength() const noexcept { return wetBuffer.getNumSamples(); }
    /** The response at the host's rate as the convolvers hold it (the shared one while the engine
        plays a shared preparation). */
    const juce::AudioBuffer<float>& getRenderedBuffer() const noexcept;
    /** The normalised response as loaded (the shared one while the engine uses a shared
        preparation). */
    const juce::AudioBuffer<float>& getSourceBuffer() const noexcept;
    /** The shared preparation the engine plays or renders from; null after a load of its own. */
    const PreparedImpulseResponse* getSharedResponse() const noexcept { return sharedResponse.get(); }
    const RenderSettings& getRenderSettings() const noexcept { return settings; }
    const FadeRamp& getFadeInRamp() const noexcept { return fadeInRamp; }
    const FadeRamp& getFadeOutRamp() const noexcept { return fadeOutRamp; }
    FadeEnvelope& getFadeEnvelope() noexcept { return fadeEnvelope; }
    /** Tail blocks the channel convolvers dropped because a background step was late. */
    int getMissedTailBlocks() const noexcept;
    /** True when the last load left a convolver without the thread its response's tail needs
        (none could be started): the engine plays only the first two tail blocks of the response
        (at least 16,384 samples), silence in place of the rest. The next load that builds new convolvers
        tries again. Any thread. */
    bool playsWithoutItsTail() const noexcept { return tailThreadMissing.load(); }
    /** Tests only: the convolver of channel 0 or 1, nullptr for another channel or before the
        first load. What the audio thread waits for when a background step is late lies inside it. */
    const Convolver* getConvolver (int channel) const noexcept { return juce::isPositiveAndBelow (channel, static_cast<int> (convolvers.size())) ? convolvers[static_cast<std::size_t> (channel)].get() : nullptr; }
    /** Faults of the re-render protocol: renders that could not be started on the engine thread. */
    int getRerenderFaults() const noexcept { return rerenderFaults.load(); }

    /** Ends any render and stops the engine thread, waking it from its wait. The engine keeps
        playing without it: a later re-render fades back in with the response in place. */
    void stopEngineThread();

    /** Countdown value that means no re-render is armed. */
    static constexpr int countdownDisarmed = -9999999;

private:
    bool claimBusy();
    /** claimBusy for a load of a response, which the engine then plays nothing of until it is ready:
        not ready, no reset pending, progress at its middle. */
    bool claimForLoad();
    bool renderShouldStop() const noexcept;
    void finishRender() noexcept;
    void renderFromSource();
    /** Gives a load the convolvers to build on: the pair in place while it has never held a
        response and has its threads, a new pair otherwise (which tries to start the threads the
        old pair could not). Throws std::bad_alloc, leaving the old pair in place. */
    void renewConvolvers();
    void installConvolvers (std::unique_ptr<Convolver> left, std::unique_ptr<Convolver> right);
    /** Ends a load: no longer busy, ready and announced when the convolvers were built. */
    void finishLoading (bool built);
    /** Sets what playsWithoutItsTail says, once the convolvers of a load or render are built. */
    void noteMissingTailThreads (bool built) noexcept;
    bool buildConvolvers();
    void prepareSource (const juce::AudioBuffer<float>& buffer, int fadeInSamples, double responseRate, double hostRate, double blockSize, float gain);
    /** The part of a preparation that follows the host: output gain ramp, block sizes, wet buffer,
        re-render state and fades. */
    void applyHostSettings (double hostRate, double blockSize);
    /** After a load of its own: hands the engine's preparation over to a new shared one, which the
        engine goes on playing; null when the engine is not ready. */
    std::shared_ptr<const PreparedImpulseResponse> publishPreparedResponse();
    /** Plays a preparation shared by another engine: builds only this engine's convolvers. */
    void adoptPreparedResponse (std::shared_ptr<const PreparedImpulseResponse> prepared, double hostRate, double blockSize);
    void runChainOnThisThread (const RenderSettings& chain);
    void ensureEngineThreadStarted();
    void waitForRenderToEnd (int timeoutMs);
    void armCountdown (float speed);
    void sendPendingChangeMessage();

    void advanceProtocol() noexcept;
    void applyFades (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void advanceCountdown (int numSamples) noexcept;
    /** Steps the output gain as a convolved block of numSamples would. */
    void skipOutputGain (int numSamples) noexcept;
    void applySkippingToConvolvers() noexcept;

    std::atomic<int> resetRequested { 0 };
    std::atomic<int> rerenderCountdown { countdownDisarmed };
    std::atomic<int> rerenderState { -1 };
    std::atomic<double> progress { 10.0 };
    double lastRenderMs = 0.0;
    double renderStartMs = 0.0;
    FadeRamp fadeInRamp;
    FadeRamp fadeOutRamp;
    double sampleRate = 44100.0;
    double responseSampleRate = 44100.0;
    int hostBlockSize = 0;
    int numChannels = 0;
    int numSamples = 0;
    bool firstChannelOnly = false;
    /** True until a load first builds on the convolvers made with the engine. */
    bool convolversAreUnused = true;
    int headBlockSize = 0;
    int tailBlockSize = 512;
    double responseGain = 1.0;
    juce::AudioBuffer<float> sourceBuffer;
    juce::AudioBuffer<float> renderedBuffer;
    juce::AudioBuffer<float> wetBuffer;
    juce::AudioBuffer<float> fileBuffer;
    /** The shared preparation in use (source and rendered response, spectra), or null. Replaced
        only by a load, and released by a load or the destructor: never on the audio thread. */
    std::shared_ptr<const PreparedImpulseResponse> sharedResponse;
    /** The convolvers play sharedResponse's rendered response; cleared once a render of the
        engine's own, or a reset, replaces it. */
    std::atomic<bool> renderedIsShared { false };
    std::atomic<bool> ready { false };
    std::atomic<bool> tailThreadMissing { false };
    std::atomic<bool> renderDone { false };
    std::atomic<bool> settingsChanged { true };
    std::array<std::unique_ptr<Convolver>, 2> convolvers;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioFormatManager formatManager;
    std::array<juce::LagrangeInterpolator, 2> interpolators;
    FadeEnvelope fadeEnvelope;
    std::array<SvfFilter, 2> toneFilters;
    SvfFilter attackFilter;
    RenderSettings settings;
    std::atomic<int> timerTicks { 0 };
    std::atomic<bool> busy { false };
    double sourceSeconds = 42.42;
    double renderedSeconds = 42.42;
    std::atomic<std::int64_t> renderedLength { 0 };
    int minTailBlockSize = 8192;
    std::atomic<Skipping> skipping { Skipping::whileUnheard };

    /** A render job has been posted to the engine thread and has not ended. */
    std::atomic<bool> renderInFlight { false };
    /** Ask the render on the engine thread to stop at its next checkpoint. */
    std::atomic<bool> stopRenderRequested { false };
    /** Reset the installed convolvers before the posted render (they were ready). */
    std::atomic<bool> resetBeforeRender { false };
    /** A change message the audio thread could not send itself. */
    std::atomic<bool> changeMessagePending { false };
    std::atomic<int> rerenderFaults { 0 };
    /** Wakes the engine thread for a posted render (lock-free, so the audio thread may post). */
    WakeSignal engineWake;
    /** Guards `settings` between the setters and the render chain (never the audio thread). */
    std::mutex settingsLock;

    JUCE_DECLARE_NON_COPYABLE (ConvolverEngine)
};
} // namespace torvel
