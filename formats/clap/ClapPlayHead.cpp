/*
 * Holds a copy of the block's transport and translates it into JUCE's position on request.
 * setTransport has to run before the processor asks for the position in that block. getPosition
 * then leaves unset the optional fields whose flag is missing, and converts fixed-point beats and
 * seconds by dividing by their scale factors.
 */
#include "ClapPlayHead.h"

#include <cmath>

namespace clapadapter
{
namespace
{
double beats (clapabi::clap_beattime value) noexcept
{
    return static_cast<double> (value) / static_cast<double> (clapabi::CLAP_BEATTIME_FACTOR);
}

double seconds (clapabi::clap_sectime value) noexcept
{
    return static_cast<double> (value) / static_cast<double> (clapabi::CLAP_SECTIME_FACTOR);
}
} // namespace

void ClapPlayHead::setTransport (const clapabi::clap_event_transport* transport, double rate) noexcept
{
    hasTransport = transport != nullptr;
    // The copy means the host's pointer is not needed after this call. On null the old copy
    // remains, but hasTransport hides it.
    if (hasTransport)
        current = *transport;
    sampleRate = rate;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    if (! hasTransport)
        return {};

    using namespace clapabi;
    const auto flags = current.flags;
    PositionInfo info;

    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 && std::isfinite (current.tempo))
        info.setBpm (current.tempo);

    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0 && current.tsig_num > 0 && current.tsig_denom > 0)
        info.setTimeSignature (TimeSignature{ current.tsig_num, current.tsig_denom });

    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        info.setPpqPosition (beats (current.song_pos_beats));
        info.setPpqPositionOfLastBarStart (beats (current.bar_start));
        info.setBarCount (current.bar_number);

        // The loop points are in beats, so they need the beat timeline; the looping state below is
        // reported without it.
        if ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0)
            info.setLoopPoints (LoopPoints{ beats (current.loop_start_beats), beats (current.loop_end_beats) });
    }

    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        const double position = seconds (current.song_pos_seconds);
        info.setTimeInSeconds (position);
        // Adding 0.5 before floor rounds to the nearest sample on both sides of zero: 0.25 s at
        // 44100 Hz gives 11025, and -1.2 samples gives -1.
        info.setTimeInSamples (static_cast<std::int64_t> (std::floor (position * sampleRate + 0.5)));
    }

    info.setIsPlaying ((flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
    info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);
    return info;
}
} // namespace clapadapter
