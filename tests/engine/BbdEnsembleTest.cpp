/*
 * Checks the ensemble against models worked out independently in the tests. With silent input, the
 * delays of its four lines are compared sample by sample with LFO formulas; with the ensemble
 * switched off, its impulse response is compared with a product of analogue transfer functions.
 * Further tests compare a mono block with a stereo one, follow an impulse until it has died away,
 * and check that input passes unchanged when there is nothing prepared to process it. Each test
 * configures its ensemble before calling prepare.
 */
#include "engine/BbdEnsemble.h"

#include "engine/FrequencyResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace testing_support;
using torvel::BbdEnsemble;

// Starts at -1 for phase 0, reaches +1 at pi and falls back; valid for phases from 0 up to 2 pi.
double triangleAt (double phase)
{
    const double q = phase / pi;
    return phase < pi ? 2.0 * q - 1.0 : 3.0 - 2.0 * q;
}

// Computes the phase directly from the sample index, so the reference gathers no rounding error
// from step to step. At 48 kHz the 4.7619047 Hz LFO comes round every 10080 samples.
double phaseAt (int n, float rateHz, double sampleRate)
{
    return std::fmod (n * 2.0 * pi * static_cast<double> (rateHz) / sampleRate, 2.0 * pi);
}

// Each line's delay is 4.608 ms + 1.8944 ms (1 - v): line A follows the slow triangle v = L0, line
// B mixes in the fast sine, v = m L1 - L0, with m = 0.34545454 in mode 1 and half that in mode 2;
// C and D likewise with the second pair of LFOs. The stage count does not change the range.
TEST (BbdEnsemble, LinesFollowTheirStatedModulatedDelays)
{
    constexpr double sampleRate = 48000.0;
    for (int stages : { 256, 512, 1024 })
    {
        for (bool secondMode : { false, true })
        {
            // A new ensemble for each combination puts all LFOs back at phase 0, which phaseAt
            // assumes for n = 0.
            BbdEnsemble ensemble;
            ensemble.setNumStages (stages);
            ensemble.setMode (secondMode);
            ensemble.prepare (256, 2, sampleRate);
            const double m = secondMode ? 0.17272727 : 0.34545454;

            double longest = 0.0;
            // 20000 samples are about 0.42 s: nearly two periods of the slower sine, but only the
            // first few percent of the slow triangles, which therefore stay near their starting
            // value of -1.
            for (int n = 0; n < 20000; ++n)
            {
                ensemble.processSample (0, 0.0f);
                const double l0 = triangleAt (phaseAt (n, 0.14925374f, sampleRate));
                const double l1 = -std::cos (phaseAt (n, 4.7619047f, sampleRate));
                const double l2 = triangleAt (phaseAt (n, 0.18181819f, sampleRate));
                const double l3 = -std::cos (phaseAt (n, 5.882353f, sampleRate));
                // In the order A, B, C, D. At n = 0 all LFOs are at -1, so in mode 1 line A has v
                // = -1 and a delay of 8.3968 ms, while line B has v = 1 - 0.34545454 and a delay
                // of about 5.262 ms.
                const double expected[] { l0, m * l1 - l0, l2, m * l3 - l2 };
                for (int line = 0; line < 4; ++line)
                {
                    const double delay = ensemble.getDelayLine (line).getDelaySeconds (0);
                    ASSERT_NEAR (delay, 0.004608 + 0.0018944 * (1.0 - expected[line]), 2e-9)
                        << stages << " stages, mode " << (secondMode ? 2 : 1) << ", line " << line << ", sample " << n;
                    longest = std::max (longest, delay);
                }
            }
            // Both triangles start at -1: lines A and C start at the long end of the range, 8.3968 ms.
            EXPECT_NEAR (longest, 0.0083968, 1e-12);
        }
    }
}

