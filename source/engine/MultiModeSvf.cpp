/*
 * Filters each channel through two integrators and mixes their low, band and high outputs with
 * three weights. Setters store parameters and immediately redo the design, either from a filter
 * type or from biquad coefficients, depending on which kind was set last. The design produces the
 * tuning g, the damping k and the weights; g and k take effect at once, while the weights glide.
 * Processing then picks a per-sample path while a weight is moving and cheaper paths with fixed
 * weights once all three have settled.
 */
#include "MultiModeSvf.h"

#include <algorithm>

namespace torvel
{
namespace
{
constexpr double weightRampSeconds = 0.05;
}

template <typename T>
void MultiModeSvf<T>::setType (int newType) noexcept
{
    type = newType;
    // Any type-based setter leaves biquad mode, and the design then uses the stored type, cut-off,
    // resonance and gain, including values set before the biquad was.
    coefficientMode = false;
    updateCoefficients();
}

template <typename T>
void MultiModeSvf<T>::setCutoff (T hz) noexcept
{
    cutoff = hz;
    coefficientMode = false;
    updateCoefficients();
}

template <typename T>
void MultiModeSvf<T>::setResonance (T q) noexcept
{
    resonance = q;
    coefficientMode = false;
    updateCoefficients();
}

template <typename T>
void MultiModeSvf<T>::setGain (T linearGain) noexcept
{
    gain = linearGain;
    coefficientMode = false;
    updateCoefficients();
}

// Stores all five values before a single design, so the weights never get targets from a
// half-updated set of parameters, as they could with separate setter calls.
template <typename T>
void MultiModeSvf<T>::setParameters (int newType, int newSaturation, T hz, T q, T linearGain) noexcept
{
    type = newType;
    saturation = newSaturation;
    cutoff = hz;
    resonance = q;
    gain = linearGain;
    coefficientMode = false;
    updateCoefficients();
}

template <typename T>
void MultiModeSvf<T>::setCoefficients (T nb0, T nb1, T nb2, T na1, T na2) noexcept
{
    b0 = nb0;
    b1 = nb1;
    b2 = nb2;
    a1 = na1;
    a2 = na2;
    // Must be set before the update, which reads it to choose the design. It also makes a later
    // prepare rebuild from these coefficients, whose result does not depend on the sample rate.
    coefficientMode = true;
    updateCoefficients();
}

template <typename T>
void MultiModeSvf<T>::prepare (int, int numChannels, double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto channels = static_cast<size_t> (std::max (0, numChannels));
    state1.resize (channels);
    state2.resize (channels);
    // Designing before the reset lets the weights settle on the new targets, so playback starts
    // without a glide. The states are resized earlier because reset takes its channel count from
    // them.
    updateCoefficients();
    reset();
}

template <typename T>
void MultiModeSvf<T>::reset() noexcept
{
    std::fill (state1.begin(), state1.end(), T (0));
    std::fill (state2.begin(), state2.end(), T (0));

    // The channel count only changes in prepare, so these never reallocate on the audio thread.
    const auto channels = static_cast<int> (state1.size());
    lowGain.reset (channels, sampleRate, weightRampSeconds);
    bandGain.reset (channels, sampleRate, weightRampSeconds);
    highGain.reset (channels, sampleRate, weightRampSeconds);
}

template <typename T>
void MultiModeSvf<T>::updateCoefficients() noexcept
{
    if (coefficientMode)
        designFromBiquad();
    else
        designFromType();
}

template <typename T>
void MultiModeSvf<T>::setWeights (T low, T band, T high) noexcept
{
    // Needs g and k already set by the caller. h is 1 / (1 + g k + g^2), the factor that solves
    // the feedback loop within one sample. For a 1 kHz low-pass at 44.1 kHz with Q 0.7071, g is
    // about 0.0714, k is 1.414 and h is about 0.904.
    h = T (1) / (T (1) + g * (g + k));
    gPlusK = g + k;
    lowGain.setTargetValue (-1, low);
    bandGain.setTargetValue (-1, band);
    highGain.setTargetValue (-1, high);
}

// Each type is the bilinear image of an analogue prototype tuned to the cut-off; the shelves and
// the bell follow the RBJ cookbook responses with A = sqrt (gain).
template <typename T>
void MultiModeSvf<T>::designFromType() noexcept
{
    const double omega = juce::MathConstants<double>::pi * static_cast<double> (cutoff) / sampleRate;
    const T tanOmega = static_cast<T> (std::tan (omega));
    const T A = gain > T (0) ? std::sqrt (gain) : T (0);
    const T inverseQ = T (1) / resonance;

    switch (type)
    {
        case lowPass:
            g = tanOmega;
            k = inverseQ;
            setWeights (T (1), T (0), T (0));
            break;
        case bandPass:
            g = tanOmega;
            k = inverseQ;
            // The band output peaks at 1 / k at the cut-off, so a weight of k brings the peak to
            // 1.
            setWeights (T (0), k, T (0));
            break;
        case highPass:
            g = tanOmega;
            k = inverseQ;
            setWeights (T (0), T (0), T (1));
            break;
        case bell:
            g = tanOmega;
            // At the cut-off the low and high parts cancel, leaving band weight / k = gain. With
            // gain 4 and resonance 1, A is 2, k is 0.5 and the band weight is 2, giving a peak of
            // 4.
            k = T (1) / (A * resonance);
            setWeights (T (1), gain * k, T (1));
            break;
        case lowShelf:
            // Moving the tuning by the root of A puts the middle of the slope on the cut-off: with
            // gain 4 the response is 4 at DC, 2 at the cut-off and 1 at the top. The high shelf
            // mirrors this by multiplying.
            g = tanOmega / std::sqrt (A);
            k = inverseQ;
            setWeights (gain, A * k, T (1));
            break;
        case highShelf:
            g = tanOmega * std::sqrt (A);
            k = inverseQ;
            setWeights (T (1), A * k, gain);
            break;
        case notch:
            g = tanOmega;
            k = inverseQ;
            setWeights (T (1), T (0), T (1));
            break;
        case allPass:
            g = tanOmega;
            k = inverseQ;
            // The negated band weight makes the numerator mirror the denominator, so the magnitude
            // stays 1 and only the phase turns.
            setWeights (T (1), -k, T (1));
            break;
        case tilt:
            // The shift by A keeps the cut-off at unity: a gain of 4 gives 0.25 at DC, 1 at the
            // cut-off and 4 at the top.
            g = tanOmega * A;
            k = inverseQ;
            setWeights (T (1) / gain, k, gain);
            break;
        default:
            // Unknown types keep the previous design.
            break;
    }
}

// With s = (1 - 1/z) / (1 + 1/z) scaled by 1/g, the filter's denominator normalises to
// a1 = 2 (g^2 - 1) / d0 and a2 = (1 - k g + g^2) / d0 with d0 = 1 + k g + g^2, so
// P = 1 + a1 + a2 = 4 g^2 / d0 and Q = 1 - a1 + a2 = 4 / d0; the numerator gives the weights.
template <typename T>
void MultiModeSvf<T>::designFromBiquad() noexcept
{
    const double P = 1.0 + static_cast<double> (a1) + static_cast<double> (a2);
    const double Q = 1.0 - static_cast<double> (a1) + static_cast<double> (a2);

    // Written as a negation so that NaN coefficients land here too; past this point the product
    // under the root is positive. A g of zero stops the integrators from taking in input.
    if (! (P * Q > 0.0))
    {
        g = T (0);
        k = T (1);
        h = T (1);
        gPlusK = g + k;
        lowGain.setTargetValue (-1, T (1));
        bandGain.setTargetValue (-1, T (0));
        highGain.setTargetValue (-1, T (0));
        return;
    }

    // P and Q are the denominator at DC and at Nyquist, so low and high below are the biquad's
    // gains there. For b0 = 1 and the rest 0, P = Q = 1, which gives g = 1, k = 2 and weights 1,
    // 2, 1: numerator equals denominator and the signal passes unchanged.
    const double rootPQ = std::sqrt (P * Q);
    g = static_cast<T> (std::sqrt (P / Q));
    k = static_cast<T> (2.0 * (1.0 - static_cast<double> (a2)) / rootPQ);

    const double low = (static_cast<double> (b0) + static_cast<double> (b1) + static_cast<double> (b2)) / P;
    const double high = (static_cast<double> (b0) - static_cast<double> (b1) + static_cast<double> (b2)) / Q;
    const double band = 2.0 * (static_cast<double> (b0) - static_cast<double> (b2)) / rootPQ;
    setWeights (static_cast<T> (low), static_cast<T> (band), static_cast<T> (high));
}

template <typename T>
void MultiModeSvf<T>::process (juce::dsp::AudioBlock<T> block) noexcept
{
    const auto channels = std::min (block.getNumChannels(), state1.size());
    const auto numSamples = block.getNumSamples();

    for (size_t c = 0; c < channels; ++c)
    {
        const auto ch = static_cast<int> (c);
        auto* samples = block.getChannelPointer (c);

        // Tested once per block, so a ramp that ends midway finishes on this path. One moving
        // weight is enough, and processSample steps all three together.
        if (lowGain.isSmoothing (ch) || bandGain.isSmoothing (ch) || highGain.isSmoothing (ch))
        {
            for (size_t i = 0; i < numSamples; ++i)
                samples[i] = processSample (ch, samples[i]);
        }
        else if (saturation == noSaturation)
        {
            // Settled weights and linear states: the states live in registers for the whole block.
            const T wL = lowGain.getTargetValue (ch);
            const T wB = bandGain.getTargetValue (ch);
            const T wH = highGain.getTargetValue (ch);
            T s1 = state1[c];
            T s2 = state2[c];
            for (size_t i = 0; i < numSamples; ++i)
            {
                // Solves yH = x - k yB - yL with both integrator outputs substituted, so no extra
                // sample of delay enters the loop. The arithmetic matches processWithWeights; a
                // change to one must be made in the other, or the sound would shift when the ramps
                // settle.
                const T yH = (samples[i] - gPlusK * s1 - s2) * h;
                const T yB = s1 + g * yH;
                s1 = yB + g * yH;
                const T yL = s2 + g * yB;
                s2 = yL + g * yB;
                samples[i] = wL * yL + wB * yB + wH * yH;
            }
            state1[c] = s1;
            state2[c] = s2;
        }
        else
        {
            const T wL = lowGain.getTargetValue (ch);
            const T wB = bandGain.getTargetValue (ch);
            const T wH = highGain.getTargetValue (ch);
            for (size_t i = 0; i < numSamples; ++i)
                samples[i] = processWithWeights (ch, samples[i], wL, wB, wH);
        }
    }
}

template <typename T>
void MultiModeSvf<T>::snapToZero() noexcept
{
    // Decaying tails would otherwise creep into denormal numbers, which can be slow to compute. A
    // state of 5e-9 is cleared, 2e-8 is kept. process does not call this itself.
    for (auto* states : { &state1, &state2 })
        for (auto& s : *states)
            if (std::abs (s) <= T (1e-8))
                s = T (0);
}

template class MultiModeSvf<float>;
template class MultiModeSvf<double>;
} // namespace torvel
