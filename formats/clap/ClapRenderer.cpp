#include "ClapRenderer.h"

#include <utility>

namespace clapadapter
{
namespace
{
// Trivially destructible, so it leaves nothing behind when the library is unloaded.
thread_local bool insideHostCall = false;

struct HostCallMark
{
    HostCallMark() noexcept { insideHostCall = true; }
    ~HostCallMark() { insideHostCall = false; }
};

std::uint32_t eventCount (const clapabi::clap_input_events* in) noexcept
{
    return in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;
}
} // namespace

bool ClapRenderer::isInsideHostCall() noexcept
{
    return insideHostCall;
}

ClapRenderer::ClapRenderer (juce::AudioProcessor& processorToUse, const ClapParameters& parametersToUse, ClapParameterOutbox& outboxToUse)
    : processor (processorToUse)
    , parameters (parametersToUse)
    , outbox (outboxToUse)
{
}

void ClapRenderer::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = newSampleRate;
    maxBlockSize = newMaxBlockSize;
    scratch.setSize (2, maxBlockSize, false, true, false);
    midiInput.prepare (maxMidiMessagesPerSlice);
    notesToEnd = false;
    transport.setTransport (nullptr, sampleRate);
}

bool ClapRenderer::handleEvent (const clapabi::clap_event_header& event, int sampleOffset) noexcept
{
    if (event.space_id != clapabi::CLAP_CORE_EVENT_SPACE_ID)
        return true;

    if (event.type == clapabi::CLAP_EVENT_PARAM_VALUE && event.size >= sizeof (clapabi::clap_event_param_value))
        parameters.applyValueEvent (reinterpret_cast<const clapabi::clap_event_param_value&> (event));
    else if (event.type == clapabi::CLAP_EVENT_TRANSPORT && event.size >= sizeof (clapabi::clap_event_transport))
        transport.setTransport (&reinterpret_cast<const clapabi::clap_event_transport&> (event), sampleRate);
    else
        return midiInput.add (event, sampleOffset);
    return true;
}

void ClapRenderer::applyParameterEvents (const clapabi::clap_input_events* in) noexcept
{
    const auto count = eventCount (in);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto* event = in->get (in, i);
        if (event != nullptr && event->space_id == clapabi::CLAP_CORE_EVENT_SPACE_ID && event->type == clapabi::CLAP_EVENT_PARAM_VALUE && event->size >= sizeof (clapabi::clap_event_param_value))
            parameters.applyValueEvent (*reinterpret_cast<const clapabi::clap_event_param_value*> (event));
    }
}

clapabi::clap_process_status ClapRenderer::process (const clapabi::clap_process& process) noexcept
{
    if (maxBlockSize <= 0)
        return clapabi::CLAP_PROCESS_ERROR;

    const HostCallMark mark;
    const juce::ScopedNoDenormals noDenormals;

    transport.setTransport (process.transport, sampleRate);

    const auto* output = process.audio_outputs_count > 0 ? process.audio_outputs : nullptr;
    const auto* in = process.in_events;
    const auto numEvents = eventCount (in);
    const auto frames = static_cast<int> (juce::jmin<std::uint32_t> (process.frames_count, INT32_MAX));

    // A call of no frames is one slice of no samples: every event in it takes effect, as the
    // processor plays the MIDI of a block of no samples.
    std::uint32_t nextEvent = 0;
    int start = 0;
    do
    {
        const int end = start + juce::jmin (maxBlockSize, frames - start);
        const bool isLastSlice = end >= frames;
        int sliceStart = start;
        midiInput.clear();

        if (std::exchange (notesToEnd, false))
            midiInput.endAllNotes (0);

        // Events arrive sorted by time; one that lies before the slice (out of order) plays at its
        // start, and one past the block's end plays in its last sample.
        while (nextEvent < numEvents)
        {
            const auto* event = in->get (in, nextEvent);
            if (event != nullptr)
            {
                const auto time = static_cast<std::int64_t> (event->time);
                if (! isLastSlice && time >= end)
                    break;

                const auto at = static_cast<int> (juce::jlimit<std::int64_t> (sliceStart, juce::jmax (sliceStart, end - 1), time));
                if (! handleEvent (*event, at - sliceStart))
                {
                    // The MIDI room is full: the samples before this event play with what the room
                    // holds, and the rest of the slice starts at the event with the room empty. When
                    // the room filled up on the part's first sample, that sample plays alone and the
                    // event moves to the next one; only on the slice's last sample does a part of no
                    // samples carry the MIDI. No event is dropped, and nothing is allocated.
                    const int cut = at > sliceStart || sliceStart + 1 >= end ? at : sliceStart + 1;
                    renderSlice (output, sliceStart, cut - sliceStart);
                    sliceStart = cut;
                    midiInput.clear();
                    handleEvent (*event, 0);
                }
            }
            ++nextEvent;
        }

        renderSlice (output, sliceStart, end - sliceStart);
        start = end;
    } while (start < frames);

    if (output != nullptr)
        process.audio_outputs[0].constant_mask = 0;

    if (process.out_events != nullptr)
        outbox.writeTo (*process.out_events, 0);

    return clapabi::CLAP_PROCESS_CONTINUE;
}

void ClapRenderer::flush (const clapabi::clap_input_events* in, const clapabi::clap_output_events* out) noexcept
{
    const HostCallMark mark;
    applyParameterEvents (in);

    if (out != nullptr)
        outbox.writeTo (*out, 0);
}

void ClapRenderer::runProcessor (juce::AudioBuffer<float>& buffer) noexcept
{
    // The processor's state reader holds this lock while it applies a chunk.
    const juce::ScopedLock lock (processor.getCallbackLock());

    if (processor.isSuspended())
    {
        buffer.clear();
        return;
    }

    // An exception must not cross into the host; the block is then silent.
    try
    {
        processor.processBlock (buffer, midiInput.buffer());
    }
    catch (...)
    {
        buffer.clear();
    }
}

void ClapRenderer::renderSlice (const clapabi::clap_audio_buffer* output, int start, int length) noexcept
{
    float** hostChannels = output != nullptr ? output->data32 : nullptr;
    const int numHostChannels = hostChannels != nullptr ? static_cast<int> (output->channel_count) : 0;
    auto hostChannel = [&] (int channel) -> float* {
        return channel < numHostChannels && hostChannels[channel] != nullptr ? hostChannels[channel] + start : nullptr;
    };

    if (hostChannel (0) != nullptr && hostChannel (1) != nullptr)
    {
        float* channels[] = { hostChannel (0), hostChannel (1) };
        juce::AudioBuffer<float> view (channels, 2, length);
        runProcessor (view);
    }
    else
    {
        juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), 2, length);
        runProcessor (view);

        if (auto* left = hostChannel (0))
            juce::FloatVectorOperations::copy (left, view.getReadPointer (0), length);
        if (auto* right = hostChannel (1))
            juce::FloatVectorOperations::copy (right, view.getReadPointer (1), length);
    }

    for (int channel = 2; channel < numHostChannels; ++channel)
        if (auto* extra = hostChannel (channel))
            juce::FloatVectorOperations::clear (extra, length);
}
} // namespace clapadapter
