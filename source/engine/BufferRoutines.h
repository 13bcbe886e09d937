#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace torvel
{
/** Stateless copy, mix and fade routines on juce::AudioBuffer<float>. The stereo routines touch
    channels 0 and 1 only, so their buffers need two channels of at least numSamples samples; a
    numSamples of 0 or less changes nothing. Called on the thread that owns the buffers (the audio
    thread for copyFirstChannel); none of them allocates except trimAndFade. */

/** dst channel 0 = src channel 0 for numSamples samples; one channel each is enough. */
void copyFirstChannel (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, int numSamples) noexcept;

/** dst channels 0 and 1 = src channels 0 and 1. */
void copyStereo (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, int numSamples) noexcept;

/** dst channel c += src channel c for c = 0, 1. */
void addStereo (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, int numSamples) noexcept;

/** dst channel c = a channel c + b channel c for c = 0, 1. */
void sumStereo (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int numSamples) noexcept;

/** dst channel c = dst channel c * dstGain + src channel c * srcGain for c = 0, 1. */
void mixStereo (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, int numSamples, float dstGain, float srcGain) noexcept;

/** As mixStereo on channel 0 only. */
void mixFirstChannel (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, int numSamples, float dstGain, float srcGain) noexcept;

/** Returns a new buffer with the section start .. end (fractions 0 to 1 of the source length) of
    channels 0 and 1 of src, faded in over the fraction fadeIn of the section and out over fadeOut.
    A curve of 0.5 is linear and fades every channel; below 0.5 the gain moves fast at the quiet end,
    above 0.5 slowly (exponential segments down to a ratio of 1e-6 at curve 0 or 1); the curved
    shapes fade channels 0 and 1 of a stereo buffer and channel 0 otherwise. Arguments are limited to
    0 .. 1; a section is at least one sample long. Allocates: not for the audio thread. */
juce::AudioBuffer<float> trimAndFade (const juce::AudioBuffer<float>& src,
                                      float start,
                                      float end,
                                      float fadeIn,
                                      float fadeInCurve,
                                      float fadeOut,
                                      float fadeOutCurve);
} // namespace torvel
