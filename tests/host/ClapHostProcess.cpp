/*
 * Takes the plug-in through activation, block processing, parameter flushes and release.
 * Activation and deactivation run on the calling thread, while starting, stopping, resetting and
 * processing go through the audio thread. Queued parameter events leave with the next flush or
 * processed block, whichever comes first. What the plug-in sends back gathers in outputEvents,
 * under the lock, until it is taken. The flags isActive and isProcessing decide which calls are
 * allowed at a given moment.
 */
#include "ClapHost.h"

#include "ClapHostInternals.h"

#include <algorithm>
#include <string>
#include <utility>

namespace hosttest
{
using namespace clapdetail;

bool ClapInstance::isAudioThread() const noexcept
{
    return std::this_thread::get_id() == audioThread->id();
}

void ClapInstance::runOnAudioThread (const std::function<void()>& function)
{
    audioThread->call (function);
}

// Without the params extension this returns early and the queued events stay pending.
void ClapInstance::flushParameters()
{
    const auto* params = extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS);
    if (params == nullptr)
        return;

    EventList in;
    for (const auto& event : pendingParameterEvents)
        in.events.push_back (&event.header);
    OutputList out { outputEvents, lock };

    auto flush = [&] { params->flush (plugin, &in.list, &out.list); };
    // CLAP wants flush on the audio thread while the plug-in is active and on the main thread
    // otherwise.
    if (isActive)
        runOnAudioThread (flush);
    else
        flush();
    pendingParameterEvents.clear();
}

// The exchange leaves an empty vector behind, so an event is handed out once.
std::vector<ClapOutputEvent> ClapInstance::takeOutputEvents()
{
    const std::lock_guard<std::mutex> guard (lock);
    return std::exchange (outputEvents, {});
}

// Flushes first so that edits the plug-in has not yet reported are included. This drains
// outputEvents, so a later takeOutputEvents() will not see the events counted here.
HostEdits ClapInstance::takeHostEdits()
{
    flushParameters();

    HostEdits edits;
    for (const auto& event : takeOutputEvents())
    {
        edits.gesturesBegun += event.type == clapabi::CLAP_EVENT_PARAM_GESTURE_BEGIN ? 1 : 0;
        edits.gesturesEnded += event.type == clapabi::CLAP_EVENT_PARAM_GESTURE_END ? 1 : 0;
        edits.valuesReported += event.type == clapabi::CLAP_EVENT_PARAM_VALUE ? 1 : 0;
    }

    // Locked only now, because flushParameters() and takeOutputEvents() take the same
    // non-recursive mutex.
    const std::lock_guard<std::mutex> guard (lock);
    // countedRescans is kept between calls: with 5 rescans noted and 3 already counted, only
    // entries 3 and 4 are examined.
    for (; countedRescans < noticed.rescans.size(); ++countedRescans)
        edits.valueRescans += (noticed.rescans[countedRescans] & clapabi::CLAP_PARAM_RESCAN_VALUES) != 0 ? 1 : 0;
    // Gives the marks since the last call: with 7 noted and 4 counted before, the result is 3 and
    // the stored count becomes 7.
    edits.dirtyMarks = noticed.markDirty - std::exchange (countedDirtyMarks, noticed.markDirty);
    return edits;
}

// Activation and processing -------------------------------------------------------------------------

bool ClapInstance::prepare (double newSampleRate, int newMaxBlockSize, int numOutputChannels)
{
    // CLAP allows activate only on an inactive plug-in, so an earlier activation is undone first.
    release();
    sampleRate = newSampleRate;
    maxBlockSize = newMaxBlockSize;
    outputChannels = numOutputChannels;

    isActivating = true;
    isActive = plugin->activate (plugin, sampleRate, 1, static_cast<std::uint32_t> (std::max (1, maxBlockSize)));
    if (isActive)
        if (const auto* latency = extension<clapabi::clap_plugin_latency> (clapabi::CLAP_EXT_LATENCY))
            lastLatency = static_cast<int> (latency->get (plugin));
    // The baseline latencySamples() compares against. If activation failed, it is the last latency
    // known from before.
    latencyAtActivation = lastLatency;
    isActivating = false;

    if (! isActive)
        return false;

    // If start_processing refuses, prepare() returns false but the plug-in stays active; release()
    // then skips stop_processing and still deactivates.
    runOnAudioThread ([this] { isProcessing = plugin->start_processing (plugin); });
    return isProcessing;
}

// Processing has to stop before deactivation. Both flags end up false, so a second call does
// nothing.
void ClapInstance::release()
{
    if (isProcessing)
        runOnAudioThread ([this] { plugin->stop_processing (plugin); });
    isProcessing = false;

    if (isActive)
        plugin->deactivate (plugin);
    isActive = false;
}

bool ClapInstance::restartAsRequested()
{
    // The exchange comes first, so a request is used up even when the plug-in is inactive and no
    // restart follows.
    if (! restartRequested.exchange (false) || ! isActive)
        return false;

    restart();
    return true;
}

void ClapInstance::restart()
{
    ++noticed.restartsPerformed;
    prepare (sampleRate, maxBlockSize, outputChannels);
}

