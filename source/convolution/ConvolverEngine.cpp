#include "ConvolverEngine.h"

#include "ArrayMath.h"
#include "PreparedResponseCache.h"
#include "ResponseShaping.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace torvel
{
namespace
{
/** Another load, preparation or render is waited for in these steps, at most this many times. */
constexpr int busyWaitStepMs = 110;
constexpr int busyWaitSteps = 15;
constexpr int initialWetBufferSamples = 4096;
/** Output gain ramp: 10 ms. */
constexpr double outputGainRampSeconds = 0.01;
/** The fades around a re-render: 25 ms each. */
constexpr float rerenderFadeSeconds = 0.025f;
/** Head block of a host that reports a negative block size. */
constexpr int fallbackHeadBlockSize = 128;
/** Largest host block size taken at face value; a larger one is limited to it. */
constexpr int largestHostBlockSize = 1 << 20;
constexpr double fallbackSampleRate = 44100.0;
/** Rates closer than this are the same rate: the response is copied, not resampled. */
constexpr double sameRateTolerance = 1.0e-6;
constexpr int engineStopTimeoutMs = 3000;

int headBlockSizeFor (int hostBlock) noexcept
{
    if (hostBlock < 0)
        return fallbackHeadBlockSize;
    if (hostBlock <= 1)
        return 1;

    int head = 2;
    while (head < hostBlock)
        head *= 2;
    return head;
}
} // namespace

ConvolverEngine::ConvolverEngine()
    : juce::Thread ("ConvolverEngineParameters")
{
    outputGain.setCurrentAndTarget (1.0f);
    wetBuffer.setSize (2, initialWetBufferSamples);
    fadeEnvelope.reset();

    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    formatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);

    convolvers[0] = std::make_unique<Convolver>();
    convolvers[1] = std::make_unique<Convolver>();
}

ConvolverEngine::~ConvolverEngine()
{
    stopTimer();
    stopEngineThread();

    // The convolvers (and with them their background threads) go before the buffers.
    convolvers[1].reset();
    convolvers[0].reset();
}

void ConvolverEngine::stopEngineThread()
{
    stopRenderRequested.store (true);
    signalThreadShouldExit();
    engineWake.post();
    stopThread (engineStopTimeoutMs);
}

bool ConvolverEngine::claimForLoad()
{
    if (! claimBusy())
        return false;

    ready.store (false);
    // A reset asked for before the load (stopRendering) was for the response the load replaces:
    // the block steps, which never run during a load, must not silence the new one.
    resetRequested.store (0);
    progress.store (0.5);
    return true;
}

bool ConvolverEngine::claimBusy()
{
    for (int step = 0;; ++step)
    {
        bool expected = false;
        if (busy.compare_exchange_strong (expected, true))
            return true;

        if (step == busyWaitSteps)
            return false;

        juce::Time::waitForMillisecondCounter (juce::Time::getMillisecondCounter() + busyWaitStepMs);
    }
}

int ConvolverEngine::getMissedTailBlocks() const noexcept
{
    int missed = 0;
    for (const auto& convolver : convolvers)
        if (convolver != nullptr)
            missed += convolver->getMissedTailBlocks();
    return missed;
}

