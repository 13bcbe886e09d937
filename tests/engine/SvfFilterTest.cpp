/*
 * Checks a two-channel state-variable filter against its analytic response and against twin
 * filters run sample by sample. Setters either start a glide or, in their Now form, take effect at
 * once, with a flag that decides whether the coefficients are recomputed. Both channels share one
 * set of glides, which move when channel 0 is processed, so channel 0 has to come first in a
 * frame. The tests also cover parameter limits, ramp lengths, unknown types and channels outside
 * the state.
 */
#include "engine/SvfFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
using Complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;

/** Response of the trapezoidal state-variable filter at f, from its analog prototype
    H(s) = {s^2, s, 1} / (s^2 + k s + 1) mapped through s = j tan (pi f / fs) / g. */
Complex analyticResponse (int type, double f, double fs, double g, double k, double gain)
{
    // Dividing by g puts the cut-off at s = j, since g is tan (pi fc / fs).
    const Complex s (0.0, std::tan (pi * f / fs) / g);
    const Complex denominator = s * s + k * s + 1.0;
    const Complex lp = 1.0 / denominator;
    const Complex bp = s / denominator;
    const Complex hp = s * s / denominator;

    switch (type)
    {
        case 0:
            return lp;
        case 1:
            return bp;
        case 2:
            return hp;
        case 3:
            // At the cut-off bp is 1 / k, so this scaling gives the band-pass a peak of exactly 1
            // at any resonance.
            return k * bp;
        case 4:
            // The peak rises to 1 + gain at the cut-off, 3.5 for a gain of 2.5, and far from it
            // the response returns to 1.
            return 1.0 + gain * k * bp;
        case 5:
            // At the cut-off k * bp is 1, so the two terms cancel and leave a notch.
            return 1.0 - k * bp;
        case 6:
            // The numerator becomes s^2 - k s + 1, which has the same magnitude as the denominator
            // on the imaginary axis: an all-pass.
            return 1.0 - 2.0 * k * bp;
        case 7:
            return lp - hp;
        default:
            // Matches the silence that the filter gives for a type it does not know.
            return 0.0;
    }
}

/** Measures the filter's complex gain at fs * cycles / window by driving it with a cosine, letting
    the transient die out and projecting one whole window of output onto the input's phasor. */
Complex measuredResponse (torvel::SvfFilter& filter, int cycles, int window, int channel)
{
    // A whole number of cycles fits the window, so the negative-frequency half of the cosine sums
    // to zero in the projection.
    const double w = 2.0 * pi * cycles / window;
    // With a window of 4096 this is 81920 samples, which outlasts the parameter glides of under a
    // thousand steps as well as the transient.
    const int settle = 20 * window;
    Complex projection;
    for (int n = 0; n < settle + window; ++n)
    {
        const float x = static_cast<float> (std::cos (w * n));
        const float y = filter.processSample (x, channel);
        if (n >= settle)
            projection += static_cast<double> (y) * std::polar (1.0, -w * n);
    }
    // A cosine holds half its amplitude in the positive phasor: an unchanged signal sums to window
    // / 2, and this factor brings it back to 1.
    return projection * (2.0 / window);
}

struct ResponseCase
{
    double sampleRate;
    int type;
    float cutoffHz;
    float resonance;
    float gain;
};

class SvfFilterResponse : public testing::TestWithParam<ResponseCase>
{
};

TEST_P (SvfFilterResponse, MatchesBilinearPrototypeAcrossTheBand)
{
    const auto param = GetParam();
    constexpr int window = 4096;

    for (const int cycles : { 7, 60, 190, 400, 900, 1500 })
    {
        // A new filter for each frequency keeps the ringing of one measurement out of the next.
        torvel::SvfFilter filter;
        filter.prepare (param.sampleRate);
        filter.setParameters (param.type, param.cutoffHz, param.resonance, param.gain);

        const double f = param.sampleRate * cycles / window;
        const double g = std::tan (pi * param.cutoffHz / param.sampleRate);
        // A resonance of 0.88 gives k = 0.24 and q of about 4.2; a resonance of 0 gives k = 2.
        const double k = 2.0 * (1.0 - static_cast<double> (param.resonance)); // k = 2 r = 1 / q
        const Complex expected = analyticResponse (param.type, f, param.sampleRate, g, k, param.gain);
        // Channel 0 is required here: on channel 1 alone the glides would never reach the
        // parameters under test.
        const Complex measured = measuredResponse (filter, cycles, window, 0);

        SCOPED_TRACE (testing::Message() << "f = " << f << " Hz");
        // The tolerance is absolute for responses up to 1 and grows with the magnitude above that,
        // as at resonant peaks.
        EXPECT_NEAR (measured.real(), expected.real(), 2e-3 * std::max (1.0, std::abs (expected)));
        EXPECT_NEAR (measured.imag(), expected.imag(), 2e-3 * std::max (1.0, std::abs (expected)));
    }
}

