#pragma once

#include "engine/SvfFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The steps that shape an impulse response before it is convolved: normalisation, a linear
    fade-in, trimming, speed change and resampling, reversal and filtering. Each works on a
    juce::AudioBuffer in place or into a destination and keeps every index inside the buffers it is
    given. They allocate only where they size a destination; never for the audio thread. */
namespace torvel::responseshaping
{
/** Gain that gives channel 0 (and channel 1, when useSecondChannel, taking the smaller gain) unit
    energy, limited to 0.005 .. 2: squares formed in single precision and summed in double. A
    silent channel gives the upper limit. */
/** Brings in the memory of a buffer just sized, before it is written, in one go and in huge pages
    where it spans them (a long response's buffers are megabytes). Contents unchanged. */
void bringIn (const juce::AudioBuffer<float>& buffer) noexcept;

float normalisationGain (const juce::AudioBuffer<float>& buffer, bool useSecondChannel) noexcept;

/** Multiplies samples 0 .. fadeInSamples - 1 of every channel by 0, 1/n, 2/n, ... (single
    precision steps); nothing for 0 or less, and never past the end of the buffer. */
void applyLinearFadeIn (juce::AudioBuffer<float>& buffer, int fadeInSamples) noexcept;

struct Range
{
    int first = 0;
    int length = 0;
};

/** The kept part of a response of n samples for trim fractions start and end (a negative end
    means 1). An empty or inverted range is widened by 1e-5; a range that still rounds to nothing
    keeps 1 sample of short responses (64 or fewer samples) and 64 otherwise. The range always lies
    inside 0 .. n: the window is moved back when fewer samples remain after its start. */
Range trimRange (int n, float start, float end) noexcept;

/** Length factor of the speed setting: 0.5 keeps the length, 0 makes it 8 times longer, 1 half
    as long (speed limited to 0 .. 1). */
float lengthFactorForSpeed (float speed) noexcept;

/** Resamples channels 0 and (when useSecondChannel) 1 of source into destination by the speed
    ratio (input samples per output sample) with Lagrange interpolation, producing
    ceil (source length / ratio) samples, and scales the result by the ratio so that the
    convolution keeps its overall gain. Reads beyond the source end as silence. */
void resample (std::array<juce::LagrangeInterpolator, 2>& interpolators,
               const juce::AudioBuffer<float>& source,
               juce::AudioBuffer<float>& destination,
               double ratio,
               bool useSecondChannel);

/** Reverses every channel in place over the whole buffer. */
void reverseChannels (juce::AudioBuffer<float>& buffer) noexcept;

/** Low-passes the first `length` samples of channels 0 and 1 in place with a fresh filter at the
    cut-off (default kind and resonance), each channel on its own filter state. */
void runAttackFilter (SvfFilter& filter, juce::AudioBuffer<float>& buffer, double sampleRate, float cutoffHz, int length) noexcept;

/** Runs the tone filters over the whole buffer in place: modes 0 .. 7 are low-pass, high-pass,
    normalised band-pass and notch, each with one (even mode) or two (odd mode) stages. */
void runToneFilters (std::array<SvfFilter, 2>& filters,
                     juce::AudioBuffer<float>& buffer,
                     bool useSecondChannel,
                     double sampleRate,
                     int mode,
                     float cutoffHz,
                     float resonance) noexcept;
} // namespace torvel::responseshaping