//==============================================================================
void ConvolverEngine::loadImpulseResponseFromMemory (const void* data,
                                                     std::size_t size,
                                                     int fadeInSamples,
                                                     bool renderChain,
                                                     bool reverse,
                                                     double hostRate,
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
                                                     SourceLifetime lifetime)
{
    // NaN settings would make no usable key: such a load is prepared by this engine alone.
    const bool isShareable = lifetime == SourceLifetime::wholeProcess && ! renderChain && data != nullptr && size > 0 && std::isfinite (hostRate) && hostRate > 0.0 && std::isfinite (blockSize) && ! std::isnan (gain);
    if (isShareable)
    {
        const PreparedImpulseResponse::Key key { data, size, fadeInSamples, gain, hostRate, blockSize };
        auto prepared = PreparedResponseCache::obtain (key, [&] {
            loadImpulseResponseFromMemory (data, size, fadeInSamples, false, reverse, hostRate, blockSize, gain, postGain, speed, trimStart, trimEnd, fadeIn, fadeInCurve, fadeOut, fadeOutCurve, invert, filterOn, filterMode, filterCutoff, filterResonance, attackFilterOn, attackLength, attackCutoff, SourceLifetime::untilNextLoad);
            return publishPreparedResponse();
        });

        // Only an engine that plays this very preparation now, whole, keeps it as it is. One that
        // holds it but plays nothing (reset, or about to be), a response of its own (re-rendered
        // from it) or only its start (no thread for the rest) takes it up again, as asked.
        const bool playsItNow = prepared == sharedResponse && renderedIsShared.load() && ready.load() && resetRequested.load() == 0 && ! playsWithoutItsTail();
        if (prepared != nullptr && ! playsItNow)
            adoptPreparedResponse (std::move (prepared), hostRate, blockSize);
        return;
    }

    if (! claimBusy())
        return;

    ready.store (false);
    double fileRate = 0.0;
    bool decoded = false;

    if (data != nullptr && size > 0)
    {
        try
        {
            // The bytes are read in place; the reader owns the stream and lives until the next load.
            auto stream = std::make_unique<juce::MemoryInputStream> (data, size, false);
            reader.reset (formatManager.createReaderFor (std::move (stream)));

            if (reader != nullptr)
            {
                numSamples = static_cast<int> (std::clamp<juce::int64> (reader->lengthInSamples, 0, INT_MAX));
                fileBuffer.setSize (static_cast<int> (reader->numChannels), numSamples);
                responseshaping::bringIn (fileBuffer);
                fileBuffer.clear();
                reader->read (&fileBuffer, 0, numSamples, 0, true, true);
                fileRate = reader->sampleRate;
                decoded = true;
            }
        }
        catch (const std::bad_alloc&)
        {
            reader.reset();
            fileBuffer.setSize (0, 0);
        }
    }

    busy.store (false);

    if (! decoded)
        return;

    prepareConvolvers (fileBuffer,
                       fadeInSamples,
                       renderChain,
                       reverse,
                       invert,
                       fileRate,
                       hostRate,
                       blockSize,
                       gain,
                       postGain,
                       speed,
                       trimStart,
                       trimEnd,
                       fadeIn,
                       fadeInCurve,
                       fadeOut,
                       fadeOutCurve,
                       filterOn,
                       filterMode,
                       filterCutoff,
                       filterResonance,
                       attackFilterOn,
                       attackLength,
                       attackCutoff);
}

void ConvolverEngine::loadImpulseResponseFromMemory (const void* data,
                                                     std::size_t size,
                                                     int fadeInSamples,
                                                     const RenderSettings& chain,
                                                     double hostRate,
                                                     double blockSize,
                                                     float gain)
{
    loadImpulseResponseFromMemory (data,
                                   size,
                                   fadeInSamples,
                                   true,
                                   chain.reverse,
                                   hostRate,
                                   blockSize,
                                   gain,
                                   chain.postGain,
                                   chain.speed,
                                   chain.trimStart,
                                   chain.trimEnd,
                                   chain.fadeIn,
                                   chain.fadeInCurve,
                                   chain.fadeOut,
                                   chain.fadeOutCurve,
                                   chain.invert,
                                   chain.filterOn,
                                   chain.filterMode,
                                   chain.filterCutoff,
                                   chain.filterResonance,
                                   chain.attackFilterOn,
                                   chain.attackLength,
                                   chain.attackCutoff);
}

//==============================================================================
void ConvolverEngine::prepareConvolvers (const juce::AudioBuffer<float>& buffer,
                                         int fadeInSamples,
                                         bool renderChain,
                                         bool reverse,
                                         bool invert,
                                         double responseRate,
                                         double hostRate,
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
                                         float attackCutoff)
{
    if (! claimForLoad())
        return;

    try
    {
        prepareSource (buffer, fadeInSamples, responseRate, hostRate, blockSize, gain);
    }
    catch (const std::bad_alloc&)
    {
        busy.store (false);
        progress.store (10.0);
        return;
    }

    if (renderChain)
    {
        busy.store (false);
        runChainOnThisThread ({ postGain,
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
                                attackCutoff });
        return;
    }

    bool built = false;
    try
    {
        prepareChannels (sourceBuffer, renderedBuffer, responseSampleRate, sampleRate);
        progress.store (6.0);
        built = buildConvolvers();
    }
    catch (const std::bad_alloc&)
    {
        built = false;
    }

    finishLoading (built);
}

