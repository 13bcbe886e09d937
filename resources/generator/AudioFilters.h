/*
 * Signals here are built one sample at a time and finished as whole buffers. A Biquad comes from
 * one of its static designs and then carries its own history, so each filter stage and each
 * channel needs a separate object, fed in time order. The buffer helpers work afterwards: rms
 * measures a part so that parts can be balanced, fadeOut shapes the end in place, and toFloat sets
 * the final peak, so it belongs last.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

/** Small signal-processing helpers of the sound renderers: audio EQ cookbook biquads, seeded
    noise, decay and level helpers. Double precision throughout; offline use only. */
namespace audioassets::dsp
{
inline constexpr double pi = juce::MathConstants<double>::pi;

/** Direct-form I biquad on the audio EQ cookbook designs (R. Bristow-Johnson). */
struct Biquad
{
    // The defaults pass the input through unchanged; a0 is not stored because normalised divides
    // it out.
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process (double x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older sample must move first, or x1 would be lost before x2 receives it; the outputs
        // follow the same order.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    static Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        Biquad q;
        q.b0 = b0 / a0;
        q.b1 = b1 / a0;
        q.b2 = b2 / a0;
        q.a1 = a1 / a0;
        q.a2 = a2 / a0;
        return q;
    }

    static Biquad lowPass (double rate, double frequencyHz, double quality)
    {
        // The designs expect a frequency between 0 and rate / 2 and a quality above zero, which
        // divides here.
        const auto w = 2.0 * pi * frequencyHz / rate;
        const auto alpha = std::sin (w) / (2.0 * quality);
        const auto c = std::cos (w);
        return normalised ((1.0 - c) * 0.5, 1.0 - c, (1.0 - c) * 0.5, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }

    static Biquad highPass (double rate, double frequencyHz, double quality)
    {
        const auto w = 2.0 * pi * frequencyHz / rate;
        const auto alpha = std::sin (w) / (2.0 * quality);
        const auto c = std::cos (w);
        return normalised ((1.0 + c) * 0.5, -(1.0 + c), (1.0 + c) * 0.5, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }

    static Biquad bandPass (double rate, double frequencyHz, double quality)
    {
        const auto w = 2.0 * pi * frequencyHz / rate;
        const auto alpha = std::sin (w) / (2.0 * quality);
        const auto c = std::cos (w);
        return normalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }

    static Biquad peak (double rate, double frequencyHz, double quality, double gainDb)
    {
        // The divisor is 40, not 20, because a acts in both numerator and denominator: the gain at
        // the centre is a * a, so 5 dB gives a = 1.334 and a gain of 1.778.
        const auto a = std::pow (10.0, gainDb / 40.0);
        const auto w = 2.0 * pi * frequencyHz / rate;
        const auto alpha = std::sin (w) / (2.0 * quality);
        const auto c = std::cos (w);
        return normalised (1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a);
    }
};

/** Roughly Gaussian noise from a seeded generator (sum of four uniforms). */
inline double gaussian (juce::Random& random) noexcept
{
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += random.nextDouble();
    // Four uniforms have mean 2 and variance 4/12, hence the factor sqrt(3); values stay within
    // about +/-3.46.
    return (sum - 2.0) * 1.7320508075688772; // unit variance
}

/** Loop gain per pass for a loop of the given length that decays by 60 dB in t60Seconds. */
inline double loopGain (double loopSamples, double t60Seconds, double rate) noexcept
{
    // 60 dB is a factor of 10^-3, spread over the passes that fit in t60Seconds: 1781 samples at
    // 48 kHz and 3.9 s give about 0.936.
    return std::pow (10.0, -3.0 * loopSamples / (t60Seconds * rate));
}

inline double rms (const std::vector<double>& signal, std::size_t count) noexcept
{
    double sum = 0.0;
    count = std::min (count, signal.size());
    for (std::size_t i = 0; i < count; ++i)
        sum += signal[i] * signal[i];
    // The floor of 1 makes an empty range return 0 instead of dividing by zero.
    return std::sqrt (sum / static_cast<double> (juce::jmax<std::size_t> (1, count)));
}

/** Raised-cosine fade to zero over the last fadeSamples. */
inline void fadeOut (std::vector<double>& signal, std::size_t fadeSamples) noexcept
{
    fadeSamples = std::min (fadeSamples, signal.size());
    const auto start = signal.size() - fadeSamples;
    // Counting from i + 1 makes the last sample exactly zero; a fade of 4 multiplies by 0.854,
    // 0.5, 0.146 and 0.
    for (std::size_t i = 0; i < fadeSamples; ++i)
        signal[start + i] *= 0.5 * (1.0 + std::cos (pi * static_cast<double> (i + 1) / static_cast<double> (fadeSamples)));
}

inline std::vector<float> toFloat (const std::vector<double>& signal, double peakLevel)
{
    double peak = 0.0;
    for (const auto value : signal)
        peak = std::max (peak, std::abs (value));

    // A silent signal stays silent rather than dividing by zero.
    const auto scale = peak > 0.0 ? peakLevel / peak : 0.0;
    std::vector<float> result (signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
        result[i] = static_cast<float> (signal[i] * scale);
    return result;
}
} // namespace audioassets::dsp
