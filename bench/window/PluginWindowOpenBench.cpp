// Opening the editor in the process: createEditor on a processor, the first full paint of the
// editor into an image, then deleting the editor. The first opening in a process decodes the
// skins; it is timed in a fresh process each run (this program started again with --first-open).
// Later openings (the same processor again, or a second processor) share the decoded skins.
#include "BenchDataFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

struct OpeningTimes
{
    double create = 0.0, paint = 0.0, close = 0.0;
    double total() const { return create + paint + close; }
};

/** Opens, paints and deletes one editor of processor; the seconds each step took. */
OpeningTimes openPaintAndClose (juce::AudioProcessor& processor)
{
    OpeningTimes times;
    auto start = Clock::now();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    times.create = secondsSince (start);

    start = Clock::now();
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
    benchmark::DoNotOptimize (image.getPixelAt (editor->getWidth() / 2, editor->getHeight() / 2));
    times.paint = secondsSince (start);

    start = Clock::now();
    editor.reset();
    times.close = secondsSince (start);
    return times;
}

void report (benchmark::State& state, const OpeningTimes& sum, int runs)
{
    state.counters["create_ms"] = benchmark::Counter (1000.0 * sum.create / runs);
    state.counters["paint_ms"] = benchmark::Counter (1000.0 * sum.paint / runs);
    state.counters["close_ms"] = benchmark::Counter (1000.0 * sum.close / runs);
}

constexpr const char* firstOpenFlag = "--first-open";

/** The child's side: one first opening in this fresh process, printed as three seconds. */
int firstOpenInThisProcess()
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    const auto times = openPaintAndClose (*processor);
    processor.reset();
    std::cout << juce::String (times.create, 9) << " " << juce::String (times.paint, 9) << " " << juce::String (times.close, 9) << std::endl;
    return 0;
}

void openFirstInstance (benchmark::State& state)
{
    BenchDataFolder data;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto runChild = [&self] (OpeningTimes& times) {
        juce::ChildProcess child;
        if (! child.start (juce::StringArray { self, firstOpenFlag }, juce::ChildProcess::wantStdOut))
            return false;
        const auto fields = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", "");
        if (fields.size() != 3)
            return false;
        times = { fields[0].getDoubleValue(), fields[1].getDoubleValue(), fields[2].getDoubleValue() };
        return true;
    };

    // The first run in a new data folder also writes the product's files: not counted.
    OpeningTimes times, sum;
    if (! runChild (times))
        state.SkipWithError ("the child process failed");
    int runs = 0;
    for (auto _ : state)
    {
        if (! runChild (times))
        {
            state.SkipWithError ("the child process failed");
            break;
        }
        state.SetIterationTime (times.total());
        sum.create += times.create;
        sum.paint += times.paint;
        sum.close += times.close;
        ++runs;
    }
    if (runs > 0)
        report (state, sum, runs);
}

/** Argument 0: the same processor opened again; 1: a new processor for every opening. */
void openLaterInstance (benchmark::State& state)
{
    BenchDataFolder data;
    juce::ScopedJuceInitialiser_GUI juce;
    const bool newProcessor = state.range (0) != 0;
    std::unique_ptr<juce::AudioProcessor> first (createPluginFilter());
    openPaintAndClose (*first);

    OpeningTimes sum;
    int runs = 0;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessor> other (newProcessor ? createPluginFilter() : nullptr);
        const auto times = openPaintAndClose (other != nullptr ? *other : *first);
        state.SetIterationTime (times.total());
        sum.create += times.create;
        sum.paint += times.paint;
        sum.close += times.close;
        ++runs;
    }
    report (state, sum, runs);
}

BENCHMARK (openFirstInstance)->UseManualTime()->Iterations (1)->Repetitions (15)->Unit (benchmark::kMillisecond)->ReportAggregatesOnly (true);
BENCHMARK (openLaterInstance)->ArgName ("newProcessor")->Arg (0)->Arg (1)->UseManualTime()->Iterations (10)->Repetitions (9)->Unit (benchmark::kMillisecond)->ReportAggregatesOnly (true);
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && juce::String (argv[1]) == firstOpenFlag)
        return firstOpenInThisProcess();

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
