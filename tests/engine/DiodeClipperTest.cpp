#include "engine/DiodeClipper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
// The overdrive's clipper: diode model 3 (Is 1e-7 A at 25 degrees Celsius, n = 1) at 2.8 degrees Celsius,
// 10 kilo-ohms and an RC corner of 19088.04 Hz.
constexpr int organDiodeType = 3;
constexpr double organTemperature = 2.8;
constexpr double organOhms = 10000.0;
constexpr double organCutoffHz = 19088.04;

void setUpOrganClipper (torvel::DiodeClipper& clipper, double sampleRate, int numChannels = 1)
{
    clipper.prepare (512, numChannels, sampleRate);
    clipper.setDiodeType (organDiodeType);
    clipper.setTemperature (organTemperature);
    clipper.setResistanceAndCutoff (organOhms, organCutoffHz);
    clipper.reset();
}

/** The circuit computed independently, in long double: physical constants, the trapezoidal RC stage,
    the implicit diode equation solved by bisection and a one-pole 20 Hz DC blocker. */
struct ReferenceClipper
{
    explicit ReferenceClipper (double sampleRate, bool doubleExponential)
        : twoDiodes (doubleExponential)
    {
        const long double kelvin = 273.15L + organTemperature;
        thermalVoltage = kelvin * 1.380649e-23L / 1.602176634e-19L;
        saturationCurrent = 1.0e-7L * std::pow (2.0L, (organTemperature - 25.0L) / 10.0L);
        const long double g = std::tan (3.14159265358979323846L * organCutoffHz / sampleRate);
        filterGain = g / (1.0L + g);
        const long double t = std::tan (3.14159265358979323846L * 20.0L / sampleRate);
        dcGain = t / (1.0L + t);

        for (int i = 0; i < 2000; ++i)
            step (0.0L);
    }

    /** Output node voltage for the RC stage's linear prediction v. The closed form solves
        y = v - 2 Is R G (1 + e^(y / Vt)); the iterative solver y = v - Is R G e^(y / Vt). */
    long double solve (long double v) const
    {
        const long double scale = (twoDiodes ? 2.0L : 1.0L) * saturationCurrent * organOhms * filterGain;
        const auto residual = [&] (long double y) {
            return v - scale * ((twoDiodes ? 1.0L : 0.0L) + std::exp (y / thermalVoltage)) - y;
        };
        long double low = -10.0L, high = 10.0L; // residual(low) > 0 > residual(high)
        for (int i = 0; i < 200; ++i)
        {
            const long double mid = 0.5L * (low + high);
            (residual (mid) > 0.0L ? low : high) = mid;
        }
        return 0.5L * (low + high);
    }

    long double step (long double x)
    {
        const long double v = (x - integrator) * filterGain + integrator;
        const long double y = solve (v);
        integrator = 2.0L * y - integrator;
        const long double m = (y - dcState) * dcGain;
        const long double lowPassed = dcState + m;
        dcState = lowPassed + m;
        return y - lowPassed;
    }

    bool twoDiodes = true;
    long double thermalVoltage = 0, saturationCurrent = 0, filterGain = 0, dcGain = 0;
    long double integrator = 0, dcState = 0;
};

double amplitudeAt (torvel::DiodeClipper& clipper, double sampleRate, double hz, float level)
{
    // Drive a sine for 25 periods of the lowest frequency to settle, then measure the peak.
    const int settle = static_cast<int> (25.0 * sampleRate / std::min (hz, 20.0));
    const int measure = static_cast<int> (2.0 * sampleRate / hz) + 1;
    double peak = 0.0;
    for (int i = 0; i < settle + measure; ++i)
    {
        const auto x = level * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / sampleRate));
        const float y = clipper.processSample (0, x);
        if (i >= settle)
            peak = std::max (peak, static_cast<double> (std::abs (y)));
    }
    return peak;
}
} // namespace

TEST (DiodeClipperTest, OrganSettingsGiveTheCircuitsConstants)
{
    torvel::DiodeClipper clipper;
    setUpOrganClipper (clipper, 44100.0);

    EXPECT_NEAR (clipper.getThermalVoltage(), 0.0237795, 1.0e-7);
    EXPECT_NEAR (clipper.getSaturationCurrent() / 2.1464e-8, 1.0, 1.0e-4);
    EXPECT_NEAR (clipper.getCapacitance() / 8.3379e-10, 1.0, 1.0e-4);
    EXPECT_NEAR (clipper.getFilterGain(), 0.8236, 1.0e-4);
}

