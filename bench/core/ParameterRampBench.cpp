// Per-sample cost of reading a parameter's ramp, which the signal path does for every float and
// on/off parameter it uses. Baseline: the plain LinearRamp the parameter ramp wraps.
#include "core/ParameterRamp.h"
#include "engine/LinearRamp.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void plainLinearRamp (benchmark::State& state)
{
    torvel::LinearRamp ramp;
    ramp.reset (sampleRate, 0.01);
    float target = 0.0f;

    for (auto _ : state)
    {
        target = target > 0.5f ? 0.0f : 1.0f;
        ramp.setTarget (target);
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (ramp.getNextValue());
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void parameterRamp (benchmark::State& state)
{
    torvel::ParameterRamp ramp;
    ramp.reset (sampleRate, 0.01);
    float target = 0.0f;

    for (auto _ : state)
    {
        target = target > 0.5f ? 0.0f : 1.0f;
        ramp.setTarget (target);
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (ramp.getNextValue());
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (plainLinearRamp);
BENCHMARK (parameterRamp);
} // namespace

BENCHMARK_MAIN();
