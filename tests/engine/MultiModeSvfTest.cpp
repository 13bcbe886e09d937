/*
 * Tests a multi-mode filter against independent references: analogue prototypes, a directly
 * computed biquad, and pairs of filters that must agree. For the frequency checks, an impulse
 * response is measured through processSample and evaluated at fixed frequencies. Parameters are
 * normally set before prepare, so the filter starts on its final design; changes made after
 * prepare ramp in, which the last two tests rely on.
 */
#include "engine/MultiModeSvf.h"

#include "engine/FrequencyResponse.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace testing_support;
using torvel::MultiModeSvf;

const std::vector<double> frequencyTableHz { 20.0, 150.0, 410.0, 1000.0, 3000.0, 9000.0, 18000.0 };

// Runs on channel 0 and leaves the filter in its advanced state. 30000 samples are ample: a 410 Hz
// low-pass with q 3 decays as exp (-pi * 410 / 3 * t), about e^-292 by the end, so cutting off the
// tail does not disturb the response.
std::vector<double> impulseResponseOf (MultiModeSvf<double>& filter, int length = 30000)
{
    return measureImpulseResponse ([&] (double x) { return filter.processSample (0, x); }, length);
}

// The tilt: low gain 1/G, high gain G, with g = tan w * sqrt G: (1 + A k u + A^2 u^2) / (u^2 + A k u + A^2).
Complex tiltPrototype (Complex u, double q, double gain)
{
    // At u = 0 the ratio is 1 / gain and for large u it tends to gain, with magnitude 1 at u = j
    // in between. Gain 4 thus gives 0.25, 1 and 4.
    const double A = std::sqrt (gain);
    return (1.0 + A * u / q + gain * u * u) / (u * u + A * u / q + gain);
}

TEST (MultiModeSvf, EveryDesignTypeMatchesItsAnaloguePrototype)
{
    constexpr double sampleRate = 44100.0;
    constexpr double cutoffHz = 410.0;
    // Indexed by position below, so the entries must stay in the order of their numbers.
    const std::pair<int, Cookbook> types[] {
        { 0, Cookbook::lowPass },
        { 1, Cookbook::bandPass },
        { 2, Cookbook::highPass },
        { 3, Cookbook::bell },
        { 4, Cookbook::lowShelf },
        { 5, Cookbook::highShelf },
        { 6, Cookbook::notch },
        { 7, Cookbook::allPass }
    };

    for (double q : { 0.70710677, 3.0 })
    {
        for (double gain : { 0.1, 4.0 })
        {
            for (int type = 0; type <= 8; ++type)
            {
                MultiModeSvf<double> filter;
                filter.setParameters (type, 0, cutoffHz, q, gain);
                filter.prepare (64, 1, sampleRate);
                const auto h = impulseResponseOf (filter);

                for (double hz : frequencyTableHz)
                {
                    // The prototype is evaluated at the warped frequency, since a digital design
                    // made by the bilinear transform meets its analogue model there and not at the
                    // plain ratio hz / cutoffHz.
                    const Complex u = warpedNormalised (hz, cutoffHz, sampleRate);
                    // Type 8 has no entry in types, so it must be picked out before the array is
                    // indexed. The cookbook formulas take the square root of the gain: 2 for a
                    // gain of 4.
                    const Complex expected = type == 8 ? tiltPrototype (u, q, gain)
                                                       : cookbookPrototype (types[type].second, u, q, std::sqrt (gain));
                    // Subtracting complex values checks phase as well as magnitude. The allowance
                    // is relative above 1 and absolute below it, so a response of 4 may be off by
                    // 4e-6.
                    EXPECT_NEAR (std::abs (responseAt (h, hz, sampleRate) - expected), 0.0, 1e-6 * std::max (1.0, std::abs (expected)))
                        << "type " << type << " q " << q << " gain " << gain << " at " << hz;
                }
            }
        }
    }
}

// The flanger's emphasis pair: +20 dB and -20 dB high shelves at 410 Hz, each the exact inverse of
// the other, and transparent at gain 1.
TEST (MultiModeSvf, HighShelfPairForEmphasis)
{
    constexpr double sampleRate = 44100.0;
    MultiModeSvf<double> boost, cut, flat;
    // Linear gains: 20 * log10 (10) = 20 dB, and 0.1 gives -20 dB.
    boost.setParameters (5, 0, 410.0, 0.70710677, 10.0);
    cut.setParameters (5, 0, 410.0, 0.70710677, 0.1);
    flat.setParameters (5, 0, 410.0, 0.70710677, 1.0);
    for (auto* f : { &boost, &cut, &flat })
        f->prepare (64, 1, sampleRate);

    const auto hBoost = impulseResponseOf (boost);
    const auto hCut = impulseResponseOf (cut);
    // boost and cut have already run once and are not reset, so this relies on their states having
    // died away over the previous 30000 samples.
    const auto hPair = measureImpulseResponse ([&] (double x) { return cut.processSample (0, boost.processSample (0, x)); }, 30000);
    const auto hFlat = impulseResponseOf (flat);

    EXPECT_NEAR (decibels (std::abs (responseAt (hBoost, 20000.0, sampleRate))), 20.0, 0.05);
    EXPECT_NEAR (decibels (std::abs (responseAt (hBoost, 10.0, sampleRate))), 0.0, 0.05);
    EXPECT_NEAR (decibels (std::abs (responseAt (hCut, 20000.0, sampleRate))), -20.0, 0.05);
    for (double hz : frequencyTableHz)
    {
        // The pair must return the impulse itself, without delay or phase shift, as the difference
        // from 1 is complex.
        EXPECT_NEAR (std::abs (responseAt (hPair, hz, sampleRate) - 1.0), 0.0, 1e-6) << hz;
        EXPECT_NEAR (std::abs (responseAt (hFlat, hz, sampleRate) - 1.0), 0.0, 1e-9) << hz;
    }
}

