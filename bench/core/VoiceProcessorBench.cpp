// Cost of the default sound through the real processor at 48 kHz in 128-sample blocks (every
// parameter at its default, the host's calls in their order), for 0, 1, 10 and 61 held keys.
// Reported as nanoseconds of CPU per output sample; 1e9 / that is the real-time factor.
#include "core/CantifloraProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

void defaultSound (benchmark::State& state)
{
    const auto numKeys = static_cast<int> (state.range (0));

    auto processor = std::make_unique<CantifloraProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Ten keys: chords over three octaves; more: consecutive keys from C2.
    static const int chord[] = { 48, 52, 55, 60, 64, 67, 72, 76, 79, 84 };
    for (int k = 0; k < numKeys; ++k)
        midi.addEvent (juce::MidiMessage::noteOn (1, numKeys <= 10 ? chord[k] : 36 + k, 1.0f), 0);

    // The keys go down in the first block; half a second settles the envelopes and ramps.
    for (int block = 0; block < 200; ++block)
        processor->processBlock (buffer, midi);

    for (auto _ : state)
    {
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    state.counters["time/sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["keys"] = numKeys;
}
} // namespace

BENCHMARK (defaultSound)->Arg (0)->Arg (1)->Arg (10)->Arg (61)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
