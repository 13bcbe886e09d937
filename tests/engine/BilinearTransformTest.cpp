/*
 * Converts analogue transfer functions to digital coefficients with fromAnalog and compares the
 * digital magnitude response with the analogue one at the matching point on the imaginary axis.
 * The prototypes are polynomials in ascending powers of s, of first to fifth order. One test pads
 * a third-order prototype to fourth order and expects the same response from both, and the last
 * checks the binomial coefficients on their own.
 */
#include "engine/BilinearTransform.h"
#include "engine/IirCoefficients.h"

#include "engine/FrequencyResponse.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace testing_support;
using torvel::BilinearTransform;
using torvel::IirCoefficients;

// The digital response at f equals the analogue one at s = j 2r tan (pi f / fs); with r = fs that
// is the plain, unwarped bilinear transform.
void expectMatchesAnalogue (const IirCoefficients<double>& set,
                            const std::vector<double>& B,
                            const std::vector<double>& A,
                            double sampleRate,
                            double r)
{
    // 0 Hz reduces the comparison to B[0] / A[0]. The top frequency stays below half of 44100 Hz,
    // where the tangent in s would grow without limit.
    for (double hz : { 0.0, 10.0, 100.0, 1000.0, 5000.0, 12000.0, 20000.0 })
    {
        // The frequency axis is compressed: 20 kHz at a 44100 Hz sample rate corresponds to about
        // 95 kHz in the analogue prototype.
        const Complex s = bilinearS (hz, sampleRate, r);
        const Complex expected = polynomial (B, s) / polynomial (A, s);
        const double magnitude = set.getMagnitudeForFrequency (hz, sampleRate);
        // The tolerance is absolute for magnitudes below 1 and relative above.
        EXPECT_NEAR (magnitude, std::abs (expected), 1e-7 * std::max (1.0, std::abs (expected)))
            << "order " << set.order() << " at " << hz;
    }
}

TEST (BilinearTransform, OnePoleLowPassKeepsUnityGainAtZeroHertz)
{
    const auto set = IirCoefficients<double>::fromAnalog (1.0, 0.0, 1.0, 1.0 / (2.0 * pi * 1000.0), 44100.0);
    // The low-pass has its zero at z = -1, which makes the two numerator coefficients equal.
    EXPECT_NEAR (set.numerator[0], set.numerator[1], 1e-15);
    EXPECT_NEAR (set.getMagnitudeForFrequency (0.0, 44100.0), 1.0, 1e-12);
}

TEST (BilinearTransform, ClosedFormsAndWeightMatrixMatchTheAnaloguePrototype)
{
    struct Case
    {
        // Index k holds the coefficient of s to the power k, so { 0, 1 / wc } over { 1, 1 / wc }
        // is s / (wc + s). B is padded with zeros to the length of A, because a single order is
        // passed for both arrays.
        std::vector<double> B, A;
    };
    const double wc = 2.0 * pi * 3000.0;
    const std::vector<Case> cases {
        { { 0.0, 1.0 / wc }, { 1.0, 1.0 / wc } },                                                // first-order high-pass
        { { 1.0, 0.0, 0.0 }, { 1.0, 1.4142 / wc, 1.0 / (wc * wc) } },                            // second-order low-pass
        { { 1.0, 2.0e-4, 0.0, 0.0 }, { 1.0, 2.0 / wc, 2.0 / (wc * wc), 1.0 / (wc * wc * wc) } }, // third order
        { { 1.0, 0.0, 0.0, 0.0, 0.0 }, { 1.0, 2.6131 / wc, 3.4142 / std::pow (wc, 2), 2.6131 / std::pow (wc, 3), 1.0 / std::pow (wc, 4) } },
        { { 0.5, 1e-4, 0.0, 0.0, 0.0, 1e-19 }, { 1.0, 3.2361 / wc, 5.2361 / std::pow (wc, 2), 5.2361 / std::pow (wc, 3), 3.2361 / std::pow (wc, 4), 1.0 / std::pow (wc, 5) } },
    };

    for (double sampleRate : { 44100.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            // Five coefficients make a fourth-order prototype.
            const int order = static_cast<int> (c.A.size()) - 1;
            const auto set = IirCoefficients<double>::fromAnalog (c.B.data(), c.A.data(), order, sampleRate);
            ASSERT_EQ (set.order(), order);
            expectMatchesAnalogue (set, c.B, c.A, sampleRate, sampleRate);
        }
    }
}

TEST (BilinearTransform, WeightMatrixAgreesWithTheClosedForms)
{
    // A third-order prototype padded with a zero leading coefficient pair is a fourth-order one with
    // an extra pole and zero at z = -1 that cancel: the matrix path must give the same response.
    const std::vector<double> B3 { 1.0, 3e-4, 2e-8, 0.0 };
    const std::vector<double> A3 { 1.0, 5e-4, 9e-8, 4e-12 };
    // The added last element is the coefficient of s to the fourth power, zero in both numerator
    // and denominator.
    const std::vector<double> B4 { 1.0, 3e-4, 2e-8, 0.0, 0.0 };
    const std::vector<double> A4 { 1.0, 5e-4, 9e-8, 4e-12, 0.0 };
    const auto third = IirCoefficients<double>::fromAnalog (B3.data(), A3.data(), 3, 48000.0);
    const auto fourth = IirCoefficients<double>::fromAnalog (B4.data(), A4.data(), 4, 48000.0);
    // The two sets differ in length, so their responses are compared and not their coefficients.
    for (double hz : { 0.0, 300.0, 3000.0, 15000.0 })
        EXPECT_NEAR (third.getMagnitudeForFrequency (hz, 48000.0), fourth.getMagnitudeForFrequency (hz, 48000.0), 1e-9);
}

TEST (BilinearTransform, BinomialCoefficients)
{
    // The last two rows ask for k above n and for a negative k, where the result must be 0 and no
    // array or loop bound may be relied on.
    const std::pair<std::pair<int, int>, long long> cases[] {
        { { 0, 0 }, 1 },
        { { 5, 0 }, 1 },
        { { 5, 2 }, 10 },
        { { 6, 3 }, 20 },
        { { 10, 10 }, 1 },
        { { 4, 5 }, 0 },
        { { 4, -1 }, 0 }
    };
    for (const auto& [args, expected] : cases)
        EXPECT_EQ (BilinearTransform::binomial (args.first, args.second), expected) << args.first << " " << args.second;
}
} // namespace
