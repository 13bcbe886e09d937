#include "ClapPlugin.h"

#include "ClapCallGuard.h"
#include "ClapDescriptor.h"
#include "ClapExtensions.h"
#include "ClapStateStreams.h"

#include "core/EveryNoteEnd.h"
#include "core/LatencyChangeHold.h"

#include <cmath>

// The product's factory: a new processor, owned by the caller.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace clapadapter
{
namespace
{
// Set while this thread applies a state chunk: the values it sets reach the host by a rescan,
// not as gestures or automation events.
thread_local bool isLoadingStateHere = false;

bool pluginInit (const clapabi::clap_plugin* plugin)
{
    return guardedCall (false, [&] { return ClapPlugin::from (plugin).init(); });
}

void pluginDestroy (const clapabi::clap_plugin* plugin)
{
    guardedCall ([&] { ClapPlugin::destroy (&ClapPlugin::from (plugin)); });
}

bool pluginActivate (const clapabi::clap_plugin* plugin, double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
    return guardedCall (false, [&] { return ClapPlugin::from (plugin).activate (sampleRate, minFrames, maxFrames); });
}

void pluginDeactivate (const clapabi::clap_plugin* plugin)
{
    guardedCall ([&] { ClapPlugin::from (plugin).deactivate(); });
}

bool pluginStartProcessing (const clapabi::clap_plugin* plugin)
{
    return ClapPlugin::from (plugin).startProcessing();
}

void pluginStopProcessing (const clapabi::clap_plugin* plugin)
{
    ClapPlugin::from (plugin).stopProcessing();
}

void pluginReset (const clapabi::clap_plugin* plugin)
{
    ClapPlugin::from (plugin).reset();
}

clapabi::clap_process_status pluginProcess (const clapabi::clap_plugin* plugin, const clapabi::clap_process* process)
{
    if (process == nullptr)
        return clapabi::CLAP_PROCESS_ERROR;

    return ClapPlugin::from (plugin).process (*process);
}

const void* pluginGetExtension (const clapabi::clap_plugin* plugin, const char* id)
{
    return ClapPlugin::from (plugin).getExtension (id);
}

void pluginOnMainThread (const clapabi::clap_plugin* plugin)
{
    guardedCall ([&] { ClapPlugin::from (plugin).onMainThread(); });
}
} // namespace

ClapPlugin::ClapPlugin (const clapabi::clap_host* hostToUse)
    : messageLoop (ClapMessageLoop::acquire())
    , host (hostToUse)
{
    plugin.desc = &cantifloraDescriptor();
    plugin.plugin_data = this;
    plugin.init = pluginInit;
    plugin.destroy = pluginDestroy;
    plugin.activate = pluginActivate;
    plugin.deactivate = pluginDeactivate;
    plugin.start_processing = pluginStartProcessing;
    plugin.stop_processing = pluginStopProcessing;
    plugin.reset = pluginReset;
    plugin.process = pluginProcess;
    plugin.get_extension = pluginGetExtension;
    plugin.on_main_thread = pluginOnMainThread;
}

ClapPlugin::~ClapPlugin() = default;

ClapPlugin& ClapPlugin::from (const clapabi::clap_plugin* plugin) noexcept
{
    return *static_cast<ClapPlugin*> (plugin->plugin_data);
}

bool ClapPlugin::init()
{
    if (processor != nullptr)
        return true;

    const ClapMessageLoop::MainThreadScope scope (*messageLoop);
    host.queryExtensions();

    processor.reset (createPluginFilter());
    if (processor == nullptr)
        return false;

    parameters = std::make_unique<ClapParameters> (*processor);
    outbox = std::make_unique<ClapParameterOutbox> (*parameters);
    renderer = std::make_unique<ClapRenderer> (*processor, *parameters, *outbox);
    gui = std::make_unique<ClapGui> (*processor, host);

    processor->setPlayHead (&renderer->playHead());
    // The host hears of a new latency only in activate, so a setting that changes it waits there.
    latencyHold = dynamic_cast<torvel::LatencyChangeHold*> (processor.get());
    if (latencyHold != nullptr)
        latencyHold->holdLatencyChangesUntilPrepare();
    noteEnd = dynamic_cast<torvel::EveryNoteEnd*> (processor.get());
    latencyReportedToHost = processor->getLatencySamples();
    processor->addListener (this);

    eventLoop = std::make_unique<ClapHostEventLoop> (host, *messageLoop);
    eventLoop->start();
    return true;
}

void ClapPlugin::teardown()
{
    if (gui != nullptr)
        gui->destroy();

    if (eventLoop != nullptr)
        eventLoop->stop();

    if (processor != nullptr)
    {
        processor->removeListener (this);
        if (isActive.exchange (false))
            processor->releaseResources();
        processor->setPlayHead (nullptr);
    }

    gui.reset();
    latencyHold = nullptr;
    noteEnd = nullptr;
    processor.reset();
    renderer.reset();
    outbox.reset();
    parameters.reset();
    eventLoop.reset();
}

void ClapPlugin::destroy (ClapPlugin* instance)
{
    {
        const ClapMessageLoop::MainThreadScope scope (*instance->messageLoop);
        instance->teardown();
    }
    // Drops this instance's hold on the message loop and on JUCE; the last instance stops the
    // loop's thread and shuts JUCE down here, on the main thread.
    delete instance;
}

bool ClapPlugin::activate (double newSampleRate, std::uint32_t, std::uint32_t maxFrames)
{
    if (processor == nullptr || isActive.load())
        return false;

    const int maxBlockSize = maxFrames == 0 ? defaultBlockSize : static_cast<int> (juce::jmin<std::uint32_t> (maxFrames, maxPreparedBlockSize));
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 44100.0;

    {
        struct ActivatingMark
        {
            std::atomic<bool>& flag;
            explicit ActivatingMark (std::atomic<bool>& f)
                : flag (f)
            {
                flag.store (true);
            }
            ~ActivatingMark() { flag.store (false); }
        } const activating { isActivating };

        processor->setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
        processor->prepareToPlay (sampleRate, maxBlockSize);
        renderer->prepare (sampleRate, maxBlockSize);
    }

    // The latency may change only while activating: the host hears of it now.
    latencyRestartPending.store (false);
    restartAskedForHeldChange.store (false);
    const int latency = processor->getLatencySamples();
    if (latency != latencyReportedToHost)
    {
        latencyReportedToHost = latency;
        host.latencyChanged();
    }

    isActive.store (true);
    return true;
}

void ClapPlugin::deactivate()
{
    if (processor == nullptr || ! isActive.exchange (false))
        return;

    processor->releaseResources();
}

bool ClapPlugin::startProcessing() noexcept
{
    // Nothing to start: the processor was made ready in activate.
    return isActive.load();
}

void ClapPlugin::stopProcessing() noexcept
{
}

void ClapPlugin::reset() noexcept
{
    if (processor == nullptr)
        return;

    guardedCall ([this] {
        const juce::ScopedLock lock (processor->getCallbackLock());
        processor->reset();
    });
    // A reset silences every voice: the notes the host gave (those that sound, as far as the
    // renderer knows), and the processor's own end of whatever else sounds or holds (keys the
    // sustain pedal holds and the pedal itself, the on-screen keyboard's, the reverb's tail).
    renderer->endSoundingNotes();
    if (noteEnd != nullptr)
        noteEnd->endEveryNote();
}

clapabi::clap_process_status ClapPlugin::process (const clapabi::clap_process& processData) noexcept
{
    if (processor == nullptr || ! isActive.load())
        return clapabi::CLAP_PROCESS_ERROR;

    const auto status = renderer->process (processData);
    requestRestartForHeldChange();
    return status;
}

const void* ClapPlugin::getExtension (const char* id) const noexcept
{
    return ClapExtensions::find (id, processor == nullptr || processor->hasEditor());
}

void ClapPlugin::onMainThread()
{
    if (processor == nullptr)
        return;

    const ClapMessageLoop::MainThreadScope scope (*messageLoop);
    eventLoop->handleDeferredWork();

    if (latencyRestartPending.exchange (false) && isActive.load())
    {
        if (processor->getLatencySamples() != latencyReportedToHost || (latencyHold != nullptr && latencyHold->isChangeWaitingForPrepare()))
            host.requestRestart();
        else
            restartAskedForHeldChange.store (false); // the change was taken back: a later one asks again
    }

    if (dirtyPending.exchange (false))
        host.markDirty();

    if (rescanPending.exchange (false))
        host.rescanParameters (clapabi::CLAP_PARAM_RESCAN_VALUES | clapabi::CLAP_PARAM_RESCAN_TEXT | (isActive.load() ? 0u : clapabi::CLAP_PARAM_RESCAN_INFO));
}

void ClapPlugin::flushParameters (const clapabi::clap_input_events* in, const clapabi::clap_output_events* out) noexcept
{
    if (renderer == nullptr)
        return;

    renderer->flush (in, out);
    requestRestartForHeldChange();
}

std::uint32_t ClapPlugin::latencySamples() const noexcept
{
    if (processor == nullptr)
        return 0;

    // While active the host keeps the latency it was told in activate, until the next activate.
    return static_cast<std::uint32_t> (juce::jmax (0, isActive.load() ? latencyReportedToHost : processor->getLatencySamples()));
}

std::uint32_t ClapPlugin::tailSamples() const noexcept
{
    const double seconds = processor != nullptr ? processor->getTailLengthSeconds() : 0.0;
    if (std::isinf (seconds) && seconds > 0.0)
        return UINT32_MAX; // an endless tail

    if (! std::isfinite (seconds) || seconds <= 0.0)
        return 0;

    return static_cast<std::uint32_t> (juce::jmin (std::round (seconds * sampleRate), static_cast<double> (UINT32_MAX - 1)));
}

bool ClapPlugin::setRenderMode (clapabi::clap_plugin_render_mode mode) noexcept
{
    if (processor == nullptr || (mode != clapabi::CLAP_RENDER_REALTIME && mode != clapabi::CLAP_RENDER_OFFLINE))
        return false;

    processor->setNonRealtime (mode == clapabi::CLAP_RENDER_OFFLINE);
    return true;
}

bool ClapPlugin::saveState (const clapabi::clap_ostream& stream)
{
    return processor != nullptr && ClapStateStreams::save (*processor, stream);
}

bool ClapPlugin::loadState (const clapabi::clap_istream& stream)
{
    if (processor == nullptr)
        return false;

    bool loaded = false;
    {
        const juce::ScopedValueSetter<bool> loading (isLoadingStateHere, true);
        loaded = ClapStateStreams::load (*processor, stream);
    }

    if (loaded)
    {
        host.rescanParameters (clapabi::CLAP_PARAM_RESCAN_VALUES);
        // A state that changes a held setting ("Oversampling") while active needs the activation
        // that brings it: asked for now, on this main thread, not at the next process or flush.
        if (latencyHold != nullptr && isActive.load() && latencyHold->isChangeWaitingForPrepare() && ! restartAskedForHeldChange.exchange (true))
            host.requestRestart();
    }
    return loaded;
}

void ClapPlugin::requestRestartForHeldChange() noexcept
{
    // The host is asked from the main thread; the request travels there as a callback request.
    if (latencyHold != nullptr && isActive.load() && latencyHold->isChangeWaitingForPrepare() && ! restartAskedForHeldChange.exchange (true))
    {
        latencyRestartPending.store (true);
        host.requestCallback();
    }
}

void ClapPlugin::requestFlushIfOutsideProcessing() noexcept
{
    // Inside process or flush the change leaves with that very call.
    if (! ClapRenderer::isInsideHostCall())
        host.requestParameterFlush();
}

void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    if (isLoadingStateHere || outbox == nullptr)
        return;

    outbox->valueChanged (index);
    requestFlushIfOutsideProcessing();
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (isLoadingStateHere || outbox == nullptr)
        return;

    outbox->gestureBegan (index);
    requestFlushIfOutsideProcessing();
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (isLoadingStateHere || outbox == nullptr)
        return;

    outbox->gestureEnded (index);
    requestFlushIfOutsideProcessing();
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    bool needsMainThread = false;

    // While activating, activate itself reports the new latency.
    if (details.latencyChanged && isActive.load() && ! isActivating.load())
    {
        latencyRestartPending.store (true);
        needsMainThread = true;
    }

    if (details.nonParameterStateChanged)
    {
        dirtyPending.store (true);
        needsMainThread = true;
    }

    if (details.parameterInfoChanged)
    {
        rescanPending.store (true);
        needsMainThread = true;
    }

    if (needsMainThread)
        host.requestCallback();
}
} // namespace clapadapter