void ClapInstance::resetPlugin()
{
    if (isActive)
        runOnAudioThread ([this] { plugin->reset (plugin); });
}

void ClapInstance::setTransport (const Transport& newTransport)
{
    transport = newTransport;
}

bool ClapInstance::process (std::vector<std::vector<float>>& outputs, int numSamples, const std::vector<MidiEvent>& events)
{
    std::vector<AnyEvent> converted;
    converted.reserve (events.size());
    for (const auto& event : events)
        converted.push_back (toClapEvent (event));

    std::vector<const clapabi::clap_event_header*> pointers;
    // Addresses are taken once converted is complete, since a growing vector could move its
    // elements.
    for (const auto& event : converted)
        pointers.push_back (&event.header);

    return processEvents (outputs, numSamples, pointers) != clapabi::CLAP_PROCESS_ERROR;
}

// The caller's events are passed by address and must stay alive until this returns. outputs is
// resized to the prepared channel count, whatever size it came with.
clapabi::clap_process_status ClapInstance::processEvents (std::vector<std::vector<float>>& outputs,
                                                          int numSamples,
                                                          const std::vector<const clapabi::clap_event_header*>& events)
{
    if (! isActive)
        return clapabi::CLAP_PROCESS_ERROR;

    EventList in;
    for (const auto& event : pendingParameterEvents)
        in.events.push_back (&event.header);
    in.events.insert (in.events.end(), events.begin(), events.end());
    // CLAP requires events in time order. The stable sort keeps insertion order for equal times,
    // so a pending parameter event at 0 comes before a note at 0, while a note at 10 follows both.
    std::stable_sort (in.events.begin(), in.events.end(), [] (auto* a, auto* b) { return a->time < b->time; });

    // A host's buffers hold whatever was there before; the plug-in must write every sample.
    outputs.resize (static_cast<std::size_t> (outputChannels));
    std::vector<float*> channels;
    for (auto& channel : outputs)
    {
        channel.assign (static_cast<std::size_t> (numSamples), unwrittenSample);
        // Taken after assign, which may reallocate the channel's storage.
        channels.push_back (channel.data());
    }

    clapabi::clap_audio_buffer output {};
    output.data32 = channels.data();
    output.channel_count = static_cast<std::uint32_t> (channels.size());

    clapabi::clap_event_transport clapTransport {};
    clapTransport.header = headerOf (sizeof (clapTransport), 0, clapabi::CLAP_EVENT_TRANSPORT);
    clapTransport.flags = clapabi::CLAP_TRANSPORT_HAS_TEMPO | clapabi::CLAP_TRANSPORT_IS_PLAYING;
    clapTransport.tempo = transport.tempo;
    clapTransport.tsig_num = 4;
    clapTransport.tsig_denom = 4;

    OutputList out { outputEvents, lock };
    clapabi::clap_process data {};
    data.steady_time = steadyTime;
    data.frames_count = static_cast<std::uint32_t> (numSamples);
    data.transport = transport.hasTransport ? &clapTransport : nullptr;
    data.audio_outputs = &output;
    data.audio_outputs_count = 1;
    data.in_events = &in.list;
    data.out_events = &out.list;

    clapabi::clap_process_status status = clapabi::CLAP_PROCESS_ERROR;
    // Capturing locals by reference works because the call waits for the job. beforeProcess runs
    // on the audio thread too, immediately before the block.
    runOnAudioThread ([&] {
        if (beforeProcess)
            beforeProcess();
        status = plugin->process (plugin, &data);
    });
    // Cleared only after processing, because the input list points into this container.
    pendingParameterEvents.clear();
    // Running position for steady_time: after two blocks of 256, the third starts at 512.
    steadyTime += numSamples;
    return status;
}

int ClapInstance::latencySamples()
{
    // The latency may only be read while active; inactive, the value read at activation stands.
    // It may change only during activate: the host's delay compensation holds until the next one.
    if (isActive)
        if (const auto* latency = extension<clapabi::clap_plugin_latency> (clapabi::CLAP_EXT_LATENCY))
            lastLatency = static_cast<int> (latency->get (plugin));
    // With 64 at activation and 128 now, a violation is recorded and 128 is still returned. The
    // baseline is not moved, so asking again reports it again.
    if (isActive && lastLatency != latencyAtActivation)
        violation ("latency.get answered " + std::to_string (lastLatency) + " while active, " + std::to_string (latencyAtActivation) + " at activation");
    return lastLatency;
}

bool ClapInstance::takeLatencyChangedNotice()
{
    serviceMainThread();
    // Reading also clears the notice, so one notice is reported once.
    return latencyNotice.exchange (false);
}

double ClapInstance::tailSeconds()
{
    const auto* tail = extension<clapabi::clap_plugin_tail> (clapabi::CLAP_EXT_TAIL);
    // The plug-in answers in samples: 24000 at 48000 Hz gives 0.5 s. Without the extension the
    // tail is 0.
    return tail != nullptr ? tail->get (plugin) / sampleRate : 0.0;
}

} // namespace hosttest
