#pragma once

// Helpers for checking linear filters against their analogue prototypes: the response of a digital
// filter is taken from its measured impulse response, the prototype's by evaluating its polynomials.

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace testing_support
{
using Complex = std::complex<double>;

constexpr double pi = 3.14159265358979323846;

/** Feeds a unit impulse through processSample and records length output samples. */
inline std::vector<double> measureImpulseResponse (const std::function<double (double)>& processSample, int length)
{
    std::vector<double> response (static_cast<size_t> (length));
    for (int n = 0; n < length; ++n)
        response[static_cast<size_t> (n)] = processSample (n == 0 ? 1.0 : 0.0);
    return response;
}

/** H(e^jw) = sum h[n] e^-jwn for a frequency in Hz. */
inline Complex responseAt (const std::vector<double>& impulseResponse, double hz, double sampleRate)
{
    const double omega = 2.0 * pi * hz / sampleRate;
    Complex sum { 0.0, 0.0 };
    for (size_t n = 0; n < impulseResponse.size(); ++n)
        sum += impulseResponse[n] * std::polar (1.0, -omega * static_cast<double> (n));
    return sum;
}

/** A polynomial with coefficients in ascending powers, evaluated at s. */
inline Complex polynomial (const std::vector<double>& ascending, Complex s)
{
    Complex sum { 0.0, 0.0 };
    Complex power { 1.0, 0.0 };
    for (double coefficient : ascending)
    {
        sum += coefficient * power;
        power *= s;
    }
    return sum;
}

/** Analogue frequency that the bilinear transform with prewarping at cutoffHz maps hz onto,
    normalised so that the cut-off is 1: u = j tan (pi f / fs) / tan (pi fc / fs). */
inline Complex warpedNormalised (double hz, double cutoffHz, double sampleRate)
{
    return { 0.0, std::tan (pi * hz / sampleRate) / std::tan (pi * cutoffHz / sampleRate) };
}

/** Analogue s that the bilinear transform s = 2r (1 - 1/z) / (1 + 1/z) maps hz onto. */
inline Complex bilinearS (double hz, double sampleRate, double r)
{
    return { 0.0, 2.0 * r * std::tan (pi * hz / sampleRate) };
}

inline double decibels (double magnitude)
{
    return 20.0 * std::log10 (magnitude);
}

/** Second-order analogue prototypes of the audio-EQ cookbook (R. Bristow-Johnson), in the variable
    u normalised to the cut-off; A is the square root of the linear gain of bells and shelves. */
enum class Cookbook
{
    lowPass,
    bandPass, // unity peak gain
    highPass,
    allPass,
    notch,
    bell,
    lowShelf,
    highShelf
};

inline Complex cookbookPrototype (Cookbook response, Complex u, double q, double A = 1.0)
{
    const Complex poles = u * u + u / q + 1.0;
    const double rootA = std::sqrt (A);
    switch (response)
    {
        case Cookbook::lowPass:
            return 1.0 / poles;
        case Cookbook::bandPass:
            return (u / q) / poles;
        case Cookbook::highPass:
            return u * u / poles;
        case Cookbook::allPass:
            return (u * u - u / q + 1.0) / poles;
        case Cookbook::notch:
            return (u * u + 1.0) / poles;
        case Cookbook::bell:
            return (u * u + u * A / q + 1.0) / (u * u + u / (A * q) + 1.0);
        case Cookbook::lowShelf:
            return A * (u * u + rootA * u / q + A) / (A * u * u + rootA * u / q + 1.0);
        case Cookbook::highShelf:
            return A * (A * u * u + rootA * u / q + 1.0) / (u * u + rootA * u / q + A);
    }
    return 0.0;
}
} // namespace testing_support
