// How long a host waits for the organ to read a long typed text: "Volume" given 1, 10 and 100
// thousand digits (zeros, then "53", which reads as 53%) through each deliverable's own text call
// (CLAP params.text_to_value, VST2 effString2Parameter), on the thread that calls it. A reader that
// looked each character up from the start of the text took 2.5 s for the 100,000 digits. Run under
// an X server (xvfb-run), as the host tests are.
#include "PluginHost.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
constexpr int volumeIndex = 16;

void readLongVolumeText (benchmark::State& state, hosttest::Format format)
{
    std::unique_ptr<hosttest::PluginLibrary> library;
    std::unique_ptr<hosttest::PluginInstance> instance;
    std::string error;
    if (! hosttest::loadWithInstance (format, library, instance, error))
    {
        state.SkipWithError (error.c_str());
        return;
    }

    const auto digits = static_cast<std::size_t> (state.range (0));
    const auto typed = std::string (digits - 2, '0') + "53";
    for (auto _ : state)
        benchmark::DoNotOptimize (instance->parameterFromText (volumeIndex, typed));

    const auto read = instance->parameterFromText (volumeIndex, typed);
    if (! read.has_value() || instance->parameterText (volumeIndex, *read) != "53%")
        state.SkipWithError ("the long text did not read as 53%");
    state.SetBytesProcessed (state.iterations() * static_cast<std::int64_t> (digits));
    hosttest::unloadWithInstance (library, instance);
}

void clapTextToValue (benchmark::State& state)
{
    readLongVolumeText (state, hosttest::Format::clap);
}

void vst2StringToParameter (benchmark::State& state)
{
    readLongVolumeText (state, hosttest::Format::vst2);
}
} // namespace

BENCHMARK (clapTextToValue)->Arg (1000)->Arg (10000)->Arg (100000)->Unit (benchmark::kMicrosecond);
BENCHMARK (vst2StringToParameter)->Arg (1000)->Arg (10000)->Arg (100000)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
