#pragma once

#include "ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace clapadapter
{
/** The processor's state through the host's streams, byte for byte the chunk that
    getStateInformation writes. Streams may move fewer bytes per call than asked; both directions
    loop until done. Main thread. */
namespace ClapStateStreams
{
/** Largest chunk accepted on load. The organ's state is a few kilobytes of XML; a stream that
    runs on past this is not one of ours. */
inline constexpr std::int64_t maxStateBytes = 64 * 1024 * 1024;

/** Writes the whole state; false when the stream fails or stops accepting bytes. */
bool save (juce::AudioProcessor& processor, const clapabi::clap_ostream& stream);

/** Reads the stream to its end and hands the bytes to the processor; nothing is applied when the
    stream reports an error or runs past maxStateBytes. False as well when the processor refuses
    the state (a processor that implements torvel::CheckedStateRestore can say so). */
bool load (juce::AudioProcessor& processor, const clapabi::clap_istream& stream);
} // namespace ClapStateStreams
} // namespace clapadapter
