/*
 * Turns three time constants and the sample rate into filter coefficients, and runs the header's
 * per-sample compress and expand over whole audio blocks. The constructor, the time setters and
 * prepare recompute the coefficients that both directions read. Envelope state lies in three
 * parallel vectors with one entry per channel; prepare sizes them, and while they are empty the
 * block methods leave the audio unchanged.
 */
#include "Compander.h"

#include <algorithm>

namespace torvel
{
Compander::Compander()
{
    updateCoefficients();
}

double Compander::coefficientFor (double seconds, double rate) noexcept
{
    // At two samples per time constant or less the tangent would pass pi/2: follow at once.
    constexpr double shortestSamples = 2.0;
    const double samples = seconds * rate;
    // The negated test also sends a NaN time, like zero or a negative one, to coefficient 1.
    if (! (samples > shortestSamples))
        return 1.0;

    // 0.01 s at 44100 Hz is 441 samples: g is about 0.00712 and the coefficient about 0.00707.
    const double g = std::tan (juce::MathConstants<double>::pi / samples);
    return g / (1.0 + g);
}

void Compander::setAttackTime (double seconds) noexcept
{
    attackTime = seconds;
    updateCoefficients();
}

void Compander::setReleaseTime (double seconds) noexcept
{
    releaseTime = seconds;
    updateCoefficients();
}

void Compander::setSmoothingTime (double seconds) noexcept
{
    smoothingTime = seconds;
    updateCoefficients();
}

void Compander::updateCoefficients() noexcept
{
    attackCoef = coefficientFor (attackTime, sampleRate);
    releaseCoef = coefficientFor (releaseTime, sampleRate);
    smoothingCoef = coefficientFor (smoothingTime, sampleRate);
}

void Compander::prepare (int, int numChannels, double newSampleRate)
{
    const auto channels = static_cast<size_t> (std::max (0, numChannels));
    followerState.resize (channels);
    smootherState.resize (channels);
    lastEnvelope.resize (channels);
    sampleRate = newSampleRate;
    updateCoefficients();
    // Resizing keeps the old entries, so they are cleared here.
    reset();
}

void Compander::reset() noexcept
{
    for (auto* states : { &followerState, &smootherState, &lastEnvelope })
        std::fill (states->begin(), states->end(), 0.0);
}

void Compander::processCompress (juce::dsp::AudioBlock<float> block) noexcept
{
    // Channels beyond the prepared count pass through unchanged.
    const auto channels = std::min (block.getNumChannels(), followerState.size());
    for (size_t c = 0; c < channels; ++c)
    {
        auto* samples = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = compress (static_cast<int> (c), samples[i]);
    }
}

void Compander::processExpand (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto channels = std::min (block.getNumChannels(), followerState.size());
    for (size_t c = 0; c < channels; ++c)
    {
        auto* samples = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = expand (static_cast<int> (c), samples[i]);
    }
}

void Compander::snapToZero() noexcept
{
    // Tested by magnitude because the follower can swing below zero: with coefficient 0.75, a fall
    // from 1 to silence leaves it at -0.5.
    for (auto* states : { &followerState, &smootherState, &lastEnvelope })
        for (auto& s : *states)
            if (std::abs (s) <= 1.0e-12)
                s = 0.0;
}
} // namespace torvel
