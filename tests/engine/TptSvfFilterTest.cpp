/*
 * Feeds the filter an impulse, turns the recorded output into a frequency response and compares it
 * with the formula of the analogue prototype. The first test does so for types 0 to 5 at three Q
 * values; the next two take the same path to check the gains that set some types apart and four
 * sections in series. The last two feed a zero input instead, so that the output shows whether the
 * stored state is zero.
 */
#include "engine/TptSvfFilter.h"

#include "engine/FrequencyResponse.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace testing_support;
using torvel::TptSvfFilter;

const std::vector<double> frequencyTableHz { 30.0, 250.0, 999.0, 1000.0, 1001.0, 4000.0, 12000.0, 20000.0 };

// The trapezoidal SVF is the bilinear image, prewarped at the cut-off, of the analogue state-variable
// filter 1 / (u^2 + u/Q + 1) with its band-pass u / (...) and high-pass u^2 / (...) outputs.
Complex prototype (int type, Complex u, double q)
{
    // At the cut-off u is j, so u * u + 1 vanishes and the denominator is j / q: low-pass,
    // band-pass and high-pass then all have magnitude q, for example 4 for a Q of 4.
    const Complex denominator = u * u + u / q + 1.0;
    switch (type)
    {
        case 0:
            return 1.0 / denominator;
        case 1:
            return u / denominator;
        case 2:
            return (u / q) / denominator;
        case 3:
            return u * u / denominator;
        case 4:
            // On the imaginary axis this numerator is the conjugate of the denominator, so the
            // magnitude is 1 at every frequency and only the phase turns.
            return (u * u - u / q + 1.0) / denominator;
        case 5:
            return (u * u + 1.0) / denominator;
        default:
            return 0.0;
    }
}

TEST (TptSvfFilter, EveryTypeMatchesItsAnaloguePrototype)
{
    constexpr double sampleRate = 44100.0;
    constexpr double cutoffHz = 1000.0;

    for (int type = 0; type <= 5; ++type)
    {
        for (double q : { 0.5, 0.70710677, 4.0 })
        {
            TptSvfFilter<double> filter;
            filter.prepare (64, 1, sampleRate);
            filter.setType (type);
            filter.setCutoff (cutoffHz);
            filter.setResonance (q);

            // With a Q of 4 the ringing dies away as exp (-2 pi 1000 t / 8); 20000 samples last
            // about 0.45 s, so what is cut off is far below the tolerance.
            const auto h = measureImpulseResponse ([&] (double x) { return filter.processSample (0, x); }, 20000);
            for (double hz : frequencyTableHz)
            {
                const Complex expected = prototype (type, warpedNormalised (hz, cutoffHz, sampleRate), q);
                const Complex measured = responseAt (h, hz, sampleRate);
                // The complex difference catches phase errors as well as gain errors. The
                // tolerance is absolute up to magnitude 1 and relative above it: 4e-6 where the
                // prototype reaches 4.
                EXPECT_NEAR (std::abs (measured - expected), 0.0, 1e-6 * std::max (1.0, std::abs (expected)))
                    << "type " << type << " q " << q << " at " << hz << " Hz";
            }
        }
    }
}

TEST (TptSvfFilter, AllPassIsFlatNotchIsDeepAndUnityPeakBandPassIsUnity)
{
    TptSvfFilter<double> allPass, notchFilter, bandPass;
    const std::pair<TptSvfFilter<double>*, int> filters[] { { &allPass, 4 }, { &notchFilter, 5 }, { &bandPass, 2 } };
    for (auto [filter, type] : filters)
    {
        filter->prepare (64, 1, 48000.0);
        filter->setType (type);
        filter->setCutoff (2000.0);
        filter->setResonance (2.0);
    }

    const auto ap = measureImpulseResponse ([&] (double x) { return allPass.processSample (0, x); }, 8000);
    const auto no = measureImpulseResponse ([&] (double x) { return notchFilter.processSample (0, x); }, 8000);
    const auto bp = measureImpulseResponse ([&] (double x) { return bandPass.processSample (0, x); }, 8000);

    for (double hz : { 50.0, 700.0, 2000.0, 9000.0, 20000.0 })
        EXPECT_NEAR (std::abs (responseAt (ap, hz, 48000.0)), 1.0, 1e-9) << hz;
    EXPECT_LT (std::abs (responseAt (no, 2000.0, 48000.0)), 1e-9);
    EXPECT_NEAR (std::abs (responseAt (bp, 2000.0, 48000.0)), 1.0, 1e-9);
}

// Four sections with the Q values of an eighth-order Butterworth low-pass: -3 dB at the cut-off and
// 48 dB per octave above it.
TEST (TptSvfFilter, ButterworthCascadeOfFourSections)
{
    constexpr double sampleRate = 96000.0;
    constexpr double cutoffHz = 1000.0;
    std::vector<TptSvfFilter<double>> sections (4);
    for (int i = 0; i < 4; ++i)
    {
        auto& section = sections[static_cast<size_t> (i)];
        section.prepare (64, 1, sampleRate);
        section.setCutoff (cutoffHz);
        // Gives Q of about 0.510, 0.601, 0.900 and 2.563; their product is 0.7071, which is the
        // cascade's gain at the cut-off, or -3.01 dB. The type is left as a new filter has it, and
        // the checks below hold only if that is low-pass.
        section.setResonance (1.0 / (2.0 * std::cos ((2.0 * i + 1.0) * pi / 16.0)));
    }

    const auto h = measureImpulseResponse ([&] (double x) {
        for (auto& section : sections)
            x = section.processSample (0, x);
        return x;
    },
                                           40000);

    EXPECT_NEAR (decibels (std::abs (responseAt (h, cutoffHz, sampleRate))), -3.0103, 1e-3);
    EXPECT_NEAR (decibels (std::abs (responseAt (h, 100.0, sampleRate))), 0.0, 1e-3);
    // |H|^2 = 1 / (1 + W^16) at the warped frequency W: about 48 dB per octave far above the cut-off.
    const auto butterworthDb = [&] (double hz) {
        const double w = std::abs (warpedNormalised (hz, cutoffHz, sampleRate));
        return -10.0 * std::log10 (1.0 + std::pow (w, 16.0));
    };
    for (double hz : { 4000.0, 8000.0 })
        EXPECT_NEAR (decibels (std::abs (responseAt (h, hz, sampleRate))), butterworthDb (hz), 1e-3) << hz;
    EXPECT_GT (butterworthDb (4000.0) - butterworthDb (8000.0), 48.0);
}

TEST (TptSvfFilter, SnapToZeroClearsOnlyTinyStates)
{
    // The two values bracket the limit: a state of 1e-8 has to be cleared and one of 2e-8 kept.
    for (auto [input, expectCleared] : { std::pair { 1e-8f, true }, std::pair { 2e-8f, false } })
    {
        TptSvfFilter<float> filter;
        filter.prepare (64, 1, 44100.0);
        filter.reset (input);
        filter.snapToZero();
        // With both states at zero a zero input gives exactly zero.
        const float out = filter.processSample (0, 0.0f);
        EXPECT_EQ (out == 0.0f, expectCleared) << input;
    }
}

TEST (TptSvfFilter, UnpreparedFilterStartsFromRest)
{
    TptSvfFilter<float> filter;
    EXPECT_EQ (filter.processSample (0, 0.0f), 0.0f);
}
} // namespace