TEST (DiodeClipperTest, StaticCurveHoldsPositiveExcursionsNearTwoTenthsOfAVolt)
{
    torvel::DiodeClipper clipper;
    setUpOrganClipper (clipper, 44100.0);

    struct Point
    {
        double prediction, expected, tolerance;
    };
    // Circuit values at 44.1 kHz: positive swings compress, negative ones pass.
    for (const Point& point : { Point { 1.0, 0.184, 5.0e-4 }, Point { 2.0, 0.203, 5.0e-4 }, Point { -1.0, -1.0004, 5.0e-5 } })
        EXPECT_NEAR (clipper.solveClosedForm (point.prediction), point.expected, point.tolerance) << "v = " << point.prediction;
}

class DiodeClipperRateTest : public testing::TestWithParam<double>
{
};

TEST_P (DiodeClipperRateTest, StaticCurveMatchesBisectionOfTheDiodeEquation)
{
    const double sampleRate = GetParam();
    torvel::DiodeClipper clipper;
    setUpOrganClipper (clipper, sampleRate);
    const ReferenceClipper reference (sampleRate, true);

    // The one-step omega approximation is least accurate at the diode's knee (0 < v < 1 V), where it errs by up to
    // about 5 % of n Vt (1.2 mV); elsewhere it is within a fraction of a millivolt.
    for (double v = -3.0; v <= 3.0; v += 0.01)
    {
        const double tolerance = v > 0.0 && v < 1.0 ? 1.5e-3 : 2.0e-4;
        EXPECT_NEAR (clipper.solveClosedForm (v), static_cast<double> (reference.solve (v)), tolerance) << "v = " << v;
    }
}

TEST_P (DiodeClipperRateTest, BothSolversFollowTheCircuitSampleBySample)
{
    const double sampleRate = GetParam();
    for (const bool closedForm : { true, false })
    {
        torvel::DiodeClipper clipper;
        clipper.setClosedForm (closedForm);
        setUpOrganClipper (clipper, sampleRate);
        ReferenceClipper reference (sampleRate, closedForm);

        // A loud two-tone signal with an offset: large positive and negative swings and a DC part.
        double worst = 0.0;
        for (int i = 0; i < static_cast<int> (sampleRate / 20.0); ++i)
        {
            const double t = i / sampleRate;
            const double x = 0.2 + 1.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t) + 0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * 3170.0 * t);
            const auto input = static_cast<float> (x);
            const double expected = static_cast<double> (reference.step (input));
            worst = std::max (worst, std::abs (static_cast<double> (clipper.processSample (0, input)) - expected));
        }
        // The closed form inherits the omega approximation's error at the knee (see above).
        EXPECT_LT (worst, closedForm ? 1.5e-3 : 1.0e-5) << (closedForm ? "closed form" : "iterative");
    }
}

/** What the former computations of the clipper's closed-form step share: the organ diode's
    (n = 1) coefficients, the double-precision integrator and the 20 Hz DC blocker. */
struct FormerClipperState
{
    FormerClipperState (const torvel::DiodeClipper& clipper, double sampleRate)
    {
        filterGain = clipper.getFilterGain();
        nVt = clipper.getThermalVoltage();
        const double inverseNVt = 1.0 / nVt;
        kTerm = -2.0 * clipper.getSaturationCurrent() * organOhms * filterGain;
        const double inverseK = 1.0 / kTerm;
        stateArgumentGain = (1.0 - filterGain) * inverseNVt;
        inputArgumentGain = filterGain * inverseNVt;
        argumentOffset = kTerm * inverseNVt + std::log (-inverseNVt / inverseK);
        const double t = std::tan (juce::MathConstants<double>::pi * 20.0 / sampleRate);
        dcGain = static_cast<float> (t / (1.0 + t));
    }

    /** The approximation's first guess; the formers differ in the Newton step that follows. */
    static float omegaGuess (float x)
    {
        if (x < -3.3414595f)
            return 0.0f;
        if (x < 8.0f)
            return (0.36319527f * x + 0.63131833f) + (x * x) * (-0.0013142931f * x + 0.047759313f);
        return x - torvel::fastmath::logPositive (x);
    }

    float blockDirectCurrent (float y)
    {
        const float m = (y - dcState) * dcGain;
        const float lowPassed = dcState + m;
        dcState = lowPassed + m;
        return y - lowPassed;
    }

    double filterGain = 0, nVt = 0, kTerm = 0, stateArgumentGain = 0, inputArgumentGain = 0, argumentOffset = 0;
    float dcGain = 0;
    double integrator = 0;
    float dcState = 0;
};

