#include "DividerOrganKernel.h"

namespace torvel
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double cutoff = 0.86; // of half the rate: g (0) = 0.86

/** Sine for the compiler: reduced to -pi .. pi, then a Taylor series to x^31 (error below 1e-15). */
constexpr double constSin (double x)
{
    const double twoPi = 2.0 * pi;
    const auto turns = static_cast<long long> (x / twoPi);
    x -= static_cast<double> (turns) * twoPi;
    if (x > pi)
        x -= twoPi;
    if (x < -pi)
        x += twoPi;

    double term = x;
    double sum = x;
    for (int k = 1; k < 16; ++k)
    {
        term *= -x * x / static_cast<double> ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

/** The window at half-sample spacing, |x| = 0, 0.5, ..., 8 samples from the peak. It tapers from 1 to
    below 0.01 at the ends of the 16 taps. */
constexpr double windowAtHalfSamples[] = {
    1.0,
    0.9788070768957587,
    0.9176730039548062,
    0.8235043567376577,
    0.7065057460404891,
    0.5784734218612606,
    0.45099699102438934,
    0.33383171040551984,
    0.23381070289058548,
    0.1543951286321524,
    0.09589228598057349,
    0.05615732829002286,
    0.03156403028312378,
    0.017975493164620007,
    0.01152058374412966,
    0.009073352396138728,
    0.008443314138731658,
};
constexpr int lastWindowPoint = 16;

constexpr double windowPoint (int index)
{
    if (index < 0)
        return windowAtHalfSamples[-index]; // symmetric about the peak
    if (index > lastWindowPoint)
        return 2.0 * windowAtHalfSamples[lastWindowPoint] - windowAtHalfSamples[lastWindowPoint - 1]; // straight continuation
    return windowAtHalfSamples[index];
}

/** Catmull-Rom interpolation of the tabulated window at |x| samples (x up to 8). */
constexpr double window (double x)
{
    const double position = (x < 0.0 ? -x : x) * 2.0;
    const auto index = static_cast<int> (position);
    const double t = position - static_cast<double> (index);
    const double p0 = windowPoint (index - 1);
    const double p1 = windowPoint (index);
    const double p2 = windowPoint (index + 1);
    const double p3 = windowPoint (index + 2);
    return 0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t + (3.0 * p1 - p0 - 3.0 * p2 + p3) * t * t * t);
}

constexpr double windowedSinc (double x)
{
    const double sinc = x == 0.0 ? cutoff : constSin (cutoff * pi * x) / (pi * x);
    return sinc * window (x);
}

constexpr DividerOrganKernel makeKernel()
{
    DividerOrganKernel kernel {};
    for (int row = 0; row < DividerOrganKernel::numRows; ++row)
        for (int tap = 0; tap < DividerOrganKernel::numTaps; ++tap)
        {
            const double x = tap - DividerOrganKernel::peakDelaySamples - row / static_cast<double> (DividerOrganKernel::numRows);
            kernel.taps[row][tap] = static_cast<float> (windowedSinc (x));
        }
    return kernel;
}
} // namespace

constexpr DividerOrganKernel dividerOrganKernel = makeKernel();
} // namespace torvel
