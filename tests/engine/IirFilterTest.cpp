/*
 * Runs constants, sines, impulses and noise through IirFilter to check its state handling, with
 * IirCoefficients supplying the reference values. Settings can change while the filter runs: a new
 * cut-off keeps the state, while a set of lower order clears it. Without a usable design, before
 * prepare or with an unknown type, processSample returns 0 but process leaves the block as it was.
 * With one, both paths must give identical samples in every channel.
 */
#include "engine/IirFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using torvel::IirCoefficients;
using torvel::IirFilter;

// The delay line's sub-audio shelf in single precision: 6 dB down at 0 Hz, within a fraction of a
// decibel of unity from 100 Hz up; single-precision coefficients stay within 0.1 dB of the
// double-precision design.
TEST (IirFilter, SubAudioLowShelfInSinglePrecision)
{
    for (double sampleRate : { 44100.0, 96000.0 })
    {
        // Scales with the sample rate, 3 Hz at 44100 and about 6.53 Hz at 96000, so the cut-off is
        // the same fraction of both rates.
        const float cutoffHz = static_cast<float> (sampleRate * 3.0 / 44100.0);
        IirFilter<float> shelf;
        // -6 dB as a factor.
        shelf.setGain (0.5011872f);
        shelf.setCutoff (cutoffHz);
        shelf.setResonance (0.1f);
        shelf.setType (9);
        shelf.prepare (512, 1, sampleRate);
        const auto reference = IirCoefficients<double>::makeLowShelf (sampleRate, cutoffHz, 0.1, 0.5011872);

        float out = 0.0f;
        // The low cut-off and the resonance of 0.1 make the shelf settle slowly, so the constant
        // input runs for eight seconds before the output is read as the gain at 0 Hz.
        for (int i = 0; i < static_cast<int> (sampleRate * 8.0); ++i)
            out = shelf.processSample (0, 1.0f);
        EXPECT_NEAR (20.0 * std::log10 (out), -6.0, 0.1) << sampleRate;
        EXPECT_NEAR (20.0 * std::log10 (reference.getMagnitudeForFrequency (0.0, sampleRate)), -6.0, 1e-4);

        for (double hz : { 100.0, 1000.0, 10000.0 })
        {
            // Clears what the constant input or the previous sine left in the state.
            shelf.reset();
            double peak = 0.0;
            const int length = static_cast<int> (sampleRate * 6.0);
            for (int i = 0; i < length; ++i)
            {
                const float y = shelf.processSample (0, static_cast<float> (std::sin (2.0 * M_PI * hz * i / sampleRate)));
                // Only the last of the six seconds counts, after the onset has faded: at 44100,
                // samples from 220501 on.
                if (i > length - static_cast<int> (sampleRate))
                    peak = std::max (peak, static_cast<double> (std::abs (y)));
            }
            const double expectedDb = 20.0 * std::log10 (reference.getMagnitudeForFrequency (hz, sampleRate));
            EXPECT_NEAR (20.0 * std::log10 (peak), expectedDb, 0.1) << hz;
            // Guards the reference itself: the shelf has to be nearly flat from 100 Hz up.
            EXPECT_GT (expectedDb, -1.0);
        }
    }
}

TEST (IirFilter, SilentBeforePrepare)
{
    IirFilter<float> filter;
    EXPECT_EQ (filter.processSample (0, 1.0f), 0.0f);

    juce::AudioBuffer<float> buffer (1, 4);
    buffer.setSample (0, 0, 0.5f);
    // The AudioBlock refers to the buffer's own samples, so any processing would show in the
    // buffer.
    filter.process (juce::dsp::AudioBlock<float> (buffer));
    EXPECT_EQ (buffer.getSample (0, 0), 0.5f);
}

