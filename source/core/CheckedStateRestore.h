#pragma once

namespace torvel
{
/** A processor that tells whether a host's state was applied. juce::AudioProcessor's
    setStateInformation cannot say so; a format adapter whose host wants to know (CLAP's
    state.load) looks for this interface on the processor and calls it instead. */
class CheckedStateRestore
{
public:
    virtual ~CheckedStateRestore() = default;

    /** Restores a host chunk as setStateInformation does; true when it was applied, false when
        it was refused and nothing changed. The thread the host chooses. */
    virtual bool restoreStateInformation (const void* data, int sizeInBytes) = 0;
};
} // namespace torvel
