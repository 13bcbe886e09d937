// The overdrive stage through the processor, as the render runs it: up-sampling, the chain at the
// oversampled rate and down-sampling, at 48 kHz with 128-sample host blocks, for every
// "Oversampling" choice; once with "Overdrive" settled on and once while its ramps move.
#include "core/CantifloraProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 128;

juce::AudioProcessorParameter& parameterNamed (CantifloraProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (100) == name)
            return *parameter;
    std::abort();
}

void overdriveStage (benchmark::State& state)
{
    const int choice = static_cast<int> (state.range (0));
    const bool rampsMove = state.range (1) != 0;
    juce::ScopedJuceInitialiser_GUI messageManager;
    CantifloraProcessor processor;
    parameterNamed (processor, "Oversampling").setValue (static_cast<float> (choice) / 4.0f);
    parameterNamed (processor, "Overdrive").setValue (1.0f);
    parameterNamed (processor, "Overdrive Amount").setValue (0.8f);
    processor.prepareToPlay (hostRate, blockSize);

    // An organ-like chord, one second long, played round.
    std::vector<float> input (static_cast<size_t> (hostRate));
    for (size_t i = 0; i < input.size(); ++i)
    {
        const double t = static_cast<double> (i) / hostRate;
        input[i] = static_cast<float> (0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * 261.63 * t) + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 523.25 * t) + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 1046.5 * t));
    }

    auto& amount = parameterNamed (processor, "Overdrive Amount");
    std::vector<float> block (blockSize);
    size_t position = 0;
    int blocks = 0;
    for (auto _ : state)
    {
        if (rampsMove)
            amount.setValue (blocks++ % 2 == 0 ? 0.3f : 0.8f); // a new glide every block
        std::copy (input.begin() + static_cast<std::ptrdiff_t> (position), input.begin() + static_cast<std::ptrdiff_t> (position + blockSize), block.begin());
        position = (position + blockSize) % (input.size() - blockSize);
        processor.renderOverdrive (block.data(), blockSize);
        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    // Audio seconds per CPU second of this stage alone.
    state.counters["realtime_x"] = benchmark::Counter (static_cast<double> (blockSize) / hostRate, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel (std::to_string (1 << choice) + "x" + (rampsMove ? ", ramps moving" : ""));
}
} // namespace

BENCHMARK (overdriveStage)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 0, 1 } });

BENCHMARK_MAIN();