void ConvolverEngine::prepareConvolvers (const juce::AudioBuffer<float>& buffer,
                                         int fadeInSamples,
                                         const RenderSettings& chain,
                                         double responseRate,
                                         double hostRate,
                                         double blockSize,
                                         float gain)
{
    prepareConvolvers (buffer,
                       fadeInSamples,
                       true,
                       chain.reverse,
                       chain.invert,
                       responseRate,
                       hostRate,
                       blockSize,
                       gain,
                       chain.postGain,
                       chain.speed,
                       chain.trimStart,
                       chain.trimEnd,
                       chain.fadeIn,
                       chain.fadeInCurve,
                       chain.fadeOut,
                       chain.fadeOutCurve,
                       chain.filterOn,
                       chain.filterMode,
                       chain.filterCutoff,
                       chain.filterResonance,
                       chain.attackFilterOn,
                       chain.attackLength,
                       chain.attackCutoff);
}

void ConvolverEngine::prepareSource (const juce::AudioBuffer<float>& buffer, int fadeInSamples, double responseRate, double hostRate, double blockSize, float gain)
{
    if (! (hostRate > 0.0) || ! std::isfinite (hostRate))
        hostRate = fallbackSampleRate;
    if (! (responseRate > 0.0) || ! std::isfinite (responseRate))
        responseRate = hostRate; // a file without a usable rate is taken at the host's

    // From here on the engine's own response counts, not a shared one.
    renderedIsShared.store (false);
    sharedResponse.reset();

    applyHostSettings (hostRate, blockSize);

    numChannels = buffer.getNumChannels();
    numSamples = buffer.getNumSamples();
    sampleRate = hostRate;
    responseSampleRate = responseRate;

    sourceBuffer.setSize (numChannels, numSamples);
    responseshaping::bringIn (sourceBuffer);
    sourceBuffer.clear();
    progress.store (3.0);

    for (int channel = 0; channel < std::min (numChannels, 2); ++channel)
        sourceBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    sourceSeconds = numSamples / responseSampleRate;
    progress.store (4.0);

    if (gain > 0.0f)
        responseGain = gain;
    else
        responseGain = responseshaping::normalisationGain (sourceBuffer, numChannels > 1);

    sourceBuffer.applyGain (static_cast<float> (responseGain));
    responseshaping::applyLinearFadeIn (sourceBuffer, fadeInSamples);
    progress.store (5.0);
}

void ConvolverEngine::applyHostSettings (double hostRate, double blockSize)
{
    // Output gain: a pending ramp is cut short; new ramps take 10 ms at this rate.
    outputGain.reset (hostRate, outputGainRampSeconds);

    // Block sizes: the head covers one host block, the tail at least two heads and 8192 samples.
    const double limitedBlock = std::isfinite (blockSize) ? std::clamp (blockSize, -1.0, static_cast<double> (largestHostBlockSize)) : -1.0;
    hostBlockSize = static_cast<int> (limitedBlock);
    headBlockSize = headBlockSizeFor (hostBlockSize);
    tailBlockSize = std::max (2 * headBlockSize, minTailBlockSize);

    if (hostBlockSize > wetBuffer.getNumSamples())
    {
        wetBuffer.setSize (2, hostBlockSize + 1);
        wetBuffer.clear();
    }

    rerenderState.store (-1);
    fadeInRamp.falling = 0;
    fadeInRamp.restart();
    fadeOutRamp.falling = 1;
    fadeOutRamp.restart();
    fadeInRamp.step = fadeOutRamp.step = 1.0f / (rerenderFadeSeconds * static_cast<float> (hostRate));
    progress.store (2.0);
}

