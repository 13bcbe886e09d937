#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "support/RandomSignal.h"

/** References and signal builders shared by the convolution tests. */
namespace convolutiontest
{
/** y[n] = sum_m h[m] x[n - m], summed in double precision over the whole input. */
inline std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        if (x[n] == 0.0f)
            continue;
        const double input = x[n];
        const std::size_t count = std::min (h.size(), x.size() - n);
        for (std::size_t m = 0; m < count; ++m)
            y[n + m] += input * static_cast<double> (h[m]);
    }
    return y;
}

/** Uniform noise in -1 .. 1 with an exponential decay, scaled to unit energy. */
inline std::vector<float> randomResponse (std::size_t length, unsigned seed, double decayPerSample = 0.0)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> h (length);
    double energy = 0.0;
    for (std::size_t i = 0; i < length; ++i)
    {
        h[i] = distribution (generator) * static_cast<float> (std::exp (-decayPerSample * static_cast<double> (i)));
        energy += static_cast<double> (h[i]) * h[i];
    }
    const auto scale = static_cast<float> (1.0 / std::sqrt (std::max (energy, 1e-30)));
    for (auto& sample : h)
        sample *= scale;
    return h;
}

using testsignal::randomSignal;

/** Random block lengths in 1 .. maxLength until `total` samples are covered. */
inline std::vector<int> randomBlockLengths (int total, int maxLength, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_int_distribution<int> distribution (1, maxLength);
    std::vector<int> lengths;
    for (int covered = 0; covered < total;)
    {
        const int length = std::min (distribution (generator), total - covered);
        lengths.push_back (length);
        covered += length;
    }
    return lengths;
}

/** The same block length repeated until `total` samples are covered (the last one shorter). */
inline std::vector<int> fixedBlockLengths (int total, int length)
{
    std::vector<int> lengths;
    for (int covered = 0; covered < total; covered += length)
        lengths.push_back (std::min (length, total - covered));
    return lengths;
}

/** Feeds x through process (input, output, n) in the given block lengths; returns the output. */
inline std::vector<float> runInBlocks (const std::vector<float>& x,
                                       const std::vector<int>& lengths,
                                       const std::function<void (const float*, float*, int)>& process)
{
    std::vector<float> y (x.size(), 0.0f);
    std::size_t position = 0;
    for (const int length : lengths)
    {
        process (x.data() + position, y.data() + position, length);
        position += static_cast<std::size_t> (length);
    }
    return y;
}

struct Mismatch
{
    double worst = 0.0;
    std::size_t at = 0;
};

inline Mismatch compare (const std::vector<float>& actual, const std::vector<double>& expected)
{
    Mismatch result;
    for (std::size_t i = 0; i < std::min (actual.size(), expected.size()); ++i)
    {
        const double error = std::abs (static_cast<double> (actual[i]) - expected[i]);
        if (error > result.worst)
            result = { error, i };
    }
    return result;
}
} // namespace convolutiontest