// Switched off, the ensemble is the bypass low-pass, the output high-pass and the tone network:
// tone 0.5 puts 70 kOhm above and 30 kOhm below the potentiometer's wiper.
TEST (BbdEnsemble, DisabledPathIsTheBypassAndToneNetwork)
{
    constexpr double sampleRate = 44100.0;
    BbdEnsemble ensemble;
    ensemble.setEnabled (false);
    ensemble.setTone (0.5f);
    ensemble.prepare (512, 2, sampleRate);

    // Long enough for the response to fade out before it is cut off: the slowest part, the 60 Hz
    // high-pass, decays with a time constant of about 3.8 ms, and this is about 370 ms.
    constexpr int length = 16384;
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    ensemble.process (juce::dsp::AudioBlock<float> (buffer));

    std::vector<double> left (length), right (length);
    for (int n = 0; n < length; ++n)
    {
        left[static_cast<size_t> (n)] = buffer.getSample (0, n);
        right[static_cast<size_t> (n)] = buffer.getSample (1, n);
    }

    const double ra = 70000.0, rb = 30000.0;
    // 2192.2168 Hz is the low-pass's own corner, where its gain is 1 / sqrt (2).
    for (double hz : { 40.0, 100.0, 500.0, 1500.0, 2192.2168, 5000.0, 12000.0 })
    {
        const Complex lowPass = 1.0 / (1.0 + warpedNormalised (hz, 2192.2168, sampleRate));
        const Complex highPass = cookbookPrototype (Cookbook::highPass, warpedNormalised (hz, 60.0, sampleRate), 0.70710677);
        // The two filters above use warpedNormalised frequencies. The tone network uses s from the
        // plain bilinear transform, with r equal to the sample rate.
        const Complex s = bilinearS (hz, sampleRate, sampleRate);
        // At s = 0 this section gives -47000 / 33000, about -1.42, and the next gives 100000 /
        // 147000, about 0.68. The network therefore inverts the signal at a little under unity
        // gain.
        const Complex first = polynomial ({ -47000.0, -0.00047 * rb }, s) / polynomial ({ 33000.0, 0.495 }, s);
        const Complex second = polynomial ({ 100000.0, 0.000025 * (100000.0 + ra) }, s) / polynomial ({ 147000.0, 48.175 + 0.00003675 * ra + 0.00147 * rb, 2.5e-18 * (4.7e9 * (ra + rb) + 147000.0 * ra * rb) }, s);
        const Complex expected = lowPass * highPass * first * second;

        // The difference of complex values covers phase and polarity as well as magnitude, with a
        // tolerance relative to the expected gain.
        EXPECT_NEAR (std::abs (responseAt (left, hz, sampleRate) - expected), 0.0, 2e-4 * std::abs (expected)) << hz;
        EXPECT_NEAR (std::abs (responseAt (right, hz, sampleRate) - expected), 0.0, 2e-4 * std::abs (expected)) << hz;
    }
}

TEST (BbdEnsemble, MonoBlockCarriesTheLeftPair)
{
    BbdEnsemble mono, stereo;
    for (auto* e : { &mono, &stereo })
        e->prepare (128, 2, 44100.0);

    // Both right and left of the stereo buffer receive the mono signal, so the two runs differ
    // only in the number of channels in the block. The left outputs must then match bit for bit.
    juce::AudioBuffer<float> one (1, 1000), two (2, 1000);
    juce::Random random (15);
    for (int n = 0; n < 1000; ++n)
    {
        const float x = random.nextFloat() - 0.5f;
        one.setSample (0, n, x);
        two.setSample (0, n, x);
        two.setSample (1, n, x);
    }
    mono.process (juce::dsp::AudioBlock<float> (one));
    stereo.process (juce::dsp::AudioBlock<float> (two));
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (one.getSample (0, n), two.getSample (0, n)) << n;
}

TEST (BbdEnsemble, ImpulseDiesAwayOnBothSides)
{
    constexpr double sampleRate = 44100.0;
    BbdEnsemble ensemble;
    ensemble.setBbdVoicing (true);
    ensemble.prepare (512, 2, sampleRate);

    const int length = static_cast<int> (sampleRate * 6.0);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    // Only the left input gets the impulse, yet both outputs must carry energy below, so the right
    // side has to be fed from the left input too.
    buffer.setSample (0, 0, 1.0f);
    ensemble.process (juce::dsp::AudioBlock<float> (buffer));

    for (int ch = 0; ch < 2; ++ch)
    {
        // Energy is summed over the first and the last half second of the six. The allowed ratio
        // of 1.0e-8 means the tail lies at least 80 dB below the start.
        const int halfSecond = static_cast<int> (sampleRate / 2);
        double early = 0.0, late = 0.0;
        for (int n = 0; n < length; ++n)
        {
            const double y = buffer.getSample (ch, n);
            ASSERT_TRUE (std::isfinite (y));
            if (n < halfSecond)
                early += y * y;
            else if (n >= length - halfSecond)
                late += y * y;
        }
        EXPECT_GT (early, 1.0e-4) << ch;
        EXPECT_LT (late, early * 1.0e-8) << ch;
    }
}
TEST (BbdEnsemble, UnpreparedOrUnknownChannelsPassTheInput)
{
    BbdEnsemble ensemble;
    EXPECT_EQ (ensemble.processSample (1, -0.5f), -0.5f);
    ensemble.prepare (64, 2, 44100.0);
    // A negative channel index is passed through even after prepare.
    EXPECT_EQ (ensemble.processSample (-1, -0.5f), -0.5f);
}
} // namespace
