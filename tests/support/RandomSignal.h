#pragma once

#include <cstddef>
#include <random>
#include <vector>

/** Test signals that repeat from their seed. */
namespace testsignal
{
/** `length` samples drawn uniformly from [-1, 1) by a Mersenne Twister seeded with `seed`. */
inline std::vector<float> randomSignal (std::size_t length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> x (length);
    for (auto& sample : x)
        sample = distribution (generator);
    return x;
}
} // namespace testsignal