std::shared_ptr<const PreparedImpulseResponse> ConvolverEngine::publishPreparedResponse()
{
    if (! ready.load() || ! claimBusy())
        return nullptr;

    std::shared_ptr<PreparedImpulseResponse> prepared;
    try
    {
        prepared = std::make_shared<PreparedImpulseResponse>();
        prepared->channels[0] = convolvers[0]->getResponse();
        // A mono response is the same for both channels: later engines share one set of spectra.
        prepared->channels[1] = numChannels > 1 ? convolvers[1]->getResponse() : prepared->channels[0];
        // Two channels of one sample, as a reset leaves it, so that a reset never allocates.
        juce::AudioBuffer<float> placeholder (2, 1);
        placeholder.clear();

        // The engine keeps no copy of its own: it goes on with the shared buffers.
        prepared->source = std::move (sourceBuffer);
        prepared->rendered = std::move (renderedBuffer);
        renderedBuffer = std::move (placeholder);
        sourceBuffer.setSize (0, 0);
        fileBuffer.setSize (0, 0);
    }
    catch (const std::bad_alloc&)
    {
        busy.store (false);
        return nullptr;
    }

    prepared->numChannels = numChannels;
    prepared->responseSampleRate = responseSampleRate;
    prepared->responseGain = responseGain;
    sharedResponse = prepared;
    renderedIsShared.store (true);
    busy.store (false);
    return prepared;
}

void ConvolverEngine::adoptPreparedResponse (std::shared_ptr<const PreparedImpulseResponse> prepared, double hostRate, double blockSize)
{
    if (! claimForLoad())
        return;

    bool built = false;
    try
    {
        applyHostSettings (hostRate, blockSize);

        numChannels = prepared->numChannels;
        numSamples = prepared->source.getNumSamples();
        sampleRate = hostRate;
        responseSampleRate = prepared->responseSampleRate;
        sourceSeconds = numSamples / responseSampleRate;
        responseGain = prepared->responseGain;

        // Two channels of one sample, as a reset leaves it, so that a reset never allocates.
        renderedBuffer.setSize (2, 1);
        renderedBuffer.clear();
        sourceBuffer.setSize (0, 0);
        fileBuffer.setSize (0, 0);
        reader.reset();
        sharedResponse = std::move (prepared);
        renderedIsShared.store (true);
        progress.store (6.0);

        renewConvolvers();
        progress.store (7.0);
        renderedLength.store (sharedResponse->rendered.getNumSamples());
        const bool leftBuilt = convolvers[0]->init (sharedResponse->channels[0]);
        const bool rightBuilt = convolvers[1]->init (firstChannelOnly ? DoubleConvolver::Response {} : sharedResponse->channels[1]);
        applySkippingToConvolvers();
        progress.store (8.0);
        built = leftBuilt && rightBuilt;
    }
    catch (const std::bad_alloc&)
    {
        built = false;
    }

    finishLoading (built);
}

void ConvolverEngine::finishLoading (bool built)
{
    noteMissingTailThreads (built);
    busy.store (false);
    if (built)
    {
        renderDone.store (true);
        ready.store (true);
        sendChangeMessage();
    }
    progress.store (10.0);
}

void ConvolverEngine::noteMissingTailThreads (bool built) noexcept
{
    tailThreadMissing.store (built && std::any_of (convolvers.begin(), convolvers.end(), [] (const auto& convolver) { return convolver != nullptr && convolver->playsWithoutItsTail(); }));
}

const juce::AudioBuffer<float>& ConvolverEngine::getRenderedBuffer() const noexcept
{
    return renderedIsShared.load() && sharedResponse != nullptr ? sharedResponse->rendered : renderedBuffer;
}

const juce::AudioBuffer<float>& ConvolverEngine::getSourceBuffer() const noexcept
{
    return sharedResponse != nullptr ? sharedResponse->source : sourceBuffer;
}

void ConvolverEngine::prepareChannels (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination, double responseRate, double hostRate)
{
    if (std::abs (responseRate - hostRate) >= sameRateTolerance && hostRate > 0.0 && responseRate > 0.0)
        responseshaping::resample (interpolators, source, destination, responseRate / hostRate, numChannels > 1);
    else
    {
        destination.setSize (source.getNumChannels(), source.getNumSamples());
        responseshaping::bringIn (destination);
        for (int channel = 0; channel < source.getNumChannels(); ++channel)
            destination.copyFrom (channel, 0, source, channel, 0, source.getNumSamples());
    }
}

