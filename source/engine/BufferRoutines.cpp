#include "BufferRoutines.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace torvel
{
namespace
{
constexpr int stereoChannels = 2;
// ln (10^6): curve 0 or 1 gives an exponential segment that aims 1e-6 beyond its end value.
constexpr double curveRatioLog = 13.815511;
constexpr float linearCurve = 0.5f;

float limitFraction (float value, float whenNotFinite, float whenNegative)
{
    if (! std::isfinite (value))
        return whenNotFinite;
    if (value < 0.0f)
        return whenNegative;
    return std::min (value, 1.0f);
}

/** Gains of a fade of `length` samples written into gains[0 .. length - 1]. A fade in rises from
    gain 0 at its first sample; a fade out falls from gain 1 at its first sample. Curves other than
    0.5 are exponential segments (the shape of an attack/release envelope stage) that aim `ratio`
    beyond their end value, so they arrive there after `length` samples. */
void fadeGains (float* gains, int length, float curve, bool isFadeOut)
{
    if (curve == linearCurve)
    {
        const float step = 1.0f / static_cast<float> (length);
        for (int j = 0; j < length; ++j)
            gains[j] = isFadeOut ? 1.0f - static_cast<float> (j) * step : static_cast<float> (j) * step;
        return;
    }

    const double ratio = std::exp (-curveRatioLog * std::abs (2.0 * static_cast<double> (curve) - 1.0));
    const double coefficient = std::exp (-std::log ((1.0 + ratio) / ratio) / static_cast<double> (std::max (1, length)));

    // Below 0.5 the gain moves fast away from silence: an attack-like rise from 0 that is written
    // forwards for a fade in and backwards from the last sample for a fade out. Above 0.5 it moves
    // slowly away from silence: a release-like fall from 1, written backwards from the last sample
    // of a fade in and forwards from the first sample of a fade out.
    const bool fromSilence = curve < linearCurve;
    const bool forwards = fromSilence != isFadeOut;
    double gain = fromSilence ? 0.0 : 1.0;
    for (int n = 0; n < length; ++n)
    {
        gains[forwards ? n : length - 1 - n] = static_cast<float> (gain);
        gain = fromSilence ? std::min (1.0, gain * coefficient + (1.0 - coefficient) * (1.0 + ratio))
                           : std::max (0.0, gain * coefficient - ratio * (1.0 - coefficient));
    }
}

void applyFade (juce::AudioBuffer<float>& buffer, int firstSample, int length, float curve, bool isFadeOut)
{
    if (length <= 0)
        return;

    std::vector<float> gains (static_cast<size_t> (length));
    fadeGains (gains.data(), length, curve, isFadeOut);

    const int numChannels = buffer.getNumChannels();
    const int fadedChannels = curve == linearCurve ? numChannels : (numChannels == stereoChannels ? stereoChannels : 1);
    for (int channel = 0; channel < fadedChannels; ++channel)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel, firstSample), gains.data(), length);
}
} // namespace

void copyFirstChannel (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    juce::FloatVectorOperations::copy (dst.getWritePointer (0), src.getReadPointer (0), numSamples);
}

void copyStereo (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    for (int channel = 0; channel < stereoChannels; ++channel)
        juce::FloatVectorOperations::copy (dst.getWritePointer (channel), src.getReadPointer (channel), numSamples);
}

void addStereo (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    for (int channel = 0; channel < stereoChannels; ++channel)
        juce::FloatVectorOperations::add (dst.getWritePointer (channel), src.getReadPointer (channel), numSamples);
}

void sumStereo (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    for (int channel = 0; channel < stereoChannels; ++channel)
        juce::FloatVectorOperations::add (dst.getWritePointer (channel), a.getReadPointer (channel), b.getReadPointer (channel), numSamples);
}

void mixStereo (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, int numSamples, float dstGain, float srcGain) noexcept
{
    if (numSamples <= 0)
        return;

    for (int channel = 0; channel < stereoChannels; ++channel)
    {
        auto* out = dst.getWritePointer (channel);
        const auto* in = src.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
            out[i] = out[i] * dstGain + in[i] * srcGain;
    }
}

void mixFirstChannel (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, int numSamples, float dstGain, float srcGain) noexcept
{
    if (numSamples <= 0)
        return;

    auto* out = dst.getWritePointer (0);
    const auto* in = src.getReadPointer (0);
    for (int i = 0; i < numSamples; ++i)
        out[i] = out[i] * dstGain + in[i] * srcGain;
}

juce::AudioBuffer<float> trimAndFade (const juce::AudioBuffer<float>& src,
                                      float start,
                                      float end,
                                      float fadeIn,
                                      float fadeInCurve,
                                      float fadeOut,
                                      float fadeOutCurve)
{
    const int numChannels = src.getNumChannels();
    const int length = src.getNumSamples();
    if (numChannels <= 0 || length <= 0)
        return {};

    start = limitFraction (start, 0.0f, 0.0f);
    end = limitFraction (end, 1.0f, 0.0f);
    fadeIn = limitFraction (fadeIn, 0.0f, 0.0f);
    fadeOut = limitFraction (fadeOut, 0.0f, 0.0f);
    fadeInCurve = limitFraction (fadeInCurve, linearCurve, 0.0f);
    fadeOutCurve = limitFraction (fadeOutCurve, linearCurve, 0.0f);

    const int first = std::clamp (static_cast<int> (start * static_cast<float> (length)), 0, length - 1);
    int last = std::min (length, static_cast<int> (end * static_cast<float> (length)));
    if (last < 0 || last <= first)
        last = std::min (length, first + 1);
    const int sectionLength = last - first;

    juce::AudioBuffer<float> result (numChannels, sectionLength);
    result.clear();
    if (! src.hasBeenCleared())
    {
        // A mono source has no channel 1 to copy from.
        for (int channel = 0; channel < std::min (numChannels, stereoChannels); ++channel)
            result.copyFrom (channel, 0, src, channel, first, sectionLength);
    }

    if (fadeIn > 0.0f)
    {
        const int fadeInLength = std::min (sectionLength, static_cast<int> (static_cast<float> (sectionLength) * fadeIn));
        applyFade (result, 0, fadeInLength, fadeInCurve, false);
    }

    if (fadeOut > 0.0f)
    {
        const int fadeOutStart = std::max (0, static_cast<int> (static_cast<float> (sectionLength) - fadeOut * static_cast<float> (sectionLength)));
        applyFade (result, fadeOutStart, sectionLength - fadeOutStart, fadeOutCurve, true);
    }

    return result;
}
} // namespace torvel
