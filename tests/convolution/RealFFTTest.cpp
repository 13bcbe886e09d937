/*
 * Checks torvel::RealFFT against a slow direct sum, against spectra known in closed form and
 * against its own inverse. A test calls init with the size, then sends a signal of that same
 * length through forward, which returns the N/2 + 1 bins as a Spectrum. The direct sum fixes sign
 * and scale of the bins, and the round trips show that the inverse undoes both without scaling by
 * the caller.
 */
#include "convolution/RealFFT.h"
#include "support/RandomSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

/** Direct evaluation of sum_j x[j] exp (-i 2 pi j k / N) in long double, the reference. */
std::vector<std::complex<double>> naiveHalfSpectrum (const std::vector<float>& x)
{
    const std::size_t n = x.size();
    std::vector<std::complex<double>> result (n / 2 + 1);

    // One turn in n steps is enough, because the phase of a term repeats whenever j * k grows by
    // n.
    std::vector<long double> cosTable (n), sinTable (n);
    for (std::size_t m = 0; m < n; ++m)
    {
        const long double phase = -static_cast<long double> (twoPi) * static_cast<long double> (m) / static_cast<long double> (n);
        cosTable[m] = std::cos (phase);
        sinTable[m] = std::sin (phase);
    }

    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        long double sumRe = 0.0L;
        long double sumIm = 0.0L;
        for (std::size_t j = 0; j < n; ++j)
        {
            // Reducing the product as an integer keeps the angle exact for large j * k. With n =
            // 8, j = 3 and k = 5, 15 becomes 7, the same angle one turn earlier.
            const std::size_t m = (j * k) % n;
            sumRe += static_cast<long double> (x[j]) * cosTable[m];
            sumIm += static_cast<long double> (x[j]) * sinTable[m];
        }
        result[k] = { static_cast<double> (sumRe), static_cast<double> (sumIm) };
    }
    return result;
}

using testsignal::randomSignal;

struct Spectrum
{
    std::vector<float> re, im;
};

Spectrum forward (torvel::RealFFT& fft, const std::vector<float>& x)
{
    // The bins are sized from x, but the transform length comes from the last init. The two must
    // agree, since fft gets bare pointers and no length.
    Spectrum s { std::vector<float> (x.size() / 2 + 1), std::vector<float> (x.size() / 2 + 1) };
    fft.fft (x.data(), s.re.data(), s.im.data());
    return s;
}
} // namespace

class RealFFTAgainstNaiveDft : public testing::TestWithParam<std::uint64_t>
{
};

TEST_P (RealFFTAgainstNaiveDft, MatchesDirectSumInEveryBin)
{
    const auto n = GetParam();
    torvel::RealFFT fft;
    ASSERT_TRUE (fft.init (n));

    const auto x = randomSignal (n, static_cast<unsigned> (n));
    const auto s = forward (fft, x);
    const auto reference = naiveHalfSpectrum (x);

    // Float storage of the bins: the error grows with the bin magnitude, about sqrt (N).
    const double tolerance = 2e-6 * std::sqrt (static_cast<double> (n)) * 4.0;
    // The tolerance is 1.6e-5 at N = 4 and 2e-6 * 64 * 4 = 5.12e-4 at N = 4096.
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        EXPECT_NEAR (s.re[k], reference[k].real(), tolerance) << "bin " << k << " of " << n;
        EXPECT_NEAR (s.im[k], reference[k].imag(), tolerance) << "bin " << k << " of " << n;
    }
}

// The direct sum takes N * (N / 2 + 1) steps, about 8.4 million at 4096. Larger sizes are covered
// by the round trip alone.
INSTANTIATE_TEST_SUITE_P (PowersOfTwo, RealFFTAgainstNaiveDft, testing::Values (2u, 4u, 8u, 16u, 32u, 64u, 128u, 256u, 512u, 1024u, 2048u, 4096u));

// The samples return at their original level, so ifft has to include the division by N that fft
// leaves out.
TEST (RealFFT, RoundTripIsIdentityForEveryPowerOfTwoUpTo65536)
{
    for (std::uint64_t n = 2; n <= 65536; n *= 2)
    {
        torvel::RealFFT fft;
        ASSERT_TRUE (fft.init (n));
        const auto x = randomSignal (n, 7u + static_cast<unsigned> (n));
        const auto s = forward (fft, x);

        std::vector<float> back (n);
        fft.ifft (back.data(), s.re.data(), s.im.data());

        double worst = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            worst = std::max (worst, static_cast<double> (std::abs (back[i] - x[i])));
        EXPECT_LT (worst, 1e-5) << "N = " << n;
    }
}