bool ConvolverEngine::buildConvolvers()
{
    renewConvolvers();
    progress.store (7.0);

    const int length = numChannels > 0 ? renderedBuffer.getNumSamples() : 0;
    renderedLength.store (length);

    const float* first = length > 0 ? renderedBuffer.getReadPointer (0) : nullptr;
    const float* second = length > 0 && numChannels > 1 ? renderedBuffer.getReadPointer (1) : first;

    const bool leftBuilt = convolvers[0]->init (headBlockSize, tailBlockSize, first, length);
    bool rightBuilt = false;
    if (numChannels > 1 || length == 0)
        rightBuilt = convolvers[1]->init (headBlockSize, tailBlockSize, second, length);
    else if (firstChannelOnly)
        rightBuilt = convolvers[1]->init (DoubleConvolver::Response {}); // idle: neither spectra nor history
    else
        rightBuilt = leftBuilt && convolvers[1]->init (convolvers[0]->getResponse()); // a mono response: one set of spectra
    applySkippingToConvolvers();
    progress.store (8.0);
    return leftBuilt && rightBuilt;
}

void ConvolverEngine::renewConvolvers()
{
    // The pair the engine was made with has held no response yet: its first load builds on it, so
    // that no background thread is stopped only to be started again (JUCE waits for a thread's
    // end in steps of 2 ms, and every organ's first preparation would pay that four times).
    const bool unused = convolversAreUnused && convolvers[0] != nullptr && convolvers[1] != nullptr && convolvers[0]->isBackgroundThreadRunning() && convolvers[1]->isBackgroundThreadRunning();
    convolversAreUnused = false;
    if (unused)
        return;

    // New convolvers first: when their construction fails, the old ones stay in place.
    auto left = std::make_unique<Convolver>();
    auto right = std::make_unique<Convolver>();
    installConvolvers (std::move (left), std::move (right));
}

void ConvolverEngine::installConvolvers (std::unique_ptr<Convolver> left, std::unique_ptr<Convolver> right)
{
    // The old convolvers are destroyed here, which stops their background threads.
    convolvers[0] = std::move (left);
    convolvers[1] = std::move (right);
}

//==============================================================================
void ConvolverEngine::processReplacing (juce::AudioBuffer<float>& buffer, int blockLength, bool wetUnheard) noexcept
{
    if (resetRequested.load() != 0)
    {
        resetConvolvers();
        return;
    }

    if (! ready.load())
        return;

    advanceProtocol();

    blockLength = std::min (blockLength, buffer.getNumSamples());
    if (blockLength > 0 && buffer.getNumChannels() > 0)
    {
        float* const block = buffer.getWritePointer (0);
        float* const wet = wetBuffer.getWritePointer (0);
        const int sliceLength = wetBuffer.getNumSamples();

        Convolver* const convolver = renderDone.load() ? convolvers[0].get() : nullptr;
        const bool convolve = convolver != nullptr && convolver->isReady();
        // The caller adds the result times zero to the block as it came in, which gives that
        // block back whatever the result, unless it holds a -0 or a sample that is not finite.
        const bool skip = convolve && wetUnheard && skipping.load (std::memory_order_relaxed) != Skipping::never && isUnchangedByAddingZero (block, blockLength);

        // A block longer than the prepared maximum is convolved in slices of the wet buffer.
        for (int start = 0; start < blockLength; start += sliceLength)
        {
            const int length = std::min (sliceLength, blockLength - start);

            if (skip)
            {
                convolver->advance (block + start, length);
                std::fill (block + start, block + start + length, 0.0f);
                skipOutputGain (length);
                continue;
            }

            if (convolve)
                convolver->process (block + start, wet, length);
            else
                std::memcpy (wet, block + start, static_cast<std::size_t> (length) * sizeof (float));

            for (int i = 0; i < length; ++i)
                block[start + i] = outputGain.getNextValue() * wet[i];
        }
    }

    applyFades (buffer, blockLength);
    advanceCountdown (blockLength);
}

