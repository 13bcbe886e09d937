#pragma once

#include "ClapAbi.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace clapadapter
{
/** The host's transport of the current block as a juce::AudioPlayHead. Each field the host marks
    as present is passed on (tempo, beat and second positions, loop, bar, time signature, play and
    record state); a block without transport gives no position at all, so the processor falls back
    to its own tempo. Set and read on the audio thread. */
class ClapPlayHead final : public juce::AudioPlayHead
{
public:
    /** Takes the transport of the next block; null when the host gave none. */
    void setTransport (const clapabi::clap_event_transport* transport, double sampleRate) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    clapabi::clap_event_transport current{};
    bool hasTransport = false;
    double sampleRate = 44100.0;
};
} // namespace clapadapter