INSTANTIATE_TEST_SUITE_P (TypesRatesAndResonances,
                          SvfFilterResponse,
                          testing::Values (ResponseCase { 44100.0, 0, 1200.0f, 0.01f, 0.0f },
                                           ResponseCase { 48000.0, 0, 1650.0f, 0.88f, 0.0f },
                                           ResponseCase { 96000.0, 0, 2550.0f, 0.66f, 0.0f },
                                           ResponseCase { 44100.0, 1, 3000.0f, 0.5f, 0.0f },
                                           ResponseCase { 48000.0, 2, 45.0f, 0.01f, 0.0f },
                                           ResponseCase { 44100.0, 3, 800.0f, 0.7f, 0.0f },
                                           ResponseCase { 96000.0, 4, 5000.0f, 0.4f, 2.5f },
                                           ResponseCase { 44100.0, 5, 2000.0f, 0.3f, 0.0f },
                                           ResponseCase { 48000.0, 6, 1000.0f, 0.6f, 0.0f },
                                           ResponseCase { 44100.0, 7, 4000.0f, 0.2f, 0.0f }));

// The floor is 1 Hz. The ceiling is 22000 Hz or 1 Hz below the Nyquist frequency, whichever is
// lower: a 32 kHz rate gives 16000 - 1 = 15999.
TEST (SvfFilter, CutoffSettersLimitToTheBandOfTheRate)
{
    struct Case
    {
        double sampleRate;
        float requestedHz;
        float expectedHz;
    };

    for (const auto& c : { Case { 44100.0, 0.5f, 1.0f },
                           Case { 44100.0, 30000.0f, 22000.0f },
                           Case { 32000.0, 30000.0f, 15999.0f },
                           Case { 96000.0, 30000.0f, 22000.0f },
                           Case { 48000.0, 1200.0f, 1200.0f } })
    {
        torvel::SvfFilter ramped;
        ramped.prepare (c.sampleRate);
        ramped.setCutoff (c.requestedHz);
        EXPECT_FLOAT_EQ (ramped.getCutoffTarget(), c.expectedHz) << c.sampleRate << " Hz rate";

        torvel::SvfFilter immediate;
        immediate.prepare (c.sampleRate);
        // The true flag recomputes the coefficients at once, which the integrator gain read below
        // depends on.
        immediate.setCutoffNow (c.requestedHz, true);
        EXPECT_FLOAT_EQ (immediate.getCutoff(), c.expectedHz);
        const double expectedG = std::tan (pi * c.expectedHz / c.sampleRate);
        EXPECT_NEAR (immediate.getIntegratorGain(), expectedG, 1e-3 * expectedG); // single-precision tangent near Nyquist
    }
}

TEST (SvfFilter, ResonanceIsLimitedToZeroToOne)
{
    torvel::SvfFilter filter;
    filter.setResonanceNow (1.7f, true);
    EXPECT_EQ (filter.getResonance(), 1.0f);
    // Damping is 1 - resonance, so full resonance leaves none.
    EXPECT_EQ (filter.getDamping(), 0.0f);

    filter.setResonanceNow (-0.5f, true);
    EXPECT_EQ (filter.getResonance(), 0.0f);
    // With resonance 0 the damping is 1, and q = 1 / (2 * 1) = 0.5.
    EXPECT_FLOAT_EQ (filter.getQ(), 0.5f);
}

TEST (SvfFilter, NewFilterGlidesFromRampStartToCutoffOverTheConstructedRampLength)
{
    torvel::SvfFilter filter;
    filter.setCutoff (1200.0f);

    // The ramp starts at 0.01 Hz and takes 441 steps before any prepare.
    for (int i = 1; i <= 441; ++i)
    {
        filter.processSample (0.0f, 0);
        // The glide is linear in Hz, about 2.72 Hz a step, and the integrator gain has to follow
        // it at every step.
        const double expectedHz = 0.01 + (1200.0 - 0.01) * i / 441.0;
        ASSERT_NEAR (filter.getCutoff(), expectedHz, 1e-3 * expectedHz + 1e-3) << "step " << i;
        ASSERT_NEAR (filter.getIntegratorGain(), std::tan (pi * expectedHz / 44100.0), 1e-5);
        // The glide ends on step 441 itself, not on the call after it.
        ASSERT_EQ (filter.isGliding(), i < 441);
    }
    EXPECT_EQ (filter.getCutoff(), 1200.0f);
}

