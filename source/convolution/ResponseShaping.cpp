/*
 * Computes the gain, trim window and length factor of an impulse response, and fades, resamples,
 * reverses and filters its samples. The functions share no state: interpolators and filters come
 * from the caller and are reset before use, so nothing carries over from an earlier response. The
 * order of the steps is the caller's choice. Only resample writes to a second buffer and sizes it;
 * the fade, reversal and filters work in place.
 */
#include "ResponseShaping.h"

#include "engine/HugePageBlock.h"

#include <algorithm>
#include <cmath>

namespace torvel::responseshaping
{
namespace
{
// Limits of the normalisation gain, reached at channel energies of 200 and above or 0.5 and below.
constexpr float lowestNormalisationGain = 0.005f;
constexpr float highestNormalisationGain = 2.0f;
/** Widening of an empty trim range, as a fraction of the response. */
constexpr float smallestTrimFraction = 1.0e-5f;
/** Start fractions at or above 1 are moved back to this. */
constexpr float latestTrimStart = 0.99999f;
/** Samples kept from a trim range that rounds to nothing, for responses longer than this. */
constexpr int shortestTrimmedLength = 64;
/** The length factor grows this many times faster below speed 0.5 than above it. */
constexpr float slowDownStretch = 14.0f;

// Square root of the sum of squares, not divided by the length, so a longer response of the same
// level measures higher. A silent or empty channel gives 0.
double channelEnergy (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    const float* samples = buffer.getReadPointer (channel);
    double sum = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        sum += static_cast<double> (samples[i] * samples[i]);
    return std::sqrt (sum);
}
} // namespace

float normalisationGain (const juce::AudioBuffer<float>& buffer, bool useSecondChannel) noexcept
{
    if (buffer.getNumChannels() < 1)
        return highestNormalisationGain;

    // A silent channel gives infinity here, which the final clamp turns into the highest gain.
    double gain = 1.0 / channelEnergy (buffer, 0);
    // The louder channel decides for both, which keeps their balance: energies 4 and 10 give min
    // (0.25, 0.1) = 0.1.
    if (useSecondChannel && buffer.getNumChannels() > 1)
        gain = std::min (1.0 / channelEnergy (buffer, 1), gain);

    return std::clamp (static_cast<float> (gain), lowestNormalisationGain, highestNormalisationGain);
}

void applyLinearFadeIn (juce::AudioBuffer<float>& buffer, int fadeInSamples) noexcept
{
    if (fadeInSamples <= 0 || buffer.hasBeenCleared())
        return;

    // The first sample is multiplied by 0 and full level falls on the sample just after the ramp:
    // 4 fade samples give 0, 0.25, 0.5, 0.75. A buffer shorter than the fade ends part-way up the
    // ramp.
    const float step = 1.0f / static_cast<float> (fadeInSamples);
    const int length = std::min (fadeInSamples, buffer.getNumSamples());

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* samples = buffer.getWritePointer (c);
        float factor = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            samples[i] *= factor;
            factor += step;
        }
    }
}

Range trimRange (int n, float start, float end) noexcept
{
    if (n <= 0)
        return {};

    // Non-finite values must go before the comparisons and integer casts below; they become the
    // full range, 0 to 1.
    if (! std::isfinite (start))
        start = 0.0f;
    if (! std::isfinite (end))
        end = 1.0f;

    start = std::max (start, 0.0f);
    if (end < 0.0f)
        end = 1.0f;

    if (start < 1.0f)
    {
        if (end == 0.0f)
            end = smallestTrimFraction;
        // An empty or reversed range is widened just past start, so start wins over end.
        if (end <= start)
            end = start + smallestTrimFraction;
    }
    else
    {
        start = latestTrimStart;
        if (end > 0.0f && end <= start)
            end = start + smallestTrimFraction;
        if (end == 0.0f)
            end = 1.0f;
    }

    const float count = static_cast<float> (n);
    const int first = std::min (n, static_cast<int> (start * count));
    const int last = std::min (n, static_cast<int> (count * end));

    int length = last - first;
    // Widening can still round to nothing: n = 1000 with 0.5 and 0.5 gives first = last = 500, so
    // 64 samples are kept.
    if (length < 1)
        length = n <= shortestTrimmedLength ? 1 : shortestTrimmedLength;

    // The window must not read past the end of the response: move it back when it would.
    const int kept = std::min (length, n);
    // With n = 1000, first = 990 and kept = 64, the window starts at 936.
    return { std::min (first, n - kept), kept };
}

