/*
 * Runs the filter over blocks and keeps its coefficients and channel states in step. Setters only
 * record values and raise designPending; updateCoefficients() then fills pending, and
 * loadCoefficients() copies it to a and b and fits the states to the order. prepare() has to come
 * first, as it creates the channel states and the spare capacity. Nothing is locked, so setters
 * and processing must not overlap.
 */
#include "IirFilter.h"

#include <algorithm>

namespace torvel
{
namespace
{
// Room kept in every coefficient and state vector so that designs up to third order never allocate.
constexpr size_t reservedOrder = 3;
} // namespace

// As in the other design setters, clearing customCoefficients drops a handed-in set. A design uses
// all four parameters, so several setter calls before the next block cost one design.
template <typename T>
void IirFilter<T>::setType (int newType) noexcept
{
    type = newType;
    customCoefficients = false;
    designPending = true;
}

template <typename T>
void IirFilter<T>::setCutoff (T hz) noexcept
{
    cutoff = hz;
    customCoefficients = false;
    designPending = true;
}

template <typename T>
void IirFilter<T>::setResonance (T newQ) noexcept
{
    q = newQ;
    customCoefficients = false;
    designPending = true;
}

template <typename T>
void IirFilter<T>::setGain (T linearGain) noexcept
{
    gain = linearGain;
    customCoefficients = false;
    designPending = true;
}

// The numerator must be one longer than the denominator, because processing reads b[order]. The
// copy allocates if the set exceeds the capacity of pending.
template <typename T>
void IirFilter<T>::setCoefficients (const IirCoefficients<T>& coefficients)
{
    pending.numerator = coefficients.numerator;
    pending.denominator = coefficients.denominator;
    customCoefficients = true;
    designPending = true;
}

// The block size is not used. Capacity is reserved before the first design, so later designs up to
// third order fit into it.
template <typename T>
void IirFilter<T>::prepare (int, int numChannels, double newSampleRate)
{
    sampleRate = newSampleRate;
    pending.numerator.reserve (reservedOrder + 1);
    pending.denominator.reserve (reservedOrder);
    a.reserve (reservedOrder);
    b.reserve (reservedOrder + 1);

    state.resize (static_cast<size_t> (std::max (0, numChannels)));
    for (auto& channelState : state)
        channelState.reserve (reservedOrder);

    updateCoefficients();
    for (auto& channelState : state)
        channelState.resize (a.size());
    // States kept from an earlier prepare() of the same order would otherwise ring on into the new
    // run.
    reset (T (0));
    prepared = true;
}

template <typename T>
void IirFilter<T>::reset (T value) noexcept
{
    for (auto& channelState : state)
        std::fill (channelState.begin(), channelState.end(), value);
}

template <typename T>
void IirFilter<T>::updateCoefficients() noexcept
{
    designPending = false;
    if (! customCoefficients)
        pending.design (type, sampleRate, cutoff, q, gain);
    loadCoefficients (pending);
}

// States of unchanged length are kept, so a cut-off sweep runs on smoothly. On a change of order,
// say 2 to 1, the old entries no longer fit the new structure and the channel restarts from zeros.
template <typename T>
void IirFilter<T>::loadCoefficients (const IirCoefficients<T>& coefficients) noexcept
{
    a = coefficients.denominator;
    b = coefficients.numerator;

    const auto order = a.size();
    for (auto& channelState : state)
    {
        if (channelState.size() != order)
            channelState.assign (order, T (0));
    }
}

template <typename T>
void IirFilter<T>::process (juce::dsp::AudioBlock<T> block) noexcept
{
    if (! prepared)
        return;
    if (designPending)
        updateCoefficients();

    const auto order = a.size();
    if (order == 0)
        return;

    // Channels beyond the prepared count have no state and stay unfiltered.
    const auto channels = std::min (block.getNumChannels(), state.size());
    const auto numSamples = block.getNumSamples();

    for (size_t c = 0; c < channels; ++c)
    {
        auto* samples = block.getChannelPointer (c);
        auto* s = state[c].data();

        // The fixed orders write out the arithmetic of processSample() without its per-sample
        // checks.
        switch (order)
        {
            case 1:
                for (size_t i = 0; i < numSamples; ++i)
                {
                    const T x = samples[i];
                    const T y = b[0] * x + s[0];
                    s[0] = b[1] * x - a[0] * y;
                    samples[i] = y;
                }
                break;
            case 2:
                for (size_t i = 0; i < numSamples; ++i)
                {
                    const T x = samples[i];
                    const T y = b[0] * x + s[0];
                    // s[0] must be updated before s[1], since it needs the previous sample's s[1].
                    // With b = 0.293, 0.586, 0.293 and a = 0, 0.172, an impulse of 1 gives y =
                    // 0.293 and leaves s = 0.586, 0.243; the next output is 0.586.
                    s[0] = b[1] * x - a[0] * y + s[1];
                    s[1] = b[2] * x - a[1] * y;
                    samples[i] = y;
                }
                break;
            case 3:
                for (size_t i = 0; i < numSamples; ++i)
                {
                    const T x = samples[i];
                    const T y = b[0] * x + s[0];
                    s[0] = b[1] * x - a[0] * y + s[1];
                    s[1] = b[2] * x - a[1] * y + s[2];
                    s[2] = b[3] * x - a[2] * y;
                    samples[i] = y;
                }
                break;
            // Orders above 3. The pending design is already loaded by now, so processSample() does
            // not redesign midway.
            default:
                for (size_t i = 0; i < numSamples; ++i)
                    samples[i] = processSample (static_cast<int> (c), samples[i]);
                break;
        }
    }
}

template class IirFilter<float>;
template class IirFilter<double>;
} // namespace torvel