TEST (IirFilter, CutoffChangeTakesEffectOnTheNextSample)
{
    IirFilter<double> filter;
    filter.setType (0);
    filter.setCutoff (1000.0);
    filter.prepare (16, 1, 48000.0);

    const auto first = IirCoefficients<double>::makeFirstOrderLowPass (48000.0, 1000.0);
    const auto second = IirCoefficients<double>::makeFirstOrderLowPass (48000.0, 5000.0);

    const double y0 = filter.processSample (0, 1.0);
    EXPECT_NEAR (y0, first.numerator[0], 1e-15);
    // The state after the first sample, worked out by hand: the input times b1 less the output
    // times a1, which is denominator[0].
    const double s = first.numerator[1] * 1.0 - first.denominator[0] * y0;

    filter.setCutoff (5000.0);
    const double y1 = filter.processSample (0, 0.0);
    EXPECT_NEAR (y1, s, 1e-15); // the state carries over; the new coefficients act on it from here
    // With a zero input, the state left by the sample before is only -a1 * y1, now with the a1 of
    // the 5000 Hz design.
    const double y2 = filter.processSample (0, 0.0);
    EXPECT_NEAR (y2, -second.denominator[0] * y1, 1e-15);
}

TEST (IirFilter, LowerOrderSetClearsAndResizesState)
{
    IirFilter<double> filter;
    filter.setType (3);
    filter.prepare (16, 2, 44100.0);
    ASSERT_EQ (filter.getOrder(), 2);
    // Fills the second channel's state, so that anything left over would show in the next output.
    for (int i = 0; i < 10; ++i)
        filter.processSample (1, 1.0);

    filter.setCoefficients (IirCoefficients<double> (0.5, 0.0, 1.0, 0.0)); // a plain gain of 0.5
    // Exactly 2.0 * 0.5; a remainder of the old second-order state would be added to it.
    EXPECT_EQ (filter.processSample (1, 2.0), 1.0);
    EXPECT_EQ (filter.getOrder(), 1);
}

TEST (IirFilter, UnknownTypeSilencesSamplesButLeavesBlocks)
{
    IirFilter<float> filter;
    // One past the last type, 11. The filter is prepared below, so the silence comes from the type
    // alone.
    filter.setType (12);
    filter.prepare (16, 1, 44100.0);
    EXPECT_EQ (filter.processSample (0, 1.0f), 0.0f);

    juce::AudioBuffer<float> buffer (1, 3);
    buffer.setSample (0, 1, 0.25f);
    filter.process (juce::dsp::AudioBlock<float> (buffer));
    EXPECT_EQ (buffer.getSample (0, 1), 0.25f);
}

TEST (IirFilter, BlockMatchesSampleBySampleForEveryOrder)
{
    const double wc = 2.0 * M_PI * 2000.0;
    // Orders 1, 2 and 3. The last is a third-order Butterworth low pass at 2000 Hz, 1 / (1 + 2s/wc
    // + 2s^2/wc^2 + s^3/wc^3), its terms given in rising powers of s.
    const std::vector<IirCoefficients<float>> sets {
        IirCoefficients<float>::makeFirstOrderHighPass (44100.0, 300.0f),
        IirCoefficients<float>::makePeak (44100.0, 1000.0f, 2.0f, 3.0f),
        IirCoefficients<float>::fromAnalog (1.0f, 0.0f, 0.0f, 0.0f, 1.0f, static_cast<float> (2.0 / wc), static_cast<float> (2.0 / (wc * wc)), static_cast<float> (1.0 / (wc * wc * wc)), 44100.0),
    };

    for (const auto& set : sets)
    {
        IirFilter<float> byBlock, bySample;
        for (auto* f : { &byBlock, &bySample })
        {
            f->setCoefficients (set);
            f->prepare (256, 2, 44100.0);
        }

        juce::AudioBuffer<float> buffer (2, 256);
        juce::Random random (11);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        // A deep copy, needed because process overwrites buffer.
        const juce::AudioBuffer<float> input (buffer);

        // The sample path then runs all of channel 0 before channel 1, so equality also requires a
        // separate state for each channel.
        byBlock.process (juce::dsp::AudioBlock<float> (buffer));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), bySample.processSample (ch, input.getSample (ch, i))) << set.order();
    }
}
} // namespace
