#include "engine/DividerOrganKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using Kernel = torvel::DividerOrganKernel;
const auto& table = torvel::dividerOrganKernel;

TEST (DividerOrganKernel, RowsAtWholeAndHalfSampleMatchThePublishedTaps)
{
    const float row0[] = { 3.28943e-05f, -0.000806708f, 0.0049388f, -0.0182765f, 0.0463489f, -0.0866395f, 0.124372f, 0.86f, 0.124372f, -0.0866395f, 0.0463489f, -0.0182765f, 0.0049388f, -0.000806708f, 3.28943e-05f, 0.000123671f };
    const float row128[] = { 0.000380344f, -0.000845321f, 0.00243792f, -0.00433734f, -0.000953648f, 0.033438f, -0.138082f, 0.608121f, 0.608121f, -0.138082f, 0.033438f, -0.000953648f, -0.00433734f, 0.00243792f, -0.000845321f, 0.000380344f };
    for (int n = 0; n < Kernel::numTaps; ++n)
    {
        EXPECT_NEAR (table.taps[0][n], row0[n], 2e-7) << n;
        EXPECT_NEAR (table.taps[128][n], row128[n], 2e-7) << n;
    }
}

TEST (DividerOrganKernel, EveryRowIsTheMirrorOfItsComplement)
{
    for (int r = 1; r < Kernel::numRows; ++r)
        for (int n = 0; n < Kernel::numTaps; ++n)
            ASSERT_NEAR (table.taps[Kernel::numRows - r][n], table.taps[r][Kernel::numTaps - 1 - n], 1e-7) << "row " << r << " tap " << n;
}

TEST (DividerOrganKernel, EveryRowSumsToUnityGainAtDc)
{
    for (int r = 0; r < Kernel::numRows; ++r)
    {
        double sum = 0.0;
        for (const float tap : table.taps[r])
            sum += tap;
        ASSERT_GT (sum, 1.00005) << r;
        ASSERT_LT (sum, 1.0004) << r;
    }
}

TEST (DividerOrganKernel, RowsSampleOneSmoothImpulseThatPeaksSevenSamplesLate)
{
    // Read in order of time from the edge, the rows interleave into one impulse sampled 256 times
    // per sample: it must be continuous (no jump between neighbouring rows) and peak at 7 samples.
    double previous = table.taps[0][0];
    double peak = 0.0;
    double peakAt = 0.0;
    for (int n = 0; n < Kernel::numTaps; ++n)
        for (int r = Kernel::numRows - 1; r >= 0; --r)
        {
            // Tap n of row r lies n - r / 256 samples after the edge.
            const double value = table.taps[r][n];
            ASSERT_LT (std::abs (value - previous), 0.01) << n << "/" << r;
            previous = value;
            if (value > peak)
            {
                peak = value;
                peakAt = n - r / 256.0;
            }
        }
    EXPECT_FLOAT_EQ (static_cast<float> (peak), 0.86f);
    EXPECT_DOUBLE_EQ (peakAt, 7.0);
}

/** Gain of the impulse at a frequency given as a fraction of the rate, from all 4096 taps. */
double responseDb (double fraction)
{
    std::complex<double> sum;
    for (int r = 0; r < Kernel::numRows; ++r)
        for (int n = 0; n < Kernel::numTaps; ++n)
        {
            const double x = n - 7.0 - r / 256.0;
            sum += static_cast<double> (table.taps[r][n]) * std::polar (1.0, -2.0 * M_PI * fraction * x);
        }
    return 20.0 * std::log10 (std::abs (sum) / Kernel::numRows);
}

TEST (DividerOrganKernel, ImpulseIsBandLimitedWithItsCutoffAtFortyThreePercentOfTheRate)
{
    EXPECT_NEAR (responseDb (0.0), 0.0, 0.01);
    EXPECT_NEAR (responseDb (0.2), 0.0, 0.05);
    EXPECT_NEAR (responseDb (0.43), -6.0, 0.5);
    EXPECT_LT (responseDb (0.5), -12.0);
    for (const double fraction : { 0.6, 0.75, 1.0, 1.5, 2.0, 3.0 })
        EXPECT_LT (responseDb (fraction), -45.0) << fraction << " of the rate folds back as aliasing";
}
} // namespace