// Maps speed 0 to 8 times the length, 0.25 to 4.5, 0.5 to 1 and 1 to 0.5. A non-finite speed
// counts as 0.5, which leaves the length alone.
float lengthFactorForSpeed (float speed) noexcept
{
    speed = std::isfinite (speed) ? std::clamp (speed, 0.0f, 1.0f) : 0.5f;

    if (speed > 0.5f)
        return 1.0f - (speed - 0.5f);
    if (speed < 0.5f)
        return 1.0f - slowDownStretch * (speed - 0.5f);
    return 1.0f;
}

void bringIn (const juce::AudioBuffer<float>& buffer) noexcept
{
    // JUCE keeps a buffer's channels one after another in one allocation.
    if (buffer.getNumChannels() > 0 && buffer.getNumSamples() > 0)
        HugePageBlock::populate (buffer.getReadPointer (0), sizeof (float) * static_cast<std::size_t> (buffer.getNumChannels()) * static_cast<std::size_t> (buffer.getNumSamples()));
}

// ratio is source samples per output sample and must be above 0: 1000 samples at ratio 3 give ceil
// (333.3) = 334. destination must not be source, since it is resized and cleared before source is
// read.
void resample (std::array<juce::LagrangeInterpolator, 2>& interpolators,
               const juce::AudioBuffer<float>& source,
               juce::AudioBuffer<float>& destination,
               double ratio,
               bool useSecondChannel)
{
    const int sourceLength = source.getNumSamples();
    const auto outputLength = static_cast<int> (std::ceil (static_cast<double> (sourceLength) / ratio));

    destination.setSize (source.getNumChannels(), std::max (outputLength, 0));
    bringIn (destination);
    // A second channel that is not resampled stays silent.
    destination.clear();

    if (outputLength <= 0 || source.getNumChannels() < 1)
        return;

    const int channels = useSecondChannel && source.getNumChannels() > 1 ? 2 : 1;
    for (int c = 0; c < channels; ++c)
    {
        auto& interpolator = interpolators[static_cast<std::size_t> (c)];
        // Drops the input history of the previous run, which would otherwise leak into the first
        // output samples.
        interpolator.reset();
        // The form that knows how much input there is feeds silence past the end instead of
        // reading beyond the buffer.
        interpolator.process (ratio, source.getReadPointer (c), destination.getWritePointer (c), outputLength, sourceLength, 0);
    }

    // At ratio 2 half as many samples remain, so doubling them keeps their sum, and with it the
    // convolution's low-frequency level, about the same.
    destination.applyGain (static_cast<float> (ratio));
}

void reverseChannels (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* samples = buffer.getWritePointer (c);
        std::reverse (samples, samples + buffer.getNumSamples());
    }
}

// Filters only the first length samples of at most two channels; the rest stay as they are. The
// filter type is not set here, unlike in runToneFilters.
void runAttackFilter (SvfFilter& filter, juce::AudioBuffer<float>& buffer, double sampleRate, float cutoffHz, int length) noexcept
{
    filter.prepare (sampleRate);
    filter.reset (false);
    filter.setCutoffNow (cutoffHz, false);
    filter.updateCoefficients();

    length = std::clamp (length, 0, buffer.getNumSamples());
    const int channels = std::min (buffer.getNumChannels(), 2);

    for (int i = 0; i < length; ++i)
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, filter.processSampleRaw (buffer.getSample (c, i), c));
}

void runToneFilters (std::array<SvfFilter, 2>& filters,
                     juce::AudioBuffer<float>& buffer,
                     bool useSecondChannel,
                     double sampleRate,
                     int mode,
                     float cutoffHz,
                     float resonance) noexcept
{
    // Filter kinds of the modes, two modes each: low-pass, high-pass, band-pass with unit peak,
    // notch; an odd mode runs a second stage.
    static constexpr int kinds[] = { 0, 0, 2, 2, 3, 3, 5, 5 };

    for (auto& filter : filters)
    {
        filter.prepare (sampleRate);
        // A mode outside 0 to 7 has no table entry and sets no type.
        if (mode >= 0 && mode < 8)
            filter.setType (kinds[mode]);
        filter.reset (false);
        filter.setCutoffNow (cutoffHz, false);
        filter.setResonanceNow (resonance, false);
        filter.updateCoefficients();
    }

    // Comparing with 0 also counts negative odd modes, whose remainder is -1.
    const bool twoStages = (mode % 2) != 0;
    const int channels = useSecondChannel && buffer.getNumChannels() > 1 ? 2 : std::min (buffer.getNumChannels(), 1);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, filters[0].processSampleRaw (buffer.getSample (c, i), c));

        // The second stage reads what the first has just written, so the two run in series; mode 3
        // is the high-pass applied twice.
        if (twoStages)
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, i, filters[1].processSampleRaw (buffer.getSample (c, i), c));
    }
}
} // namespace torvel::responseshaping
