/*
 * Turns filter specifications into normalised coefficient sets and evaluates the response of a
 * finished set. The twelve digital types run through design(); design(), the first-order shelves,
 * the analogue mappings and the constructors taking coefficients work in double and end in
 * assign(), which divides by a[0] and narrows to T. A stored set therefore has an implied a0 of 1,
 * and denominator[k - 1] belongs to the same delay as numerator[k]. response() relies on that
 * layout for magnitude and phase. The one piece of shared state is the per-thread transform used
 * by fromAnalog().
 */
#include "IirCoefficients.h"

#include "BilinearTransform.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace torvel
{
namespace
{
constexpr double pi = 3.14159265358979323846;
// Floor for types 8 to 11 only. At 0 Hz the sine in those designs would be 0, and the peak's
// denominator would become 1, -2, 1: a double pole on the unit circle, whose output can grow
// without bound.
constexpr double minimumBellAndShelfHz = 2.0;

BilinearTransform& transformForThisThread()
{
    // The weight cache is per thread, so designs on different threads never share it.
    thread_local BilinearTransform transform;
    return transform;
}

// Evaluates H on the unit circle, where 1/z is step and power holds step^k. The denominator starts
// at 1 for the a0 that is not stored. At half the sample rate step is -1, so a numerator of 0.5,
// 0.5 cancels to 0. The numerator must be exactly one entry longer than the denominator, since its
// length drives both sums.
template <typename T>
std::complex<double> response (const IirCoefficients<T>& set, double hz, double sampleRate) noexcept
{
    const std::complex<double> step = std::polar (1.0, -2.0 * pi * hz / sampleRate);
    std::complex<double> power { 1.0, 0.0 };
    std::complex<double> numerator { 0.0, 0.0 };
    std::complex<double> denominator { 1.0, 0.0 };

    for (size_t k = 0; k < set.numerator.size(); ++k)
    {
        numerator += static_cast<double> (set.numerator[k]) * power;
        if (k > 0)
            denominator += static_cast<double> (set.denominator[k - 1]) * power;
        power *= step;
    }
    return numerator / denominator;
}
} // namespace

template <typename T>
IirCoefficients<T>::IirCoefficients()
{
    assignEmpty();
}

template <typename T>
IirCoefficients<T>::IirCoefficients (T b0, T b1, T a0, T a1)
{
    const double b[] { b0, b1 };
    const double a[] { a0, a1 };
    assign (b, a, 1);
}

template <typename T>
IirCoefficients<T>::IirCoefficients (T b0, T b1, T b2, T a0, T a1, T a2)
{
    const double b[] { b0, b1, b2 };
    const double a[] { a0, a1, a2 };
    assign (b, a, 2);
}

template <typename T>
IirCoefficients<T>::IirCoefficients (T b0, T b1, T b2, T b3, T a0, T a1, T a2, T a3)
{
    const double b[] { b0, b1, b2, b3 };
    const double a[] { a0, a1, a2, a3 };
    assign (b, a, 3);
}

// A negative order counts as 0, so b[0] and a[0] are read in every case. The copies are needed
// because assign() takes doubles whatever T is.
template <typename T>
IirCoefficients<T>::IirCoefficients (const T* b, const T* a, int order)
{
    const auto count = static_cast<size_t> (std::max (0, order) + 1);
    const std::vector<double> wideB (b, b + count);
    const std::vector<double> wideA (a, a + count);
    assign (wideB.data(), wideA.data(), std::max (0, order));
}

// The single zero keeps the numerator one longer than the denominator, so response() yields 0 / 1
// = 0 without a special case.
template <typename T>
void IirCoefficients<T>::assignEmpty()
{
    denominator.clear();
    numerator.assign (1, T (0));
}

// Both arrays hold newOrder + 1 values and a[0] must not be 0. For b = 1, 1 and a = 2, 0 the set
// becomes numerator 0.5, 0.5 and denominator 0. The division is done in double, so only the final
// quotient is rounded to T. resize() keeps the vectors' capacity, which is what lets a repeated
// design of no higher order avoid allocating.
template <typename T>
void IirCoefficients<T>::assign (const double* b, const double* a, int newOrder)
{
    const double a0 = a[0];
    const auto order = static_cast<size_t> (newOrder);
    denominator.resize (order);
    numerator.resize (order + 1);
    for (size_t k = 0; k <= order; ++k)
    {
        numerator[k] = static_cast<T> (b[k] / a0);
        if (k > 0)
            denominator[k - 1] = static_cast<T> (a[k] / a0);
    }
}

template <typename T>
void IirCoefficients<T>::design (int type, double sampleRate, T cutoffHz, T qValue, T linearGain)
{
    const double f = static_cast<double> (cutoffHz);
    const double q = static_cast<double> (qValue);
    const double gain = static_cast<double> (linearGain);

    if (type >= firstOrderLowPass && type <= firstOrderAllPass)
    {
        // The tangent prewarps the cut-off so it lands exactly on f. At a quarter of the sample
        // rate n is 1 and a is 2, 0: the low-pass becomes 0.5, 0.5, the high-pass 0.5, -0.5 and
        // the all-pass 0, 1, a delay of one sample. The all-pass numerator is the denominator
        // reversed, which gives magnitude 1 at every frequency.
        const double n = std::tan (pi * f / sampleRate);
        const double a[] { n + 1.0, n - 1.0 };
        const double lowPassB[] { n, n };
        const double highPassB[] { 1.0, -1.0 };
        const double allPassB[] { n - 1.0, n + 1.0 };
        assign (type == firstOrderLowPass ? lowPassB : type == firstOrderHighPass ? highPassB
                                                                                  : allPassB,
                a,
                1);
        return;
    }

    if (type >= lowPass && type <= notch)
    {
        // The low-pass family uses n = cot (pi f / fs), the high-pass n = tan (pi f / fs).
        const double t = std::tan (pi * f / sampleRate);
        // At a quarter of the sample rate with the default Q, n is 1 whichever way it is taken, c
        // is about 0.293, a1 is 0 and a2 about 0.172. The low-pass numerator 0.293, 0.586, 0.293
        // then sums to 1.172, the same as 1 + a1 + a2, so the gain at 0 Hz is 1.
        const double n = type == highPass ? t : 1.0 / t;
        const double c = 1.0 / (1.0 + n / q + n * n);
        const double a2 = c * (1.0 - n / q + n * n);

        if (type == highPass)
        {
            const double b[] { c, -2.0 * c, c };
            // The sign of a1 is opposite to the one below because n is the reciprocal here.
            // Multiplied out, both forms give the same denominator, so a high-pass and a low-pass
            // of equal cut-off and Q share their poles.
            const double a[] { 1.0, 2.0 * c * (n * n - 1.0), a2 };
            assign (b, a, 2);
            return;
        }

        const double a1 = 2.0 * c * (1.0 - n * n);
        const double a[] { 1.0, a1, a2 };
        switch (type)
        {
            case lowPass:
            {
                const double b[] { c, 2.0 * c, c };
                assign (b, a, 2);
                break;
            }
            case bandPass:
            {
                // The outer coefficients cancel at 0 Hz and at half the sample rate. The factor n
                // / q scales the gain at the cut-off to 1 for any Q, so Q changes only the width.
                const double b[] { c * n / q, 0.0, -c * n / q };
                assign (b, a, 2);
                break;
            }
            case allPass:
            {
                // The denominator 1, a1, a2 reversed, which leaves the magnitude at 1 and changes
                // only the phase.
                const double b[] { a2, a1, 1.0 };
                assign (b, a, 2);
                break;
            }
            default: // notch
            {
                // Reusing a1 puts the zeros on the unit circle exactly at the cut-off. The gain at
                // 0 Hz stays 1, because 1 + a2 equals 2c (1 + n * n).
                const double b[] { c * (1.0 + n * n), a1, c * (1.0 + n * n) };
                assign (b, a, 2);
                break;
            }
        }
        return;
    }

    if (type >= peak && type <= tilt)
    {
        // Audio-EQ cookbook designs (R. Bristow-Johnson); the tilt takes the gain itself as A.
        const double A = type == tilt ? std::max (0.0, gain) : std::sqrt (std::max (0.0, gain));
        const double w = 2.0 * pi * std::max (f, minimumBellAndShelfHz) / sampleRate;
        const double k = std::cos (w);

        if (type == peak)
        {
            // A enters the numerator as a factor and the denominator as a divisor, so the gain at
            // the centre is A * A, the requested gain. For a gain of 4, A is 2. At a gain of 1
            // both arrays are equal and the filter passes the signal unchanged.
            const double alpha = std::sin (w) / (2.0 * q);
            const double b[] { 1.0 + alpha * A, -2.0 * k, 1.0 - alpha * A };
            const double a[] { 1.0 + alpha / A, -2.0 * k, 1.0 - alpha / A };
            assign (b, a, 2);
            return;
        }

        const double beta = std::sin (w) * std::sqrt (A) / q;
        const double p = A + 1.0;
        const double m = A - 1.0;

        if (type == lowShelf)
        {
            // At 0 Hz the numerator sums to 4 A * A (1 - k) and the denominator to 4 (1 - k),
            // giving A * A, the requested gain. At half the sample rate both come to 4 A (1 + k),
            // giving 1.
            const double b[] { A * (p - m * k + beta), 2.0 * A * (m - p * k), A * (p - m * k - beta) };
            const double a[] { p + m * k + beta, -2.0 * (m + p * k), p + m * k - beta };
            assign (b, a, 2);
            return;
        }

        // High shelf and tilt share one shape that runs from scale / A at 0 Hz to scale * A at
        // half the sample rate. With scale = A, a shelf of gain 4 (A = 2) goes from 1 to 4. With
        // scale = 1, a tilt of gain 2 (A = 2) goes from 0.5 to 2.
        const double scale = type == highShelf ? A : 1.0;
        const double b[] { scale * (p + m * k + beta), -2.0 * scale * (m + p * k), scale * (p + m * k - beta) };
        const double a[] { p - m * k + beta, 2.0 * (m - p * k), p - m * k - beta };
        assign (b, a, 2);
        return;
    }

    assignEmpty();
}

// Backs the factories of the twelve digital types. Where a type ignores Q or gain, the factory
// passes defaultQ or 1 merely to fill the argument.
template <typename T>
static IirCoefficients<T> designed (int type, double sampleRate, T cutoffHz, T q, T gain)
{
    IirCoefficients<T> set;
    set.design (type, sampleRate, cutoffHz, q, gain);
    return set;
}

// clang-format off
template <typename T> IirCoefficients<T> IirCoefficients<T>::makeFirstOrderLowPass (double fs, T hz) { return designed<T> (firstOrderLowPass, fs, hz, defaultQ, T (1)); }
template <typename T> IirCoefficients<T> IirCoefficients<T>::makeFirstOrderHighPass (double fs, T hz) { return designed<T> (firstOrderHighPass, fs, hz, defaultQ, T (1)); }
template <typename T> IirCoefficients<T> IirCoefficients<T>::makeFirstOrderAllPass (double fs, T hz) { return designed<T> (firstOrderAllPass, fs, hz, defaultQ, T (1)); }
template <typename T> IirCoefficients<T> IirCoefficients<T>::makeLowPass (double fs, T hz, T q) { return designed<T> (lowPass, fs, hz, q, T (1)); }
template <typename T> IirCoefficients<T> IirCoefficients<T>::makeBandPass (double fs, T hz, T q) { return designed<T> (bandPass, fs, hz, q, T (1)); }
template <typename T> IirCoefficients<T> IirCoefficients<T>::makeHighPass (double fs, T hz, T q) { return designed<T> (highPass, fs, hz, q, T (1)); }
template <typename T> IirCoefficients<T> IirCoefficients<T>::makeAllPass (double fs, T hz, T q) { return designed<T> (allPass, fs, hz, q, T (1)); }
template <typename T> IirCoefficients<T> IirCoefficients<T>::makeNotch (double fs, T hz, T q) { return designed<T> (notch, fs, hz, q, T (1)); }
template <typename T> IirCoefficients<T> IirCoefficients<T>::makePeak (double fs, T hz, T q, T gain) { return designed<T> (peak, fs, hz, q, gain); }
template <typename T> IirCoefficients<T> IirCoefficients<T>::makeLowShelf (double fs, T hz, T q, T gain) { return designed<T> (lowShelf, fs, hz, q, gain); }
template <typename T> IirCoefficients<T> IirCoefficients<T>::makeHighShelf (double fs, T hz, T q, T gain) { return designed<T> (highShelf, fs, hz, q, gain); }
template <typename T> IirCoefficients<T> IirCoefficients<T>::makeTilt (double fs, T hz, T q, T gain) { return designed<T> (tilt, fs, hz, q, gain); }
// clang-format on

template <typename T>
IirCoefficients<T> IirCoefficients<T>::makeFirstOrderLowShelf (double sampleRate, T cutoffHz, T gain)
{
    const double g = static_cast<double> (gain);
    // g is a divisor below, so 0 must leave here. The identity is of order 1, not the empty set,
    // which would silence the signal.
    if (g <= 0.0)
        return IirCoefficients (T (1), T (0), T (1), T (0));

    const double n = std::tan (pi * static_cast<double> (cutoffHz) / sampleRate);
    // With g = 2 and n = 1, b is 1, 3 and a is 1.5, -0.5: 4 / 1 = g * g at 0 Hz, and magnitude 1
    // at half the sample rate.
    const double b[] { g * n - 1.0, g * n + 1.0 };
    const double a[] { n / g + 1.0, n / g - 1.0 };
    IirCoefficients set;
    set.assign (b, a, 1);
    return set;
}

template <typename T>
IirCoefficients<T> IirCoefficients<T>::makeFirstOrderHighShelf (double sampleRate, T cutoffHz, T gain)
{
    const double g = static_cast<double> (gain);
    if (g <= 0.0)
        return IirCoefficients (T (1), T (0), T (1), T (0));

    const double n = std::tan (pi * static_cast<double> (cutoffHz) / sampleRate);
    // With g = 2 and n = 1, b is -1, 3 and a is 1.5, 0.5: 2 / 2 = 1 at 0 Hz, and magnitude 4 = g *
    // g at half the sample rate.
    const double b[] { n - g, n + g };
    const double a[] { 1.0 / g + n, n - 1.0 / g };
    IirCoefficients set;
    set.assign (b, a, 1);
    return set;
}

// The fixed-order overloads below all end here. Results go into separate double buffers and pass
// through assign(), so the transform's output need not have a leading 1. The temporary vectors
// allocate on each call.
template <typename T>
IirCoefficients<T> IirCoefficients<T>::fromAnalog (const T* B, const T* A, int order, double r)
{
    const auto count = static_cast<size_t> (std::max (0, order) + 1);
    const std::vector<double> analogueB (B, B + count);
    const std::vector<double> analogueA (A, A + count);
    std::vector<double> b (count), a (count);
    transformForThisThread().transform (analogueB.data(), analogueA.data(), std::max (0, order), r, b.data(), a.data());

    IirCoefficients set;
    set.assign (b.data(), a.data(), std::max (0, order));
    return set;
}

template <typename T>
IirCoefficients<T> IirCoefficients<T>::fromAnalog (T B0, T B1, T A0, T A1, double r)
{
    const T B[] { B0, B1 };
    const T A[] { A0, A1 };
    return fromAnalog (B, A, 1, r);
}

template <typename T>
IirCoefficients<T> IirCoefficients<T>::fromAnalog (T B0, T B1, T B2, T A0, T A1, T A2, double r)
{
    const T B[] { B0, B1, B2 };
    const T A[] { A0, A1, A2 };
    return fromAnalog (B, A, 2, r);
}

template <typename T>
IirCoefficients<T> IirCoefficients<T>::fromAnalog (T B0, T B1, T B2, T B3, T A0, T A1, T A2, T A3, double r)
{
    const T B[] { B0, B1, B2, B3 };
    const T A[] { A0, A1, A2, A3 };
    return fromAnalog (B, A, 3, r);
}

// Linear magnitude, not decibels.
template <typename T>
double IirCoefficients<T>::getMagnitudeForFrequency (double hz, double sampleRate) const noexcept
{
    return std::abs (response (*this, hz, sampleRate));
}

// In radians, wrapped to -pi to pi, so a curve over frequency can jump by 2 pi.
template <typename T>
double IirCoefficients<T>::getPhaseForFrequency (double hz, double sampleRate) const noexcept
{
    return std::arg (response (*this, hz, sampleRate));
}

// Each frequency is read before its result is written, so both pointers may name the same array.
template <typename T>
void IirCoefficients<T>::getMagnitudeForFrequencyArray (const double* hz, double* magnitudes, int count, double sampleRate) const noexcept
{
    for (int i = 0; i < count; ++i)
        magnitudes[i] = getMagnitudeForFrequency (hz[i], sampleRate);
}

template <typename T>
void IirCoefficients<T>::getPhaseForFrequencyArray (const double* hz, double* phases, int count, double sampleRate) const noexcept
{
    for (int i = 0; i < count; ++i)
        phases[i] = getPhaseForFrequency (hz[i], sampleRate);
}

// The member bodies live in this source file, so other types for T would compile against the
// header but fail to link.
template class IirCoefficients<float>;
template class IirCoefficients<double>;
} // namespace torvel
