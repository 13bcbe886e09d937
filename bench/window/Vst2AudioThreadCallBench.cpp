// How long a VST2 host's audio thread waits in the organ's calls while its editor is busy: the
// strict host's audio thread calls effSetProgram every 2.9 ms, as hosts do from their audio
// thread, while a user of our own moves the pointer over the open editor (XTest) and the host
// idles the editor every 50 ms and takes the chunk between two idle calls. Reports the median,
// the 99th percentile and the longest call, in microseconds. Run under an X server (xvfb-run),
// as the window tests are.
#include "EditorBenchSupport.h"
#include "Vst2Host.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
using editorbench::quantile;

/** Moves the pointer over the editor's panel for seconds, one motion every 5 ms along a circle. */
void movePointer (editorbench::User& user, int rootX, int rootY, int width, int height, int seconds)
{
    constexpr double stepsPerTurn = 400.0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    for (int step = 0; std::chrono::steady_clock::now() < end; ++step)
    {
        const double angle = 2.0 * 3.14159265358979 * step / stepsPerTurn;
        user.moveTo (rootX + static_cast<int> (width * (0.5 + 0.4 * std::cos (angle))), rootY + static_cast<int> (height * (0.5 + 0.4 * std::sin (angle))));
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

void programCallsWhileThePointerMoves (benchmark::State& state)
{
    const editorbench::DataFolder data;
    editorbench::User user;
    if (! user.isValid())
    {
        state.SkipWithError ("no X display with XTest");
        return;
    }

    std::string error;
    auto library = hosttest::loadLibrary (hosttest::Format::vst2StrictHost, hosttest::deliverablePath (hosttest::Format::vst2StrictHost), error);
    if (library == nullptr)
    {
        state.SkipWithError (error.c_str());
        return;
    }
    auto instance = library->createInstance();
    auto* vst2 = dynamic_cast<hosttest::Vst2PluginInstance*> (instance.get());
    if (vst2 == nullptr || ! instance->openEditorWindow())
    {
        state.SkipWithError ("the editor did not open");
        return;
    }
    instance->idle (1500);

    const auto [width, height] = instance->editorSize();
    int rootX = 0, rootY = 0;
    if (! user.locate (instance->editorHostWindow(), 0, 0, rootX, rootY))
    {
        state.SkipWithError ("the host window is not on the screen");
        return;
    }

    const int seconds = std::getenv ("CANTIFLORA_BENCH_SECONDS") != nullptr ? std::atoi (std::getenv ("CANTIFLORA_BENCH_SECONDS")) : 20;
    const auto callsBefore = vst2->audioThreadCallMicroseconds().size();
    for (auto _ : state)
    {
        std::atomic<bool> done { false };
        std::thread hand ([&] {
            movePointer (user, rootX, rootY, width, height, seconds);
            done.store (true);
        });
        while (! done.load())
            instance->idleAtPace (100, { 50 });
        hand.join();
    }

    auto times = vst2->audioThreadCallMicroseconds();
    times.erase (times.begin(), times.begin() + static_cast<std::ptrdiff_t> (callsBefore));
    state.counters["calls"] = static_cast<double> (times.size());
    state.counters["median_us"] = quantile (times, 0.5);
    state.counters["p99_us"] = quantile (times, 0.99);
    state.counters["max_us"] = quantile (times, 1.0);

    instance->closeEditorWindow();
    instance.reset();
    library.reset();
}

BENCHMARK (programCallsWhileThePointerMoves)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
