// How long a host process takes to exit, and to unload a deliverable (from a thread of its own, as
// hosts unload plug-ins), when the organ it has just closed left a thread of the skin's pass behind
// that a busy machine gives no core: the host pinned to one core (sched_setaffinity; the skin's
// threads inherit it), with 0, 6 or 40 busy processes pinned beside it once the pass runs.
//   Exit/<format>/<busy>: from the call of exit () to the end of the process, as its parent sees it.
//   Unload/CLAP/<busy>: the unloading: the entry's deinit, then dlclose. (The VST2 deliverable
//   stays loaded to the end of a process with a display, whose X error handler it has set.)
// Each sample runs in a fresh child of this program (ChildSamples), which forks the host process
// of the scene and starts the busy processes once that host's skin decodes; the figure is the
// median over the repetitions (CANTIFLORA_BENCH_SAMPLES). CANTIFLORA_BENCH_VST2 and
// CANTIFLORA_BENCH_CLAP name another build's deliverables to measure instead, so that two builds
// can be measured in turns. Run under an X server (xvfb-run), as the window tests are.
//
// Medians of 5, the two builds in turns, on the 8-core machine shared with other builds (see the
// README, "When threads are short", for the figures before and after the decoding threads gave up
// their image at their next row and the exit stopped waiting for them).
#include "ChildSamples.h"
#include "EditorBenchSupport.h"
#include "PluginHost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;
using hosttest::Format;

constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;
/** How long the host waits for its skin's pass to begin: it begins a moment after the organ
    first plays. */
constexpr std::chrono::seconds passPatience { 5 };

std::string deliverableToMeasure (Format format)
{
    const char* other = std::getenv (format == Format::clap ? "CANTIFLORA_BENCH_CLAP" : "CANTIFLORA_BENCH_VST2");
    return other != nullptr && *other != '\0' ? std::string (other) : hosttest::deliverablePath (format);
}

