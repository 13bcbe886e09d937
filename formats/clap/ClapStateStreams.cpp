#include "ClapStateStreams.h"

#include "core/CheckedStateRestore.h"

namespace clapadapter::ClapStateStreams
{
namespace
{
constexpr std::size_t readChunkBytes = 64 * 1024;
// A stream that keeps accepting nothing is treated as failed rather than spun on forever.
constexpr int maxEmptyWrites = 16;
} // namespace

bool save (juce::AudioProcessor& processor, const clapabi::clap_ostream& stream)
{
    if (stream.write == nullptr)
        return false;

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    const auto* data = static_cast<const std::uint8_t*> (state.getData());
    std::uint64_t remaining = state.getSize();
    int emptyWrites = 0;

    while (remaining > 0)
    {
        const std::int64_t written = stream.write (&stream, data, remaining);
        if (written < 0 || static_cast<std::uint64_t> (written) > remaining)
            return false;

        if (written == 0)
        {
            if (++emptyWrites > maxEmptyWrites)
                return false;
            continue;
        }

        emptyWrites = 0;
        data += written;
        remaining -= static_cast<std::uint64_t> (written);
    }
    return true;
}

bool load (juce::AudioProcessor& processor, const clapabi::clap_istream& stream)
{
    if (stream.read == nullptr)
        return false;

    // Grows geometrically, so a long stream costs linear time.
    juce::MemoryOutputStream state;
    juce::HeapBlock<std::uint8_t> chunk (readChunkBytes);

    for (;;)
    {
        const std::int64_t got = stream.read (&stream, chunk.get(), readChunkBytes);
        if (got < 0 || static_cast<std::uint64_t> (got) > readChunkBytes)
            return false;
        if (got == 0)
            break; // end of stream

        if (static_cast<std::int64_t> (state.getDataSize()) + got > maxStateBytes)
            return false;

        state.write (chunk.get(), static_cast<std::size_t> (got));
    }

    // A processor that can tell a refused state says so to the host; any other is taken at its word.
    const auto size = static_cast<int> (state.getDataSize());
    if (auto* checked = dynamic_cast<torvel::CheckedStateRestore*> (&processor))
        return checked->restoreStateInformation (state.getData(), size);

    processor.setStateInformation (state.getData(), size);
    return true;
}
} // namespace clapadapter::ClapStateStreams
