// How soon a click in the organ's editor reaches the screen, through both deliverables, when the
// host runs the plug-in's main-thread work at a pace of its own: a VST2 host that calls
// effEditIdle every 50, 100 or 250 ms or irregularly, a CLAP host that calls the plug-in's timers
// at those intervals (whatever period they asked for) and its descriptors as soon as they are
// ready. A user of our own presses and releases the mouse button over a rocker with XTest, the
// pointer still, and grabs the screen over the rocker until its pixels change. The time is the
// median over the clicks. Run under an X server (xvfb-run), as the window tests are.
#include "PluginHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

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

/** A temporary data folder (XDG_DATA_HOME) for the product's settings while it exists. */
class DataFolder
{
public:
    DataFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "cantiflora-bench-XXXXXX").string();
        if (mkdtemp (pattern.data()) != nullptr)
            folder = pattern;
        setenv ("XDG_DATA_HOME", folder.c_str(), 1);
    }

    ~DataFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    DataFolder (const DataFolder&) = delete;
    DataFolder& operator= (const DataFolder&) = delete;

private:
    std::filesystem::path folder;
};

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

/** The user: a connection of its own to the display, input through XTest, screen grabs. */
class User
{
public:
    User()
        : display (XOpenDisplay (nullptr))
    {
    }

    ~User()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    User (const User&) = delete;
    User& operator= (const User&) = delete;

    bool isValid() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor);
    }

    /** Root coordinates of a point in window. */
    bool locate (unsigned long window, int x, int y, int& rootX, int& rootY)
    {
        Window child = 0;
        return XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child) != 0;
    }

    void moveTo (int rootX, int rootY)
    {
        XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
        XSync (display, False);
    }

    /** A press and a release of the left button; returns once the server has them. */
    void click()
    {
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
    }

    /** The screen's pixels in the square of half-width half around (rootX, rootY). */
    std::vector<unsigned long> grab (int rootX, int rootY, int half)
    {
        const int size = 2 * half;
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage (display, DefaultRootWindow (display), rootX - half, rootY - half, static_cast<unsigned> (size), static_cast<unsigned> (size), AllPlanes, ZPixmap);
        if (image == nullptr)
            return pixels;
        pixels.reserve (static_cast<size_t> (size * size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                pixels.push_back (XGetPixel (image, x, y));
        XDestroyImage (image);
        return pixels;
    }

    /** Writes the screen over window as a binary PPM, to find a control's position. */
    void savePpm (unsigned long window, int width, int height, const std::string& path)
    {
        int rootX = 0, rootY = 0;
        if (! locate (window, 0, 0, rootX, rootY))
            return;
        XImage* image = XGetImage (display, DefaultRootWindow (display), rootX, rootY, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return;
        if (FILE* file = std::fopen (path.c_str(), "wb"))
        {
            std::fprintf (file, "P6\n%d %d\n255\n", width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto pixel = XGetPixel (image, x, y);
                    const unsigned char rgb[3] = { static_cast<unsigned char> (pixel >> 16), static_cast<unsigned char> (pixel >> 8), static_cast<unsigned char> (pixel) };
                    std::fwrite (rgb, 1, 3, file);
                }
            std::fclose (file);
        }
        XDestroyImage (image);
    }

private:
    Display* display;
};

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

double quantile (std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto index = static_cast<size_t> (q * static_cast<double> (values.size() - 1) + 0.5);
    return values[index];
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
BENCHMARK_CAPTURE (clickToPixel, clap_timer_every_50ms, hosttest::Format::clap, every50)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, clap_timer_every_100ms, hosttest::Format::clap, every100)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, clap_timer_every_250ms, hosttest::Format::clap, every250)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clickToPixel, clap_timer_irregular, hosttest::Format::clap, irregular)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
