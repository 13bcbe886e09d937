// The organ's editor with the "QM-AccelerateGUI" option off and on, through both deliverables and
// their entry points (VST2: effEditOpen into a window of the host's; CLAP: gui create, set_scale,
// set_parent and show), every sample in a fresh child process, at 48 kHz and 512 samples:
// - EditorFirstOpen: the first open in the process, once the first organ has played and the
//   skin's pass is over (the editor then waits for no image), with beside it:
//   - firstPictureMs: from the open call to the editor's whole picture on the screen (the screen
//     over the editor grabbed until it shows the picture it settles on);
//   - idleCpuMsPerS: the processor time of the whole process (the host's idle calls and every
//     thread of the plug-in's, an OpenGL render thread among them) over one idle second, once
//     the editor has settled, and idleDrawings, the drawings that reached the screen meanwhile
//     (X Damage, the OpenGL context's own window included);
//   - openGLWindow: 1 when the editor's window holds a window of its own inside it, which is the
//     window an OpenGL context paints into, so 1 when the editor paints through OpenGL;
// - EditorOpenAtOnce: the first open made at once after the first organ has played its first
//   block, while the skin's pass may run (a host opening a project's editor as it loads).
// CANTIFLORA_BENCH_VST2 and CANTIFLORA_BENCH_CLAP name another build's deliverables to measure
// instead, so that two builds can be measured in turns; CANTIFLORA_BENCH_SAMPLES sets the samples
// per figure (7 unless set). Run under an X server (xvfb-run -a), as the window tests are; the
// virtual display's GLX is Mesa's, drawn in software (llvmpipe).
//
// Medians over five runs of the run medians (7 samples each) on Xvfb with Mesa's GLX (llvmpipe,
// LLVM 15), the 8-core development machine shared with other builds at a load of 30-40, the two
// builds measured in turns: before the option was kept from a software renderer (it attached
// OpenGL wherever the display offered GLX) and after. With the option off both builds paint
// with the framework's renderer, so that row shows how far the machine moves the figures.
//
// |                                       | VST2 off before | after | VST2 on before | after |
// |---------------------------------------|----------------:|------:|---------------:|------:|
// | first open, skin decoded (ms)         |             147 |   150 |           1168 |   158 |
// | firstPictureMs                        |             259 |   243 |           1289 |   255 |
// | idleCpuMsPerS                         |              36 |    40 |             44 |    43 |
// | openGLWindow                          |               0 |     0 |              1 |     0 |
// | first open at once after the organ    |             440 |   460 |           1280 |   434 |
//
// |                                       | CLAP off before | after | CLAP on before | after |
// |---------------------------------------|----------------:|------:|---------------:|------:|
// | first open, skin decoded (ms)         |             135 |   135 |            490 |   123 |
// | firstPictureMs                        |             224 |   216 |           1020 |   201 |
// | idleCpuMsPerS                         |              48 |    49 |             52 |    44 |
// | openGLWindow                          |               0 |     0 |              1 |     0 |
// | first open at once after the organ    |             409 |   423 |            759 |   409 |
//
// idleDrawings was 0 everywhere: an idle editor draws nothing with either renderer, and the idle
// second's processor time is the process's own (the host's idle calls, the organ's threads), the
// same with either. What OpenGL on llvmpipe cost: loading the driver (LLVM) for the probe and
// again on the framework's connection, making the context and compiling its shaders before the
// first frame. PluginWindowRendererBench compares the two renderers themselves.
#include "ChildSamples.h"
#include "EditorBenchSupport.h"
#include "PluginHost.h"
#include "ScreenDamage.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using hosttest::Format;

constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;
constexpr int pauseBetweenGrabsMs = 8;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

//==============================================================================
// The child: one sample, written to the parent's pipe as "name value" lines.

/** Writes the shared settings file with the acceleration option on or off, as the options menu
    leaves it. */
bool writeAccelerationOption (bool isOn)
{
    const char* dataHome = std::getenv ("XDG_DATA_HOME");
    if (dataHome == nullptr)
        return false;
    const auto folder = std::filesystem::path (dataHome) / "Quillmoore" / "Settings";
    std::error_code error;
    std::filesystem::create_directories (folder, error);
    std::ofstream file (folder / "Quillmoore.qms");
    file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QUILLMOORE_GLOBAL_SETTINGS QM-AccelerateGUI=\"" << (isOn ? 1 : 0) << "\"/>\n";
    return static_cast<bool> (file);
}

std::string deliverableToMeasure (Format format)
{
    const char* other = std::getenv (format == Format::clap ? "CANTIFLORA_BENCH_CLAP" : "CANTIFLORA_BENCH_VST2");
    return other != nullptr && *other != '\0' ? std::string (other) : hosttest::deliverablePath (format);
}

/** Waits until the skin's pass, which the first organ's preparation lets begin, has begun and
    ended (each wait bounded). */
