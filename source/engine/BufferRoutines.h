#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace torvel
{
/** Copies the first numSamples of channel 0 of src into channel 0 of dst. Audio thread, no allocation. */
void copyFirstChannel (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, int numSamples) noexcept;
} // namespace torvel