/** The step as it was computed before its recursion was shortened: the node voltage rounded to
    single precision before it is fed back, and the Newton step of the omega approximation written
    as w - (w - e) / (1 + w). */
struct RoundedFeedbackClipper : FormerClipperState
{
    using FormerClipperState::FormerClipperState;

    static float wrightOmega (float x)
    {
        const float guess = omegaGuess (x);
        const float reciprocal = 1.0f / (1.0f + guess);
        return guess - (guess - torvel::fastmath::exp (x - guess)) * reciprocal;
    }

    float step (float input)
    {
        const auto x = static_cast<double> (input);
        const double prediction = (x - integrator) * filterGain + integrator;
        const auto omegaArgument = static_cast<float> (integrator * stateArgumentGain + (x * inputArgumentGain + argumentOffset));
        const auto y = static_cast<float> (prediction + kTerm - nVt * static_cast<double> (wrightOmega (omegaArgument)));
        integrator = 2.0 * static_cast<double> (y) - integrator;
        return blockDirectCurrent (y);
    }
};

/** The step as it was computed before the next argument was taken from the exponential's
    polynomial: the argument from the integrator alone, the guess's exponent as (x - w) / ln 2 and
    the Newton step as (w^2 + e) / (1 + w). */
struct ArgumentFromIntegratorClipper : FormerClipperState
{
    using FormerClipperState::FormerClipperState;

    static float wrightOmega (float x)
    {
        const float guess = omegaGuess (x);
        const float reciprocal = 1.0f / (1.0f + guess);
        return (guess * guess + torvel::fastmath::exp (x - guess)) * reciprocal;
    }

    float step (float input)
    {
        const auto x = static_cast<double> (input);
        const double prediction = (x - integrator) * filterGain + integrator;
        const double predictedNode = prediction + kTerm;
        const double withoutDiode = 2.0 * predictedNode - integrator;
        const auto omegaArgument = static_cast<float> (integrator * stateArgumentGain + (x * inputArgumentGain + argumentOffset));
        const auto omega = static_cast<double> (wrightOmega (omegaArgument));
        integrator = withoutDiode - 2.0 * nVt * omega;
        const auto y = static_cast<float> (predictedNode - nVt * omega);
        return blockDirectCurrent (y);
    }
};

/** The clipper's output against a former computation's, both settled on silence and then driven by
    a two-tone signal with an offset for a tenth of a second: the difference's energy relative to
    the signal's, in decibels. */
template <typename FormerClipper>
double differenceFromFormerDecibels (double sampleRate)
{
    torvel::DiodeClipper clipper;
    setUpOrganClipper (clipper, sampleRate);
    FormerClipper former (clipper, sampleRate);
    for (int i = 0; i < 2000; ++i)
        former.step (0.0f);

    double signalEnergy = 0.0, differenceEnergy = 0.0;
    for (int i = 0; i < static_cast<int> (sampleRate / 10.0); ++i)
    {
        const double time = i / sampleRate;
        const double x = 0.2 + 1.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * time) + 0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * 3170.0 * time);
        const auto input = static_cast<float> (x);
        const auto expected = static_cast<double> (former.step (input));
        const auto actual = static_cast<double> (clipper.processSample (0, input));
        signalEnergy += expected * expected;
        differenceEnergy += (actual - expected) * (actual - expected);
    }
    return 10.0 * std::log10 (std::max (differenceEnergy, 1.0e-300) / signalEnergy);
}

TEST_P (DiodeClipperRateTest, ShortenedRecursionStaysWithinRoundingOfTheRoundedFeedback)
{
    // The integrator takes the node voltage in double precision and the omega step is rearranged:
    // the output must stay within rounding of the former computation, far below the signal.
    const double decibels = differenceFromFormerDecibels<RoundedFeedbackClipper> (GetParam());
    RecordProperty ("differenceDecibels", std::to_string (decibels));
    EXPECT_LT (decibels, -110.0);
}

TEST_P (DiodeClipperRateTest, ArgumentFromThePolynomialStaysWithinRoundingOfTheArgumentFromTheIntegrator)
{
    // The next omega argument is taken from the exponential's polynomial and the guess's exponent
    // from one cubic: the output must stay within rounding of the former computation.
    const double decibels = differenceFromFormerDecibels<ArgumentFromIntegratorClipper> (GetParam());
    RecordProperty ("differenceDecibels", std::to_string (decibels));
    EXPECT_LT (decibels, -130.0);
}

INSTANTIATE_TEST_SUITE_P (OversampledRates, DiodeClipperRateTest, testing::Values (44100.0, 48000.0, 96000.0, 192000.0, 768000.0));