TEST (RealFFT, AnalyticSpectraOfImpulseConstantAlternatingAndFirstHarmonic)
{
    constexpr std::uint64_t n = 64;
    torvel::RealFFT fft;
    ASSERT_TRUE (fft.init (n));

    struct Case
    {
        const char* name;
        std::vector<float> signal;
        std::vector<std::complex<double>> expected; // all N/2 + 1 bins
    };

    std::vector<float> impulse (n, 0.0f), constant (n, 1.0f), alternating (n), cosine (n), sine (n);
    impulse[0] = 1.0f;
    for (std::size_t j = 0; j < n; ++j)
    {
        alternating[j] = (j % 2 == 0) ? 1.0f : -1.0f;
        cosine[j] = static_cast<float> (std::cos (twoPi * static_cast<double> (j) / n));
        sine[j] = static_cast<float> (std::sin (twoPi * static_cast<double> (j) / n));
    }

    const std::size_t bins = n / 2 + 1;
    std::vector<std::complex<double>> flat (bins, { 1.0, 0.0 }), dc (bins), nyquist (bins), cosLine (bins), sinLine (bins);
    dc[0] = { static_cast<double> (n), 0.0 };
    nyquist[n / 2] = { static_cast<double> (n), 0.0 };
    // A cosine splits into equal halves at bins 1 and 63, and only bin 1 is in the half spectrum,
    // hence 64 / 2 = 32. For the sine the exp (-i ...) kernel turns that half into -32i; the
    // opposite sign convention would give +32i.
    cosLine[1] = { n / 2.0, 0.0 };
    sinLine[1] = { 0.0, -(n / 2.0) };

    const std::vector<Case> cases {
        { "impulse", impulse, flat },
        { "constant", constant, dc },
        { "alternating", alternating, nyquist },
        { "cosine", cosine, cosLine },
        { "sine", sine, sinLine },
    };

    for (const auto& c : cases)
    {
        const auto s = forward (fft, c.signal);
        for (std::size_t k = 0; k < bins; ++k)
        {
            EXPECT_NEAR (s.re[k], c.expected[k].real(), 1e-4) << c.name << " bin " << k;
            EXPECT_NEAR (s.im[k], c.expected[k].imag(), 1e-4) << c.name << " bin " << k;
        }
    }
}

TEST (RealFFT, SizeTwoIsSumAndDifference)
{
    torvel::RealFFT fft;
    ASSERT_TRUE (fft.init (2));
    const std::vector<float> x { 3.0f, -1.25f };
    const auto s = forward (fft, x);
    // DC is 3 + (-1.25) and Nyquist is 3 - (-1.25). The inverse halves their sum and difference:
    // (1.75 + 4.25) / 2 = 3 and (1.75 - 4.25) / 2 = -1.25.
    EXPECT_FLOAT_EQ (s.re[0], 1.75f);
    EXPECT_FLOAT_EQ (s.re[1], 4.25f);
    EXPECT_FLOAT_EQ (s.im[0], 0.0f);
    EXPECT_FLOAT_EQ (s.im[1], 0.0f);

    std::vector<float> back (2);
    fft.ifft (back.data(), s.re.data(), s.im.data());
    EXPECT_FLOAT_EQ (back[0], 3.0f);
    EXPECT_FLOAT_EQ (back[1], -1.25f);
}

TEST (RealFFT, InverseIgnoresImaginaryPartsOfDcAndNyquist)
{
    constexpr std::uint64_t n = 32;
    torvel::RealFFT fft;
    ASSERT_TRUE (fft.init (n));
    const auto x = randomSignal (n, 99u);
    auto s = forward (fft, x);

    std::vector<float> clean (n), dirty (n);
    fft.ifft (clean.data(), s.re.data(), s.im.data());
    // These two bins of a real signal have no imaginary part, so ifft must not use what is stored
    // there. Both calls read the same s, so the first must leave the bins unchanged.
    s.im[0] = 123.0f;
    s.im[n / 2] = -77.0f;
    fft.ifft (dirty.data(), s.re.data(), s.im.data());
    EXPECT_EQ (clean, dirty);
}

