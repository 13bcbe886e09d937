/*
 * Shapes both ends of a buffer with gains from one family of exponential curves. apply reads the
 * settings once, derives each fade's length in samples and runs a Gains object over it, which
 * takes its base from curveBase and then yields one gain per call of next. The fade-in walks
 * forward from the first sample and the fade-out backward from the last, so the same rising gains
 * serve both; where the fades overlap, the two gains multiply.
 */
#include "FadeEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvel
{
namespace
{
/** Below this level in dB the curve formula is left alone (its base would be 0 or infinite). */
constexpr float lowestLevelDb = -100.0f;
/** The curve's middle value reaches this level: -6 dB, half the amplitude. */
constexpr float middleLevelDb = 6.0f;

void storeWithFence (std::atomic<float>& field, float value) noexcept
{
    field.store (value);
    std::atomic_thread_fence (std::memory_order_seq_cst);
}

float limitFraction (float value) noexcept
{
    return std::isfinite (value) ? std::clamp (value, 0.0f, 1.0f) : 0.0f;
}
} // namespace

void FadeEnvelope::reset() noexcept
{
    set (0.0f, 0.5f, 1.0f, 0.5f, defaultRangeDb);
}

void FadeEnvelope::set (float newFadeIn, float newFadeInCurve, float newFadeOut, float newFadeOutCurve, float newRangeDb) noexcept
{
    storeWithFence (fadeIn, newFadeIn);
    storeWithFence (fadeInCurve, newFadeInCurve);
    storeWithFence (fadeOut, newFadeOut);
    storeWithFence (fadeOutCurve, newFadeOutCurve);
    storeWithFence (rangeDb, newRangeDb);
}

double FadeEnvelope::curveBase (float curve, float range) noexcept
{
    const float reduced = range - middleLevelDb;

    if (curve <= 0.5f)
    {
        const float levelDb = 2.0f * curve * reduced - range;
        if (levelDb > lowestLevelDb)
            return 1.0 / static_cast<double> (std::pow (10.0f, 0.05f * levelDb)) - 1.0;
        return std::numeric_limits<double>::infinity();
    }

    const float levelDb = 2.0f * reduced * (1.0f - curve) - range;
    if (levelDb > lowestLevelDb)
        return 1.0 / (1.0 - static_cast<double> (std::pow (10.0f, 0.05f * levelDb))) - 1.0;
    return 0.0;
}

FadeEnvelope::Gains::Gains (float curve, float range, int fadeLength) noexcept
    : length (fadeLength)
{
    const double base = curveBase (curve, range);

    if (fadeLength <= 0)
        return;

    // Degenerate bases (ranges of 100 dB and more) have the limits of the curve family as their
    // shape instead of the NaN or runaway values the recurrence would give.
    if (std::isinf (base) || std::isnan (base))
    {
        shape = Shape::stepAtEnd;
        return;
    }

    if (base <= 0.0)
    {
        shape = Shape::stepAtStart;
        return;
    }

    ratio = std::pow (base, 2.0 / fadeLength);
    const double whole = std::pow (ratio, fadeLength);

    if (ratio == whole)
    {
        // One sample, or a flat base: (r^j - 1) / (r^N - 1) tends to j / N.
        shape = fadeLength == 1 ? Shape::geometric : Shape::linear;
        increment = 1.0;
        ratio = 1.0;
        return;
    }

    // With this increment the recurrence in next equals (r^j - 1) / (r^N - 1) without a pow per
    // sample. For base 3 and N = 4, r is 1.732 and the increment 0.0915, giving 0.0915, 0.25,
    // 0.525 and 1.
    increment = (ratio - 1.0) / (whole - 1.0);
}

double FadeEnvelope::Gains::next() noexcept
{
    ++step;
    switch (shape)
    {
        case Shape::linear:
            return static_cast<double> (step) / length;
        case Shape::stepAtStart:
            return 1.0;
        case Shape::stepAtEnd:
            return step >= length ? 1.0 : 0.0;
        case Shape::geometric:
            break;
    }

    value = value * ratio + increment;
    return value;
}

void FadeEnvelope::apply (juce::AudioBuffer<float>& buffer, int length) const noexcept
{
    const float in = fadeIn.load();
    const float inCurve = fadeInCurve.load();
    const float out = fadeOut.load();
    const float outCurve = fadeOutCurve.load();
    const float range = rangeDb.load();

    length = std::min (length, buffer.getNumSamples());
    if (length < 1)
        return;

    const int channels = buffer.getNumChannels();

    if (in > 0.0f)
    {
        const int n = fadeLengthSamples (limitFraction (in), static_cast<float> (length));
        Gains gains (inCurve, range, n);

        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, 0, 0.0f);

        // Gain n would be 1, so the loop stops one short: with length 1000 and a fade-in of 0.1, n
        // is 100, samples 1 to 99 are scaled and sample 100 stays as it is. Sample 0 is silenced
        // even when n rounds to 0.
        for (int j = 1; j < n; ++j)
        {
            const double g = gains.next();
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, j, static_cast<float> (g * static_cast<double> (buffer.getSample (c, j))));
        }
    }

    if (out < 1.0f)
    {
        // The setting is where the fade starts, so the fade takes the remainder: 0.8 of 1000
        // samples gives n = 200, and samples 998 down to 800 are scaled.
        const int n = fadeLengthSamples (1.0f - limitFraction (out), static_cast<float> (length));
        Gains gains (outCurve, range, n);

        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, length - 1, 0.0f);

        for (int j = 1; j < n; ++j)
        {
            const auto g = static_cast<float> (gains.next());
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, length - 1 - j, g * buffer.getSample (c, length - 1 - j));
        }
    }
}

int FadeEnvelope::fadeLengthSamples (float fraction, float length) noexcept
{
    return static_cast<int> (std::nearbyint (length * fraction));
}
} // namespace torvel