TEST (DiodeClipperTest, TheTwoSolversModelDifferentCurves)
{
    torvel::DiodeClipper closed, iterative;
    iterative.setClosedForm (false);
    setUpOrganClipper (closed, 48000.0);
    setUpOrganClipper (iterative, 48000.0);

    double largestDifference = 0.0;
    for (int i = 0; i < 4800; ++i)
    {
        const auto x = static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * i / 48000.0));
        largestDifference = std::max (largestDifference, static_cast<double> (std::abs (closed.processSample (0, x) - iterative.processSample (0, x))));
    }
    EXPECT_GT (largestDifference, 1.0e-3);
}

TEST (DiodeClipperTest, BlocksDirectCurrent)
{
    constexpr double sampleRate = 48000.0;
    for (const float offset : { 0.5f, -0.5f, 0.05f })
    {
        torvel::DiodeClipper clipper;
        setUpOrganClipper (clipper, sampleRate);

        // A 20 Hz one-pole settles within a few time constants of 8 ms; measure the mean over whole
        // periods of a 1 kHz tone riding on the offset after 0.5 s.
        double sum = 0.0;
        const int settle = static_cast<int> (0.5 * sampleRate);
        const int measure = static_cast<int> (0.1 * sampleRate);
        for (int i = 0; i < settle + measure; ++i)
        {
            const auto x = offset + 0.3f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / sampleRate));
            const float y = clipper.processSample (0, x);
            if (i >= settle)
                sum += y;
        }
        EXPECT_NEAR (sum / measure, 0.0, 1.0e-4) << "offset " << offset;
    }
}

TEST (DiodeClipperTest, DirectCurrentBlockerCornerIsTwentyHertz)
{
    constexpr double sampleRate = 48000.0;
    // A small negative-biased signal stays in the diode's linear region, so the level ratio is the
    // blocker's: 1/sqrt(2) at 20 Hz against the pass band.
    torvel::DiodeClipper lowTone, passBand;
    setUpOrganClipper (lowTone, sampleRate);
    setUpOrganClipper (passBand, sampleRate);

    const double atCorner = amplitudeAt (lowTone, sampleRate, 20.0, 0.001f);
    const double inPassBand = amplitudeAt (passBand, sampleRate, 1000.0, 0.001f);
    EXPECT_NEAR (atCorner / inPassBand, std::sqrt (0.5), 0.02);
}

TEST (DiodeClipperTest, ResetSettlesOnSilence)
{
    torvel::DiodeClipper clipper;
    setUpOrganClipper (clipper, 44100.0);

    for (int i = 0; i < 1000; ++i)
        (void)clipper.processSample (0, i % 7 == 0 ? 2.0f : -1.5f);
    clipper.reset();

    // The standing diode current's offset (about -2 Is R G) has already gone through the DC blocker.
    for (int i = 0; i < 4410; ++i)
        ASSERT_LT (std::abs (clipper.processSample (0, 0.0f)), 2.0e-5f) << "sample " << i;
}

TEST (DiodeClipperTest, ChannelsAreIndependentAndBlocksMatchSamples)
{
    torvel::DiodeClipper blockwise, samplewise;
    setUpOrganClipper (blockwise, 96000.0, 2);
    setUpOrganClipper (samplewise, 96000.0, 2);

    std::vector<float> left (777), right (777);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 1.5f * std::sin (0.01f * static_cast<float> (i));
        right[i] = -0.7f * std::sin (0.05f * static_cast<float> (i));
    }

    std::vector<float> expectedLeft (left.size()), expectedRight (right.size());
    for (size_t i = 0; i < left.size(); ++i)
        expectedRight[i] = samplewise.processSample (1, right[i]);
    for (size_t i = 0; i < left.size(); ++i)
        expectedLeft[i] = samplewise.processSample (0, left[i]);

    float* channels[] = { left.data(), right.data() };
    blockwise.process (channels, 2, 0, 300);
    blockwise.process (channels, 2, 300, 477);
    EXPECT_EQ (left, expectedLeft);
    EXPECT_EQ (right, expectedRight);
}

TEST (DiodeClipperTest, UnpreparedClipperRunsAtTheDefaultRate)
{
    torvel::DiodeClipper clipper;
    double largest = 0.0;
    for (int i = 0; i < 44100; ++i)
    {
        const float y = clipper.processSample (0, std::sin (0.05f * static_cast<float> (i)));
        ASSERT_TRUE (std::isfinite (y));
        largest = std::max (largest, static_cast<double> (std::abs (y)));
    }
    EXPECT_GT (largest, 0.01);
    EXPECT_LT (largest, 1.5);
}