TEST (SvfFilter, PreparedRampLengthFollowsTheRate)
{
    // 0.01 s held in single precision: floor (0.0099999998 * rate) steps.
    for (const auto& [sampleRate, steps] : { std::pair { 48000.0, 479 }, std::pair { 96000.0, 959 }, std::pair { 22050.0, 220 } })
    {
        torvel::SvfFilter filter;
        filter.prepare (sampleRate);
        filter.setCutoff (500.0f);
        int count = 0;
        // Ends only because channel 0 is the one processed. At 22050 Hz the product is just under
        // 220.5, which rounds down to 220 steps.
        while (filter.isGliding())
        {
            filter.processSample (0.0f, 0);
            ++count;
        }
        EXPECT_EQ (count, steps) << sampleRate;
    }
}

TEST (SvfFilter, UnsetResonanceRunsAtTheRampStartValueOncePrepared)
{
    torvel::SvfFilter filter;
    filter.prepare (48000.0);
    // The ramp start value of 0.01 acts as the resonance: k = 2 * (1 - 0.01) = 1.98, and q is its
    // inverse.
    EXPECT_FLOAT_EQ (filter.getQ(), 1.0f / 1.98f);
    EXPECT_FLOAT_EQ (filter.getGainInUse(), 0.01f);
}

TEST (SvfFilter, PrepareAtTheStoredRateKeepsPlaceholderCoefficients)
{
    torvel::SvfFilter filter;
    filter.setCutoffNow (3000.0f, false);
    // 44100 is the rate a new filter already holds, so prepare does not recompute here. With the
    // false flag above, g stays at 1 instead of the tan (pi * 3000 / 44100) = 0.217 that 3000 Hz
    // would need.
    filter.prepare (44100.0);
    EXPECT_EQ (filter.getIntegratorGain(), 1.0f);
    EXPECT_EQ (filter.getDamping(), 1.0f);

    // reset (false) also leaves g = 1 and r = 1 for the raw step: a low-pass at a quarter of the rate.
    filter.reset (false);
    constexpr int window = 4096;
    const double w = 2.0 * pi * 500 / window;
    Complex projection;
    for (int n = 0; n < 10 * window; ++n)
    {
        const float y = filter.processSampleRaw (static_cast<float> (std::cos (w * n)), 0);
        if (n >= 9 * window)
            projection += static_cast<double> (y) * std::polar (1.0, -w * n);
    }
    // g = 1 and k = 2 give the denominator (1 + s)^2. With s = j tan (pi * 500 / 4096) = 0.403 j
    // the expected magnitude is about 0.86.
    const Complex expected = analyticResponse (0, 44100.0 * 500 / window, 44100.0, 1.0, 2.0, 0.0);
    EXPECT_NEAR (std::abs (projection * (2.0 / window)), std::abs (expected), 1e-3);
}

TEST (SvfFilter, SameTargetDoesNotRestartTheRamp)
{
    torvel::SvfFilter filter;
    filter.prepare (48000.0);
    filter.setCutoff (800.0f);
    for (int i = 0; i < 100; ++i)
        filter.processSample (0.0f, 0);

    const float midway = filter.getCutoff();
    filter.setCutoff (800.0f);
    int remaining = 0;
    while (filter.isGliding())
    {
        filter.processSample (0.0f, 0);
        ++remaining;
    }
    // The repeated call leaves 379 steps; a restarted ramp would take 479 again.
    EXPECT_EQ (remaining, 479 - 100);
    EXPECT_LT (midway, 800.0f);
}

TEST (SvfFilter, ChannelOneAloneNeverAdvancesTheRamps)
{
    torvel::SvfFilter filter;
    filter.setCutoff (1000.0f);
    for (int i = 0; i < 1000; ++i)
        filter.processSample (0.1f, 1);

    // The ramp starts near zero, so a target equal to the construction value still begins a glide,
    // and 1000 samples on channel 1 leave it pending.
    EXPECT_TRUE (filter.isGliding());
    EXPECT_EQ (filter.getCutoff(), 1000.0f); // the construction value; the ramp has not moved
}