void ConvolverEngine::processBlended (juce::AudioBuffer<float>& buffer, int blockLength, LinearRamp& mixRamp) noexcept
{
    if (resetRequested.load() != 0)
    {
        resetConvolvers();
        return;
    }

    advanceProtocol();

    blockLength = std::min (blockLength, buffer.getNumSamples());

    // The convolvers are looked at only while renderDone says no render is replacing them.
    const bool usable = ready.load() && renderDone.load();
    Convolver* const left = usable ? convolvers[0].get() : nullptr;
    Convolver* const right = usable ? convolvers[1].get() : nullptr;
    const bool convolve = left != nullptr && right != nullptr && left->isReady() && right->isReady() && buffer.getNumChannels() >= 2;

    if (convolve && blockLength > 0)
    {
        float* const dryLeft = buffer.getWritePointer (0);
        float* const dryRight = buffer.getWritePointer (1);
        float* const wetLeft = wetBuffer.getWritePointer (0);
        float* const wetRight = wetBuffer.getWritePointer (1);
        const int sliceLength = wetBuffer.getNumSamples();

        // A mix resting at 0 gives (wet x gain - dry) x 0 + dry: the dry sample itself, whatever
        // the wet one, unless the dry one is -0 or not finite.
        const bool skip = skipping.load (std::memory_order_relaxed) != Skipping::never && ! mixRamp.isRunning() && mixRamp.target == 0.0f && isUnchangedByAddingZero (dryLeft, blockLength) && isUnchangedByAddingZero (dryRight, blockLength);

        for (int start = 0; start < blockLength; start += sliceLength)
        {
            const int length = std::min (sliceLength, blockLength - start);

            if (skip)
            {
                left->advance (dryLeft + start, length);
                right->advance (dryRight + start, length);
                skipOutputGain (length);
                continue;
            }
            left->process (dryLeft + start, wetLeft, length);
            right->process (dryRight + start, wetRight, length);

            for (int i = 0; i < length; ++i)
            {
                const float mix = mixRamp.getNextValue();
                const float gain = outputGain.getNextValue();
                const float l = dryLeft[start + i];
                const float r = dryRight[start + i];
                dryLeft[start + i] = (wetLeft[i] * gain - l) * mix + l;
                dryRight[start + i] = (wetRight[i] * gain - r) * mix + r;
            }
        }
    }

    applyFades (buffer, blockLength);
    advanceCountdown (blockLength);
}

void ConvolverEngine::skipOutputGain (int length) noexcept
{
    if (outputGain.isRunning())
        for (int i = 0; i < length; ++i)
            outputGain.getNextValue();
}

void ConvolverEngine::setSkipping (Skipping newSkipping) noexcept
{
    skipping.store (newSkipping);
    applySkippingToConvolvers();
}

void ConvolverEngine::applySkippingToConvolvers() noexcept
{
    const bool rebuild = skipping.load() != Skipping::withoutRebuild;
    for (auto& convolver : convolvers)
        if (convolver != nullptr)
            convolver->setRebuildsAfterAdvance (rebuild);
}

void ConvolverEngine::forgetInput() noexcept
{
    // As in the block steps, the convolvers are looked at only while no render is replacing them.
    if (! renderDone.load())
        return;

    for (auto& convolver : convolvers)
        if (convolver != nullptr && convolver->isReady())
            convolver->forgetInput();
}

void ConvolverEngine::resetConvolvers() noexcept
{
    ready.store (false);
    // The shared response stays held (it is released by the next load, never here).
    renderedIsShared.store (false);

    // Nothing is built or destroyed on the audio thread: the convolvers are marked not ready and
    // stay in place, idle, until the next preparation replaces them.
    for (auto& convolver : convolvers)
        if (convolver != nullptr)
            convolver->clearReady();

    // Two channels of one sample, shrunk within the memory the buffer already holds (sixteen
    // samples leave room for the two and the channel list), so that neither an allocation nor a
    // clear of the whole response happens here.
    const int heldSamples = renderedBuffer.getNumChannels() * renderedBuffer.getNumSamples();
    if (heldSamples >= 16 && (renderedBuffer.getNumChannels() != 2 || renderedBuffer.getNumSamples() != 1))
        renderedBuffer.setSize (2, 1, false, true, true);

    if (! renderedBuffer.hasBeenCleared())
        renderedBuffer.clear(); // at most sixteen samples by now

    renderedLength.store (0);
    resetRequested.store (0);
    changeMessagePending.store (true);
}
} // namespace torvel
