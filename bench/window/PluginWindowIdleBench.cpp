// An open, idle plug-in window over one second: how often it is painted and how much processor time
// the message loop (the thread that dispatches every timer and paint) and the whole process spend.
// The editor sits in a real top-level window on the X display, as in a host, with no parameter
// moving; both should be close to nothing.
#include "BenchDataFolder.h"
#include "controls/VirtualDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <ctime>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** The top-level window holding the editor; it counts the paints that reach the display. */
class CountingHost final : public juce::Component
{
public:
    explicit CountingHost (juce::AudioProcessorEditor& editor)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void paintOverChildren (juce::Graphics&) override { ++paints; }

    int paints = 0;
};

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + 1.0e-6 * static_cast<double> (t.tv_usec); };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** Dispatches the message loop, blocking while nothing is waiting, for milliseconds. */
void runMessageLoopFor (int milliseconds)
{
    bool done = false;
    juce::Timer::callAfterDelay (milliseconds, [&done] { done = true; });
    while (! done)
        juce::dispatchNextMessageOnSystemQueue (false);
}

void idleOpenWindow (benchmark::State& state)
{
    BenchDataFolder data;
    const controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    CountingHost host (*editor);
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);

    // Let the opening settle: the first paints, the skin passes, the delayed lock application.
    constexpr int settleMs = 2000;
    runMessageLoopFor (settleMs);
    const auto openingPaints = host.paints;

    constexpr int idleMs = 1000;
    double paints = 0.0, loopCpu = 0.0, processCpu = 0.0;
    int runs = 0;
    for (auto _ : state)
    {
        host.paints = 0;
        const auto loopStart = threadCpuSeconds();
        const auto processStart = processCpuSeconds();
        runMessageLoopFor (idleMs);
        loopCpu += threadCpuSeconds() - loopStart;
        processCpu += processCpuSeconds() - processStart;
        paints += host.paints;
        ++runs;
        state.SetIterationTime (threadCpuSeconds() - loopStart);
    }
    state.counters["opening_paints"] = benchmark::Counter (openingPaints);
    state.counters["paints_per_s"] = benchmark::Counter (paints / runs);
    state.counters["loop_cpu_ms_per_s"] = benchmark::Counter (1000.0 * loopCpu / runs);
    state.counters["process_cpu_ms_per_s"] = benchmark::Counter (1000.0 * processCpu / runs);

    host.removeFromDesktop();
    host.removeChildComponent (editor.get());
    editor.reset();
    processor.reset();
}

// The reported time is the message loop's processor time over one idle second.
BENCHMARK (idleOpenWindow)->UseManualTime()->Iterations (1)->Repetitions (7)->Unit (benchmark::kMillisecond)->ReportAggregatesOnly (true);
} // namespace