TEST (MultiModeSvf, CoefficientModeReproducesTheBiquad)
{
    struct Biquad
    {
        double b0, b1, b2, a1, a2;
    };
    const std::vector<Biquad> biquads {
        { 0.0200834, 0.0401667, 0.0200834, -1.5610181, 0.6413515 }, // low-pass near 2 kHz at 44.1 kHz
        { 1.05, -1.7, 0.72, -1.7, 0.77 },                           // a peaking section
        { 0.3, 0.1, -0.2, 0.4, 0.2 },                               // arbitrary stable poles
    };

    for (const auto& bq : biquads)
    {
        MultiModeSvf<double> filter;
        // The coefficients are normalised to a0 = 1, and the feedback terms are subtracted, as in
        // the recursion below.
        filter.setCoefficients (bq.b0, bq.b1, bq.b2, bq.a1, bq.a2);
        filter.prepare (64, 1, 44100.0);

        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (int n = 0; n < 400; ++n)
        {
            const double x = n == 0 ? 1.0 : 0.0;
            const double y = bq.b0 * x + bq.b1 * x1 + bq.b2 * x2 - bq.a1 * y1 - bq.a2 * y2;
            // The older value has to be moved first; the other way round, both delays would hold
            // the newest sample.
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            EXPECT_NEAR (filter.processSample (0, x), y, 1e-9) << "sample " << n;
        }
    }
}

TEST (MultiModeSvf, BiquadWithPolesEitherSideOfTheUnitCircleFallsSilent)
{
    MultiModeSvf<double> filter;
    // The poles solve z^2 + 2.5 z + 1 = (z + 2)(z + 0.5), so one lies at -2, and a plain recursion
    // would roughly double its output at each sample. The exact comparison with 0 also fails on a
    // NaN.
    filter.setCoefficients (1.0, 0.0, 0.0, 2.5, 1.0); // 1 + a1 + a2 = 4.5, 1 - a1 + a2 = -0.5
    filter.prepare (64, 1, 44100.0);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ (filter.processSample (0, n == 0 ? 1.0 : 0.5), 0.0);
}

TEST (MultiModeSvf, SaturatedStatesStayWithinUnity)
{
    for (int saturation : { 0, 1, 2 })
    {
        MultiModeSvf<float> filter;
        filter.setParameters (0, saturation, 200.0f, 0.70710677f, 1.0f);
        filter.prepare (64, 1, 44100.0);
        // A tenth of a second is long enough for the 200 Hz low-pass to settle, so without
        // saturation its output stands near 1000.
        for (int i = 0; i < 4410; ++i)
            filter.processSample (0, 1000.0f);

        // With zero input the low-pass output is built from the two states alone.
        const float afterwards = std::abs (filter.processSample (0, 0.0f));
        if (saturation == 0)
            EXPECT_GT (afterwards, 500.0f);
        else
            EXPECT_LT (afterwards, 1.1f) << saturation;
    }
}

TEST (MultiModeSvf, DesignChangeRampsTheWeightsOverFiftyMilliseconds)
{
    constexpr double sampleRate = 44100.0;
    MultiModeSvf<double> morphing, lowOnly, highOnly;
    morphing.setParameters (0, 0, 1000.0, 0.8, 1.0);
    lowOnly.setParameters (0, 0, 1000.0, 0.8, 1.0);
    highOnly.setParameters (2, 0, 1000.0, 0.8, 1.0);
    for (auto* f : { &morphing, &lowOnly, &highOnly })
        f->prepare (64, 1, sampleRate);

    // With equal tuning and damping, the three filters hold the same states for the same input and
    // differ only in how the output is mixed. That is why a cross-fade of two fixed filters can
    // serve as the reference.
    morphing.setType (2); // same tuning and damping; low weight 1 -> 0, high weight 0 -> 1
    juce::Random random (7);
    for (int n = 1; n <= 3000; ++n)
    {
        const double x = random.nextDouble() * 2.0 - 1.0;
        // Starts at n = 1, as the first sample already carries 1/2205 of the new weights. The cap
        // holds the fade at 1 for the last 795 samples, where the output must be the plain
        // high-pass.
        const double fade = std::min (1.0, n / 2205.0);
        const double expected = (1.0 - fade) * lowOnly.processSample (0, x) + fade * highOnly.processSample (0, x);
        ASSERT_NEAR (morphing.processSample (0, x), expected, 1e-9) << "sample " << n;
    }
}

TEST (MultiModeSvf, BlockProcessMatchesSampleBySample)
{
    MultiModeSvf<float> byBlock, bySample;
    for (auto* f : { &byBlock, &bySample })
    {
        f->setParameters (3, 0, 800.0f, 1.5f, 3.0f);
        f->prepare (64, 2, 48000.0);
        f->setGain (0.5f); // ramping for the first part of the block
    }

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    // Holds the unprocessed input, despite its name. It must be copied before process overwrites
    // buffer in place.
    juce::AudioBuffer<float> expected (buffer);

    // Split at 2000 samples. A 50 ms ramp lasts 2400 samples at 48 kHz, so the second call has to
    // pick up the gain ramp where the first one left it.
    byBlock.process (juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, 2000));
    byBlock.process (juce::dsp::AudioBlock<float> (buffer).getSubBlock (2000, 2096));
    // Exact equality requires the same arithmetic in both paths. bySample finishes channel 0
    // before channel 1, so the ramp has to advance separately for the two channels.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), bySample.processSample (ch, expected.getSample (ch, i)));
}
} // namespace
