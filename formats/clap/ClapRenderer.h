#pragma once

#include "ClapMidiInput.h"
#include "ClapParameterOutbox.h"
#include "ClapParameters.h"
#include "ClapPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace clapadapter
{
/** Runs the processor for the host's process and flush calls.

    A process call applies the host's events in time order (parameter values, transport changes,
    notes and MIDI at their sample offsets), renders the processor into the host's stereo output
    port, and reports the plug-in's own parameter changes back. A block longer than the prepared
    maximum is rendered in slices, each with the events that fall inside it, so no buffer is ever
    overrun; a slice whose MIDI fills the room prepared for it is cut at the event that no longer
    fits (one sample later when the room filled on the part's first sample), so every event is
    played. A call of no frames plays its events as a slice of no samples.
    An output port with fewer than two channels gets the left channel of a stereo render
    made in a scratch buffer; channels beyond two are cleared. The processor's callback lock is
    held around each render, as JUCE's own plug-in clients do, and a suspended processor renders
    silence. Audio thread, except prepare. */
class ClapRenderer
{
public:
    ClapRenderer (juce::AudioProcessor& processorToUse, const ClapParameters& parametersToUse, ClapParameterOutbox& outboxToUse);

    /** Sizes the scratch buffer and the MIDI storage. Main thread (activate). */
    void prepare (double sampleRate, int maxBlockSize);

    clapabi::clap_process_status process (const clapabi::clap_process& process) noexcept;

    /** Parameter events outside processing: host values in, the plug-in's own changes out. */
    void flush (const clapabi::clap_input_events* in, const clapabi::clap_output_events* out) noexcept;

    /** After a reset: the next block starts with a note-off for every note still sounding, since
        a reset must silence every voice and a processor's own reset need not end its notes.
        Audio thread. */
    void endSoundingNotes() noexcept { notesToEnd = true; }

    juce::AudioPlayHead& playHead() noexcept { return transport; }

    /** True on a thread that is inside process or flush: the plug-in's parameter changes made there
        go out with that call, so the host need not be asked for a flush. */
    static bool isInsideHostCall() noexcept;

    /** Short messages the MIDI storage holds per slice. */
    static constexpr int maxMidiMessagesPerSlice = 8192;

private:
    /** False when a MIDI event found its slice's MIDI room full and was not taken. */
    bool handleEvent (const clapabi::clap_event_header& event, int sampleOffset) noexcept;
    void applyParameterEvents (const clapabi::clap_input_events* in) noexcept;
    void renderSlice (const clapabi::clap_audio_buffer* output, int start, int length) noexcept;
    void runProcessor (juce::AudioBuffer<float>& buffer) noexcept;

    juce::AudioProcessor& processor;
    const ClapParameters& parameters;
    ClapParameterOutbox& outbox;
    ClapMidiInput midiInput;
    ClapPlayHead transport;
    juce::AudioBuffer<float> scratch;
    double sampleRate = 44100.0;
    int maxBlockSize = 0;
    bool notesToEnd = false;
};
} // namespace clapadapter
