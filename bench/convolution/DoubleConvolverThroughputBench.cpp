// Unpaced cost of the two-stage convolver on a reverb-length response (13 s at 48 kHz): the
// plain DoubleConvolver runs its background step inline, so one thread does all the work and the
// time per block is the whole CPU cost. "Head" runs the part that stays on the audio thread (the
// response cut to 2T, so there is no background stage). Numbers for profiling and for comparing
// builds; the real-time paced comparison with other convolvers is ConvolverEngineBench.
#include "convolution/DoubleConvolver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int tailBlockSize = 8192;
constexpr int reverbLength = 624000;

std::vector<float> decayingNoise (int length)
{
    std::mt19937 generator (5u);
    std::normal_distribution<float> noise (0.0f, 1.0f);
    std::vector<float> response (static_cast<std::size_t> (length));
    // 60 dB decay over 3 s at 48 kHz, never below -60 dB, like a recorded hall.
    const double decayPerSample = std::log (1000.0) / (3.0 * 48000.0);
    for (int i = 0; i < length; ++i)
        response[static_cast<std::size_t> (i)] = 0.01f * noise (generator) * static_cast<float> (std::max (std::exp (-decayPerSample * i), 0.001));
    return response;
}

void runConvolver (benchmark::State& state, int responseLength)
{
    const int block = static_cast<int> (state.range (0));
    const auto response = decayingNoise (responseLength);
    torvel::DoubleConvolver convolver;
    convolver.init (block, std::max (2 * block, tailBlockSize), response.data(), responseLength);

    std::vector<float> input (static_cast<std::size_t> (block)), output (input.size());
    std::mt19937 generator (11u);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (auto& sample : input)
        sample = noise (generator);

    for (auto _ : state)
    {
        convolver.process (input.data(), output.data(), block);
        benchmark::DoNotOptimize (output.data());
    }
    state.SetItemsProcessed (state.iterations() * block);
    // Share of one core at 48 kHz.
    state.counters["cpu_%_at_48k"] = benchmark::Counter (static_cast<double> (state.iterations()) * block / (48000.0 * 100.0), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void reverbWhole (benchmark::State& state)
{
    runConvolver (state, reverbLength);
}
void reverbHead (benchmark::State& state)
{
    runConvolver (state, 2 * std::max (2 * static_cast<int> (state.range (0)), tailBlockSize));
}
} // namespace

BENCHMARK (reverbWhole)->Name ("DoubleConvolver/reverb")->RangeMultiplier (2)->Range (64, 1024)->Unit (benchmark::kMicrosecond);
BENCHMARK (reverbHead)->Name ("DoubleConvolver/head")->RangeMultiplier (2)->Range (64, 1024)->Unit (benchmark::kMicrosecond);
