#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace torvel
{
/** Fade-in and fade-out of an impulse response: a leading fraction of its length rises from
    silence and a trailing fraction falls to silence, each along an exponential curve whose bend is
    a curve value 0 .. 1 (0.5 is close to linear, lower values rise late and steeply, higher values
    at once) over a dynamic range in dB. The five settings are atomics, so one thread may set them
    while another applies or draws them. */
class FadeEnvelope
{
public:
    static constexpr float defaultRangeDb = 80.0f;

    FadeEnvelope() { reset(); }

    /** Fade-in 0, curves 0.5, fade-out start 1, range 80 dB. */
    void reset() noexcept;
    void set (float newFadeIn, float newFadeInCurve, float newFadeOut, float newFadeOutCurve, float newRangeDb) noexcept;

    /** Scales both ends of every channel of buffer[0, length) in place. Fractions outside 0 .. 1 are
        limited to it; length is limited to the buffer. Allocation-free. */
    void apply (juce::AudioBuffer<float>& buffer, int length) const noexcept;

    /** Samples of a fade: a fraction of a length, rounded to nearest with ties to even. */
    static int fadeLengthSamples (float fraction, float length) noexcept;

    /** The rising gains g_1 .. g_N of a fade of N samples (g_N = 1; g_0 = 0 is implied). */
    class Gains
    {
    public:
        Gains (float curve, float rangeDb, int length) noexcept;
        /** g_j for the next j, starting at j = 1. */
        double next() noexcept;

    private:
        double ratio = 1.0;
        double increment = 0.0;
        double value = 0.0;
        int step = 0;
        int length = 0;
        enum class Shape
        {
            geometric,
            linear,
            stepAtStart,
            stepAtEnd
        } shape = Shape::geometric;
    };

    /** The base b of the curve: the gains are (b^(2j/N) - 1) / (b^2 - 1). */
    static double curveBase (float curve, float rangeDb) noexcept;

    std::atomic<float> fadeIn { 0.0f };
    std::atomic<float> fadeInCurve { 0.5f };
    std::atomic<float> fadeOut { 1.0f };
    std::atomic<float> fadeOutCurve { 0.5f };
    std::atomic<float> rangeDb { defaultRangeDb };
};
} // namespace torvel