TEST (SvfFilter, ChannelsKeepSeparateStatesAndStereoMatchesFramewiseMono)
{
    // The 512 samples cover the 479-step glide and a short settled stretch after it, so both are
    // compared.
    std::vector<float> left (512), right (512);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = std::sin (0.05f * static_cast<float> (i));
        right[i] = (i % 7 == 0) ? 1.0f : -0.2f;
    }

    torvel::SvfFilter stereo;
    torvel::SvfFilter mono;
    for (auto* f : { &stereo, &mono })
    {
        f->prepare (48000.0);
        f->setCutoff (2000.0f);
        f->setResonance (0.7f);
    }

    auto expectedLeft = left;
    auto expectedRight = right;
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Left goes first because channel 0 moves the glides. In the opposite order the right
        // channel would use coefficients one step behind.
        expectedLeft[i] = mono.processSample (expectedLeft[i], 0);
        expectedRight[i] = mono.processSample (expectedRight[i], 1);
    }

    stereo.processStereo (left.data(), right.data(), static_cast<int> (left.size()));
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (left[i], expectedLeft[i]) << i;
        ASSERT_EQ (right[i], expectedRight[i]) << i;
    }
}

TEST (SvfFilter, FullResonanceRingsWithoutDecay)
{
    torvel::SvfFilter filter;
    filter.prepare (44100.0);
    filter.setCutoffNow (1000.0f, false);
    // The last setter carries the true flag, so the coefficients are computed once with both new
    // values in place.
    filter.setResonanceNow (1.0f, true);
    filter.setType (1);

    double early = 0.0;
    double late = 0.0;
    filter.processSample (1.0f, 0);
    for (int n = 1; n < 44100; ++n)
    {
        const double y = filter.processSample (0.0f, 0);
        // Energy is summed over the first and last tenth of a second, about 100 periods of 1 kHz
        // each. Zero damping puts the poles on the unit circle, so the two sums should agree
        // within one per cent.
        if (n < 4410)
            early += y * y;
        else if (n >= 44100 - 4410)
            late += y * y;
    }
    EXPECT_GT (early, 0.0);
    EXPECT_NEAR (late / early, 1.0, 0.01);
}

TEST (SvfFilter, UnknownTypeIsSilentWhileTheStateRunsOn)
{
    torvel::SvfFilter silent;
    torvel::SvfFilter reference;
    for (auto* f : { &silent, &reference })
    {
        f->prepare (48000.0);
        f->setCutoffNow (700.0f, false);
        f->setResonanceNow (0.3f, true);
    }
    // reference keeps its default type, which has to be the low-pass for the comparison after the
    // switch back to type 0.
    silent.setType (8);

    for (int n = 0; n < 300; ++n)
    {
        const float x = std::sin (0.1f * static_cast<float> (n));
        EXPECT_EQ (silent.processSample (x, 0), 0.0f);
        reference.processSample (x, 0);
    }

    silent.setType (0);
    for (int n = 300; n < 400; ++n)
    {
        const float x = std::sin (0.1f * static_cast<float> (n));
        // Exact equality shows that the silent filter updated its state through the 300 muted
        // samples, so changing type brings no restart.
        ASSERT_EQ (silent.processSample (x, 0), reference.processSample (x, 0));
    }
}

TEST (SvfFilter, ChannelOutsideTheStatePassesTheSampleThrough)
{
    torvel::SvfFilter filter;
    // A 100 Hz low-pass would cut a first sample to almost nothing, so getting the input back
    // unchanged shows that no filtering took place.
    filter.setCutoffNow (100.0f, true);
    EXPECT_EQ (filter.processSample (0.75f, 2), 0.75f);
    EXPECT_EQ (filter.processSample (-0.25f, -1), -0.25f);
}

TEST (SvfFilter, MagnitudeEstimateIsFirstOrderForLowAndHighPassOnly)
{
    torvel::SvfFilter filter;
    filter.prepare (48000.0);
    filter.setCutoff (1000.0f);

    filter.setType (0);
    EXPECT_NEAR (filter.getMagnitudeDb (1000.0f), -6.0206, 1e-3); // wc / (w + wc) = 1/2 at the cut-off
    // 1000 / 1010 is about -0.09 dB, just inside the tolerance.
    EXPECT_NEAR (filter.getMagnitudeDb (10.0f), 0.0, 0.1);
    filter.setType (2);
    EXPECT_NEAR (filter.getMagnitudeDb (1000.0f), -6.0206, 1e-3);
    // The high-pass ratio is zero at 0 Hz, whose logarithm has no finite value, so the result
    // stops at -100 dB. Type 1 below returns the same floor even at its cut-off.
    EXPECT_EQ (filter.getMagnitudeDb (0.0f), -100.0f);
    filter.setType (1);
    EXPECT_EQ (filter.getMagnitudeDb (1000.0f), -100.0f);
}
} // namespace
