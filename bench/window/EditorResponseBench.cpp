// How soon a click in the organ's editor reaches the screen, through both deliverables, when the
// host runs the plug-in's main-thread work at a pace of its own: a VST2 host that calls
// effEditIdle every 50, 100 or 250 ms or irregularly, a CLAP host that calls the plug-in's timers
// at those intervals (whatever period they asked for) and its descriptors as soon as they are
// ready. A user of our own presses and releases the mouse button over a rocker with XTest, the
// pointer still, and grabs the screen over the rocker until its pixels change. The time is the
// median over the clicks. Run under an X server (xvfb-run), as the window tests are.
#include "EditorBenchSupport.h"
#include "PluginHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using editorbench::DataFolder;
using editorbench::quantile;
using editorbench::User;

/** Where to click in the editor (at its opening size, 900 x 626) and the square watched around it:
    the VOX II rocker. CANTIFLORA_BENCH_CLICK="x,y" picks
    another point. */
struct Target
{
    int x = 0, y = 0;
    int half = 12;
};

Target clickTarget()
{
    Target target { 411, 165 };
    if (const char* text = std::getenv ("CANTIFLORA_BENCH_CLICK"))
        std::sscanf (text, "%d,%d", &target.x, &target.y);
    return target;
}

/** Clicks the target again and again, each after a pause of random length so that the clicks
    fall at every phase of the host's pace, and returns each click's time to the first changed
    pixel, in milliseconds (timeoutMs when nothing changed). */
std::vector<double> measureClicks (User& user, int rootX, int rootY, int half, int clicks)
{
    constexpr double timeoutMs = 3000.0;
    std::mt19937 random (28);
    // Longer than a double-click, so that each click stands alone.
    std::uniform_int_distribution<int> pauseMs (100, 400);
    std::vector<double> times;

    user.moveTo (rootX, rootY);

    for (int click = 0; click < clicks; ++click)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs (random)));

        // The rocker must be still before the click: the last click's drawing has finished. A
        // host that calls only every 300 ms may still owe part of it after 300 ms.
        auto before = user.grab (rootX, rootY, half);
        for (auto stillSince = Clock::now(); Clock::now() - stillSince < std::chrono::milliseconds (400);)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            auto again = user.grab (rootX, rootY, half);
            if (again != before)
            {
                before = std::move (again);
                stillSince = Clock::now();
            }
        }

        user.click();
        const auto clicked = Clock::now();
        double elapsedMs = 0.0;
        for (;;)
        {
            elapsedMs = std::chrono::duration<double, std::milli> (Clock::now() - clicked).count();
            if (user.grab (rootX, rootY, half) != before || elapsedMs >= timeoutMs)
                break;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
        times.push_back (std::min (elapsedMs, timeoutMs));
    }
    return times;
}

void clickToPixel (benchmark::State& state, hosttest::Format format, std::vector<int> paceMs)
{
    const DataFolder data;
    User user;
    if (! user.isValid())
    {
        state.SkipWithError ("no X display with XTest");
        return;
    }

    std::string error;
    auto library = hosttest::loadLibrary (format, hosttest::deliverablePath (format), error);
    if (library == nullptr)
    {
        state.SkipWithError (error.c_str());
        return;
    }
    auto instance = library->createInstance();
    if (instance == nullptr || ! instance->openEditorWindow())
    {
        state.SkipWithError ("the editor did not open");
        return;
    }
    // The opening: first paints, the skin, the settings; the host at the usual quick pace.
    instance->idle (1500);

    const auto target = clickTarget();
    const auto window = instance->editorHostWindow();
    if (const char* shot = std::getenv ("CANTIFLORA_BENCH_SHOT"))
    {
        const auto [width, height] = instance->editorSize();
        user.savePpm (window, width, height, shot);
    }

    int rootX = 0, rootY = 0;
    if (! user.locate (window, target.x, target.y, rootX, rootY))
    {
        state.SkipWithError ("the host window is not on the screen");
        return;
    }

    const int clicks = std::getenv ("CANTIFLORA_BENCH_CLICKS") != nullptr ? std::atoi (std::getenv ("CANTIFLORA_BENCH_CLICKS")) : 21;
    std::vector<double> times;
    for (auto _ : state)
    {
        // The host's thread runs at its pace while the user clicks from another.
        std::atomic<bool> done { false };
        std::thread hand ([&] {
            times = measureClicks (user, rootX, rootY, target.half, clicks);
            done.store (true);
        });
        while (! done.load())
            instance->idleAtPace (100, paceMs);
        hand.join();
        state.SetIterationTime (quantile (times, 0.5) / 1000.0);
    }

    state.counters["median_ms"] = quantile (times, 0.5);
    state.counters["min_ms"] = quantile (times, 0.0);
    state.counters["p90_ms"] = quantile (times, 0.9);
    state.counters["max_ms"] = quantile (times, 1.0);

    instance->closeEditorWindow();
    instance.reset();
    library.reset();
}

const std::vector<int> every50 { 50 };
const std::vector<int> every100 { 100 };
const std::vector<int> every250 { 250 };
// A host that calls when its own work allows: anything from 20 to 300 ms.
const std::vector<int> irregular { 40, 260, 90, 20, 180, 300, 60, 130, 230, 70 };

BENCHMARK_CAPTURE (clickToPixel, vst2_idle_every_50ms, hosttest::Format::vst2, every50)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, vst2_idle_every_100ms, hosttest::Format::vst2, every100)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, vst2_idle_every_250ms, hosttest::Format::vst2, every250)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, vst2_idle_irregular, hosttest::Format::vst2, irregular)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
// The VST2 deliverable in a host that serialises its calls under a lock of its own and takes the
// chunk between two idle calls.
BENCHMARK_CAPTURE (clickToPixel, vst2_strict_host_idle_every_50ms, hosttest::Format::vst2StrictHost, every50)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, vst2_strict_host_idle_every_100ms, hosttest::Format::vst2StrictHost, every100)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, vst2_strict_host_idle_every_250ms, hosttest::Format::vst2StrictHost, every250)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, vst2_strict_host_idle_irregular, hosttest::Format::vst2StrictHost, irregular)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, clap_timer_every_50ms, hosttest::Format::clap, every50)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, clap_timer_every_100ms, hosttest::Format::clap, every100)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, clap_timer_every_250ms, hosttest::Format::clap, every250)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, clap_timer_irregular, hosttest::Format::clap, irregular)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
