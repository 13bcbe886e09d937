#pragma once

#include "WavData.h"
#include "convolution/ConvolverEngine.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

/** Driving a ConvolverEngine the way the processor does: loads with the organ's fixed arguments,
    blocks of a host's lengths, responses built in memory. */
namespace enginetest
{
constexpr double responseRate = 48000.0;
constexpr double twoPi = 6.283185307179586;

/** The organ's load: render chain off, gain -1 (normalise), and the chain's neutral settings. */
inline void loadLikeTheOrgan (torvel::ConvolverEngine& engine, const juce::MemoryBlock& wav, double sampleRate, double blockSize)
{
    engine.loadImpulseResponseFromMemory (wav.getData(), wav.getSize(), 0, false, false, sampleRate, blockSize, -1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, false, false, 0, 20000.0f, 0.707f, false, 100, 20000.0f);
}

/** A smooth decaying tone: e^(-t / tau) sin (2 pi f t) at the response rate. */
inline double smoothResponse (double t, double frequencyHz, double decaySamples)
{
    if (t < 0.0)
        return 0.0;
    return std::exp (-t / decaySamples) * std::sin (twoPi * frequencyHz * t / responseRate);
}

inline std::vector<float> sampledSmoothResponse (int length, double frequencyHz, double decaySamples)
{
    std::vector<float> h (static_cast<std::size_t> (length));
    for (int n = 0; n < length; ++n)
        h[static_cast<std::size_t> (n)] = static_cast<float> (smoothResponse (n, frequencyHz, decaySamples));
    return h;
}

inline double energyNorm (const std::vector<float>& h)
{
    double sum = 0.0;
    for (const float sample : h)
        sum += static_cast<double> (sample) * sample;
    return std::sqrt (sum);
}

/** Runs `process (block view, length)` over the channels in consecutive blocks. */
inline void runBlocks (std::vector<std::vector<float>>& channels,
                       const std::vector<int>& lengths,
                       const std::function<void (juce::AudioBuffer<float>&, int)>& process)
{
    std::size_t position = 0;
    std::vector<float*> pointers (channels.size());
    for (const int length : lengths)
    {
        for (std::size_t c = 0; c < channels.size(); ++c)
            pointers[c] = channels[c].data() + position;
        juce::AudioBuffer<float> view (pointers.data(), static_cast<int> (channels.size()), length);
        process (view, length);
        position += static_cast<std::size_t> (length);
    }
}

inline std::vector<int> blockLengths (int total, int maxLength, unsigned seed)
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

inline std::vector<int> fixedLengths (int total, int length)
{
    std::vector<int> lengths;
    for (int covered = 0; covered < total; covered += length)
        lengths.push_back (std::min (length, total - covered));
    return lengths;
}
} // namespace enginetest