void waitForTheSkinsPass()
{
    const auto start = Clock::now();
    while (! editorbench::isSkinDecoding() && millisecondsSince (start) < 3000.0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    while (editorbench::isSkinDecoding() && millisecondsSince (start) < 20000.0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

double processCpuMs()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t) { return static_cast<double> (t.tv_sec) * 1000.0 + static_cast<double> (t.tv_usec) / 1000.0; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

/** The screen over the editor, as a hash of its pixels; 0 when it could not be read. */
std::uint64_t screenHash (Display* display, int width, int height)
{
    XImage* image = XGetImage (display, DefaultRootWindow (display), 0, 0, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    // FNV-1a over the rows.
    std::uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < height; ++y)
    {
        const auto* row = reinterpret_cast<const unsigned char*> (image->data) + static_cast<std::ptrdiff_t> (y) * image->bytes_per_line;
        for (int x = 0; x < width * image->bits_per_pixel / 8; ++x)
            hash = (hash ^ row[x]) * 1099511628211ull;
    }
    XDestroyImage (image);
    return hash;
}

/** The number of windows inside window. */
int windowsInside (Display* display, unsigned long window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (window == 0 || ! XQueryTree (display, window, &root, &parent, &children, &count))
        return 0;
    if (children != nullptr)
        XFree (children);
    return static_cast<int> (count);
}

/** The plug-in's own window inside the host's, 0 when there is none. */
unsigned long pluginWindowIn (Display* display, unsigned long hostWindow)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (hostWindow == 0 || ! XQueryTree (display, hostWindow, &root, &parent, &children, &count))
        return 0;
    const unsigned long first = count > 0 ? children[0] : 0;
    if (children != nullptr)
        XFree (children);
    return first;
}

bool measureEditor (Format format, bool isOptionOn, bool afterThePass, std::ostream& out)
{
    if (! writeAccelerationOption (isOptionOn))
        return false;
    std::string error;
    auto library = hosttest::loadLibrary (format, deliverableToMeasure (format), error);
    if (library == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", hosttest::formatName (format), error.c_str());
        return false;
    }
    auto instance = library->createInstance();
    if (instance == nullptr || ! instance->prepare (benchRate, benchBlock))
        return false;
    std::vector<std::vector<float>> outputs (2, std::vector<float> (benchBlock));
    instance->process (outputs, benchBlock, {});
    if (afterThePass)
        waitForTheSkinsPass();

    auto* screen = XOpenDisplay (nullptr);
    if (screen == nullptr)
        return false;

    const auto start = Clock::now();
    if (! instance->openEditorWindow())
        return false;
    out << "open " << millisecondsSince (start) << "\n";

    if (afterThePass)
    {
        // The screen over the editor, grabbed until it has settled: the first grab that shows the
        // settled picture is the editor's first whole picture.
        const auto [width, height] = instance->editorSize();
        std::vector<std::pair<double, std::uint64_t>> grabs;
        while (millisecondsSince (start) < 3000.0)
        {
            // A grab keeps the X server busy for a few milliseconds: a pause between grabs leaves
            // it to the editor's drawing.
            instance->idle (pauseBetweenGrabsMs);
            grabs.emplace_back (millisecondsSince (start), screenHash (screen, width, height));
        }
        const auto settled = grabs.back().second;
        for (const auto& [at, hash] : grabs)
            if (hash == settled)
            {
                out << "firstPictureMs " << at << "\n";
                break;
            }

        out << "openGLWindow " << windowsInside (screen, pluginWindowIn (screen, instance->editorHostWindow())) << "\n";

        editorbench::ScreenDamage damage;
        if (! damage.isValid())
            return false;
        damage.watch (instance->editorHostWindow());
        const auto cpuBefore = processCpuMs();
        instance->idle (1000);
        out << "idleCpuMsPerS " << processCpuMs() - cpuBefore << "\n";
        damage.take (0);
        out << "idleDrawings " << damage.drawings() << "\n";
    }

    instance->closeEditorWindow();
    XCloseDisplay (screen);
    instance.reset();
    return true;
}

/** Measures task, "<format>,<on|off>,<pass|atOnce>", in this child. */
bool measureTask (const std::string& task, std::ostream& out)
{
    std::istringstream fields (task);
    std::string format, option, when;
    std::getline (fields, format, ',');
    std::getline (fields, option, ',');
    std::getline (fields, when, ',');
    return measureEditor (format == "clap" ? Format::clap : Format::vst2, option == "on", when == "pass", out);
}
} // namespace

int main (int argc, char** argv)
{
    // Every sample in a child of its own; "open" is the figure timed, the other figures become
    // counters (whose median the aggregates give).
    const editorbench::ChildSamples samples ("cantiflora-bench-editor-renderer", "--editor-renderer-child=");
    if (int status = 0; samples.runChildIfAsked (argc, argv, measureTask, status))
        return status;
    const auto everyFigure = [] (const std::string&) { return true; };

    // Settings go to a temporary data folder, which the children inherit.
    editorbench::DataFolder dataFolder;

    for (const char* format : { "vst2", "clap" })
    {
        const std::string prefix = format == std::string ("vst2") ? "VST2" : "CLAP";
        for (const char* option : { "off", "on" })
        {
            const auto suffix = prefix + "/option:" + option;
            samples.registerSample ("EditorFirstOpen/" + suffix, std::string (format) + "," + option + ",pass", "open", everyFigure);
            samples.registerSample ("EditorOpenAtOnce/" + suffix, std::string (format) + "," + option + ",atOnce", "open", everyFigure);
        }
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
