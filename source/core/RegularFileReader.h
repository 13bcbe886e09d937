#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace torvel
{
/** Reads a whole file that comes from outside (a settings store, the MIDI-learn map, a preset)
    without ever waiting and without reading without end: only a regular file (a symbolic link is
    followed, and its target must be one) of at most maxBytes is read. A FIFO, a device such as
    /dev/zero, a folder, a missing or unreadable file, or a file above maxBytes gives nothing.
    The file is opened non-blocking and checked through the opened descriptor, so what is read is
    what was checked. Any thread; it touches nothing but the file. */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, std::size_t maxBytes);
} // namespace torvel
