#pragma once

#include <cstddef>
#include <vector>

namespace enginetest
{
/** Frequency in Hz of a periodic signal from its upward crossings of its mean, interpolated between
    samples, over signal[from ..]. Suits waveforms that cross their mean once per period. */
inline double measuredFrequency (const std::vector<float>& signal, std::size_t from, double sampleRate)
{
    double mean = 0.0;
    for (std::size_t i = from; i < signal.size(); ++i)
        mean += static_cast<double> (signal[i]);
    mean /= static_cast<double> (signal.size() - from);

    double first = -1.0;
    double last = -1.0;
    int periods = 0;
    for (std::size_t i = from + 1; i < signal.size(); ++i)
    {
        const double a = static_cast<double> (signal[i - 1]) - mean;
        const double b = static_cast<double> (signal[i]) - mean;
        if (a < 0.0 && b >= 0.0)
        {
            const double at = static_cast<double> (i - 1) + a / (a - b);
            if (first < 0.0)
                first = at;
            else
                ++periods;
            last = at;
        }
    }
    return periods > 0 ? periods * sampleRate / (last - first) : 0.0;
}
} // namespace enginetest