/** CLOCK_MONOTONIC in nanoseconds: one clock for every process of the machine. */
long long monotonicNanoseconds()
{
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return static_cast<long long> (now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void writeLine (int fd, const std::string& line)
{
    const auto text = line + "\n";
    static_cast<void> (write (fd, text.data(), text.size()));
}

/** The host process of the scene: makes and plays an organ, says "decoding" once its skin's pass
    runs, waits for the busy processes (a byte on go), closes the organ and exits or unloads the
    library. Writes what it measured, or "failed", to report. */
int hostTheScene (Format format, bool isUnload, int report, int go)
{
    std::string error;
    auto library = hosttest::loadLibrary (format, deliverableToMeasure (format), error);
    auto instance = library != nullptr ? library->createInstance() : nullptr;
    if (instance == nullptr || ! instance->prepare (benchRate, benchBlock))
    {
        writeLine (report, "failed " + error);
        return 1;
    }
    std::vector<std::vector<float>> outputs (2, std::vector<float> (benchBlock));
    instance->process (outputs, benchBlock, {});

    const auto played = Clock::now();
    while (! editorbench::isSkinDecoding() && Clock::now() - played < passPatience)
        std::this_thread::yield();
    if (! editorbench::isSkinDecoding())
    {
        writeLine (report, "failed");
        return 1;
    }
    writeLine (report, "decoding");
    char byte = 0;
    if (read (go, &byte, 1) != 1)
        return 1;

    // The close leaves the pass's thread behind, in the middle of an image, without a core.
    instance.reset();
    if (! isUnload)
    {
        writeLine (report, "exiting " + std::to_string (monotonicNanoseconds()));
        std::exit (0);
    }

    const auto start = Clock::now();
    std::thread ([&library] { library.reset(); }).join();
    writeLine (report, "unload " + std::to_string (std::chrono::duration<double, std::milli> (Clock::now() - start).count()));
    return 0;
}

/** Processes that spin on the calling process's core until they are killed. */
class BusyProcesses
{
public:
    explicit BusyProcesses (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const pid_t busy = fork();
            if (busy == 0)
                for (volatile unsigned long spin = 0;; spin = spin + 1)
                {
                }
            if (busy > 0)
                pids.push_back (busy);
        }
    }

    ~BusyProcesses()
    {
        for (const auto pid : pids)
            kill (pid, SIGKILL);
        for (const auto pid : pids)
            waitpid (pid, nullptr, 0);
    }

    BusyProcesses (const BusyProcesses&) = delete;
    BusyProcesses& operator= (const BusyProcesses&) = delete;

private:
    std::vector<pid_t> pids;
};

/** Reads report up to its next line break, or its end. */
std::string readLine (int report)
{
    std::string line;
    char byte = 0;
    while (read (report, &byte, 1) == 1 && byte != '\n')
        line += byte;
    return line;
}

/** Measures task, "<format>,<exit|unload>,<busy processes>", in this child. */
bool measureTask (const std::string& task, std::ostream& out)
{
    const auto first = task.find (',');
    const auto second = task.find (',', first + 1);
    const Format format = task.substr (0, first) == "clap" ? Format::clap : Format::vst2;
    const bool isUnload = task.substr (first + 1, second - first - 1) == "unload";
    const int busy = std::atoi (task.c_str() + second + 1);

    // One core, the last this process may run on, for the host process and the busy ones.
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) != 0)
        return false;
    if (CPU_COUNT (&allowed) == 0)
        return false;
    size_t core = 0;
    for (size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET (cpu, &allowed))
            core = cpu;
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (core, &one);
    if (sched_setaffinity (0, sizeof (one), &one) != 0)
        return false;

    int reports[2];
    int goes[2];
    if (pipe (reports) != 0 || pipe (goes) != 0)
        return false;
    const pid_t host = fork();
    if (host == 0)
    {
        close (reports[0]);
        close (goes[1]);
        _exit (hostTheScene (format, isUnload, reports[1], goes[0]));
    }
    close (reports[1]);
    close (goes[0]);

    bool isMeasured = false;
    if (host > 0 && readLine (reports[0]) == "decoding")
    {
        const BusyProcesses busyProcesses (busy);
        // This process measures: off the busy core.
        sched_setaffinity (0, sizeof (allowed), &allowed);
        const char byte = 1;
        if (write (goes[1], &byte, 1) == 1)
        {
            const auto line = readLine (reports[0]);
            int status = 0;
            waitpid (host, &status, 0);
            const auto ended = monotonicNanoseconds();
            const bool hasEnded = WIFEXITED (status) && WEXITSTATUS (status) == 0;
            if (hasEnded && line.rfind ("exiting ", 0) == 0)
            {
                out << "exit " << static_cast<double> (ended - std::atoll (line.c_str() + 8)) / 1.0e6 << "\n";
                isMeasured = true;
            }
            else if (hasEnded && line.rfind ("unload ", 0) == 0)
            {
                out << line << "\n";
                isMeasured = true;
            }
        }
    }
    close (goes[1]);
    close (reports[0]);
    if (! isMeasured && host > 0)
    {
        kill (host, SIGKILL);
        waitpid (host, nullptr, 0);
    }
    return isMeasured;
}
} // namespace

int main (int argc, char** argv)
{
    const editorbench::ChildSamples samples ("cantiflora-bench-exit-while-starved", "--exit-while-starved-child=");
    if (int status = 0; samples.runChildIfAsked (argc, argv, measureTask, status))
        return status;

    // Settings and presets go to a temporary data folder, which the children inherit.
    editorbench::DataFolder dataFolder;

    for (const char* busy : { "0", "6", "40" })
        for (const char* format : { "clap", "vst2" })
        {
            const std::string name = std::string (format == std::string ("clap") ? "CLAP" : "VST2") + "/" + busy;
            samples.registerSample ("Exit/" + name, std::string (format) + ",exit," + busy, "exit", [] (const std::string&) { return false; });
            if (format == std::string ("clap"))
                samples.registerSample ("Unload/" + name, std::string (format) + ",unload," + busy, "unload", [] (const std::string&) { return false; });
        }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