TEST (RealFFT, ReinitialisingKeepsOrRebuildsTheTablesBySize)
{
    torvel::RealFFT fft;
    ASSERT_TRUE (fft.init (256));
    const auto x = randomSignal (256, 5u);
    const auto first = forward (fft, x);

    ASSERT_TRUE (fft.init (256)); // same size: nothing changes
    const auto same = forward (fft, x);
    EXPECT_EQ (first.re, same.re);
    EXPECT_EQ (first.im, same.im);

    ASSERT_TRUE (fft.init (64)); // another size: correct at that size
    const auto y = randomSignal (64, 6u);
    const auto small = forward (fft, y);
    const auto reference = naiveHalfSpectrum (y);
    for (std::size_t k = 0; k <= 32; ++k)
        EXPECT_NEAR (small.re[k], reference[k].real(), 1e-4);

    ASSERT_TRUE (fft.init (256)); // and back
    const auto again = forward (fft, x);
    // Bit equality: the tables rebuilt after the detour through 64 must match the first ones.
    EXPECT_EQ (first.re, again.re);
}

TEST (RealFFT, RefusesSizesThatAreNotPowersOfTwoOfAtLeastTwo)
{
    for (const std::uint64_t n : { 0u, 1u, 3u, 6u, 12u, 1000u })
    {
        torvel::RealFFT fft;
        EXPECT_FALSE (fft.init (n)) << n;

        // A refused transform writes nothing.
        std::vector<float> x (16, 1.0f), re (9, -5.0f), im (9, -5.0f);
        // The -5 is a marker that a sum of ones could not produce, so a written bin 0 shows.
        fft.fft (x.data(), re.data(), im.data());
        EXPECT_EQ (re[0], -5.0f);
    }
}

TEST (RealFFT, ForwardLeavesItsInputUntouched)
{
    torvel::RealFFT fft;
    ASSERT_TRUE (fft.init (128));
    const auto x = randomSignal (128, 3u);
    auto copy = x;
    forward (fft, copy);
    EXPECT_EQ (copy, x);
}

// The packed form needs just N/2 entries because im[0], unused by DC, holds the real Nyquist
// value. For N = 8, re[0] is bin 0, im[0] is bin 4 and bins 1 to 3 keep their index.
TEST (RealFFT, PackedFormIsTheHalfSpectrumOfTheZeroPaddedInputAndRoundTrips)
{
    for (std::uint64_t n = 2; n <= 4096; n *= 2)
        for (const std::uint64_t given : { n, n / 2, std::uint64_t { 1 } })
        {
            torvel::RealFFT fft;
            ASSERT_TRUE (fft.init (n));
            auto x = randomSignal (n, 3u + static_cast<unsigned> (n + given));
            std::fill (x.begin() + static_cast<std::ptrdiff_t> (given), x.end(), 0.0f);
            const auto s = forward (fft, x);

            // Garbage beyond `given` must not be read.
            auto input = x;
            // Reading even one of these would push the bins far outside the tolerance, 6.4e-5 at N
            // = 4096. With given equal to n the tail is empty.
            std::fill (input.begin() + static_cast<std::ptrdiff_t> (given), input.end(), 1.0e6f);
            std::vector<float> re (n / 2), im (n / 2);
            fft.fftPacked (input.data(), given, re.data(), im.data());

            const double tolerance = 1e-6 * std::sqrt (static_cast<double> (n));
            EXPECT_NEAR (re[0], s.re[0], tolerance) << "DC, N = " << n;
            EXPECT_NEAR (im[0], s.re[n / 2], tolerance) << "Nyquist, N = " << n;
            // Does not run for N = 2, where DC and Nyquist fill the single entry.
            for (std::size_t k = 1; k < n / 2; ++k)
            {
                EXPECT_NEAR (re[k], s.re[k], tolerance) << "bin " << k << ", N = " << n;
                EXPECT_NEAR (im[k], s.im[k], tolerance) << "bin " << k << ", N = " << n;
            }

            std::vector<float> back (n);
            fft.ifftPacked (back.data(), re.data(), im.data());
            for (std::size_t i = 0; i < n; ++i)
                EXPECT_NEAR (back[i], x[i], 1e-5) << "sample " << i << ", N = " << n;
        }
}
