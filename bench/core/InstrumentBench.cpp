// Whole-instrument benchmark: renders through the real processor at 48 kHz with 64, 128 and
// 512-sample blocks and prints the real-time factor and worst block time of each sound (median and
// spread of repeated runs), the targets at 128 samples, and the peak memory of one and of eight
// instances.
//
//     cantiflora-bench-instrument [--cpu-seconds <CPU seconds timed per run of a cell, 3>]
//                                 [--runs <runs per cell, 5>] [--warm-up <audio seconds, 1>]
//                                 [--render-core <core>] [--scenario <name>]...
//
// Run it pinned to one core on an otherwise idle machine: taskset -c 2 cantiflora-bench-instrument.
// That puts the convolvers' background threads on the rendering thread's core as well; with
// --render-core only the rendering thread is held to one core while it is timed. Each --scenario
// keeps only the scenario of that exact name (and skips the memory measurement).
#include "InstrumentRender.h"
#include "PeakMemory.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sched.h>
#include <unistd.h>

namespace
{
using namespace instrumentbench;

constexpr int blockSizes[] = { 64, 128, 512 };
// Has to be one of blockSizes: printTimingTable keeps the cell of this size for printTargets,
// which takes medians of its runs and so needs at least one.
constexpr int targetBlockSize = 128;
// Real-time factors are audio seconds per CPU second: at 22, one CPU second has to yield at least
// 22 seconds of sound.
constexpr double everythingTargetFactor = 22.0;
constexpr double defaultSoundTargetFactor = 160.0;
// Share of a block's own duration: 128 samples at 48 kHz last 2.667 ms, so the worst block may
// take 0.667 ms.
constexpr double worstBlockTargetShare = 0.25;
// Linear peak, about -120 dB relative to full scale; a row that stays below it is reported as
// silent.
constexpr float silenceLevel = 1.0e-6f;
constexpr int maxRuns = 99;

/** The first value of a /proc/cpuinfo field ("model name", "cpu MHz"); empty when missing. */
std::string cpuInfoField (const std::string& field)
{
    std::ifstream cpuInfo ("/proc/cpuinfo");
    std::string line;
    // The rfind at position 0 is a prefix test. The first matching line wins, so the clock shown
    // is that of the first processor listed. A line with nothing after its colon is passed over.
    while (std::getline (cpuInfo, line))
        if (line.rfind (field, 0) == 0)
            if (const auto colon = line.find (':'); colon != std::string::npos && colon + 1 < line.size())
                return line.substr (line.find_first_not_of (" \t", colon + 1));
    return {};
}

void printMachine()
{
    cpu_set_t affinity;
    CPU_ZERO (&affinity);
    // Counts the cores this process may run on, so a run under taskset with one core prints 1; -1
    // means that the affinity could not be read.
    const int usable = sched_getaffinity (0, sizeof (affinity), &affinity) == 0 ? CPU_COUNT (&affinity) : -1;
    double load[3] {};
    const bool haveLoad = getloadavg (load, 3) == 3;

    const auto model = cpuInfoField ("model name");
    const auto megahertz = cpuInfoField ("cpu MHz");
    const auto clock = megahertz.empty() ? std::string() : " (" + megahertz + " MHz)";
    std::printf ("Machine: %s%s, %u logical cores (%d usable by this process)\n",
                 model.empty() ? "unknown CPU" : model.c_str(),
                 clock.c_str(),
                 std::thread::hardware_concurrency(),
                 usable);
    if (haveLoad)
        std::printf ("Load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
#ifdef NDEBUG
    std::printf ("Build: optimised (NDEBUG)\n");
#else
    std::printf ("Build: debug (assertions on; numbers are not representative)\n");
#endif
}

/** A fresh folder for the settings and presets the processor reads and writes, so that the
    benchmark never touches the user's own; removed on exit. */
class TemporaryDataFolder
{
public:
    TemporaryDataFolder()
    {
        // mkdtemp replaces the X characters in place, which is why the pattern is a mutable
        // string. On failure root stays empty, and valid() reports that.
        std::string pattern = (std::filesystem::temp_directory_path() / "cantiflora-bench-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            return;
        root = pattern;
        std::filesystem::create_directories (root / "data");
        std::filesystem::create_directories (root / "home");
        // Both variables are overwritten even if already set. They have to be in place before a
        // processor is built, since later changes would not move paths that have already been
        // looked up.
        setenv ("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv ("HOME", (root / "home").c_str(), 1);
    }

    ~TemporaryDataFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (! root.empty())
            std::filesystem::remove_all (root, ignored);
    }

    bool valid() const { return ! root.empty(); }

private:
    std::filesystem::path root;
};

/** One cell's runs: medians and spreads of what each run measured. */
struct CellSummary
{
    std::vector<CellResult> runs;

    // Takes its argument by value because it sorts it. Five values give the one at index 2, four
    // give the mean of those at indices 1 and 2. The list must not be empty: the even branch would
    // then index before its start.
    static double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    // Applies measure to the runs in order and collects the results, so the statistics below
    // differ in little more than the lambda and the way they reduce the list.
    template <typename Measure>
    std::vector<double> each (Measure measure) const
    {
        std::vector<double> values;
        for (const auto& run : runs)
            values.push_back (measure (run));
        return values;
    }

    // The median of the runs' own factors, not total audio over total CPU time, so a single
    // disturbed run hardly moves it.
    double processFactor() const
    {
        return median (each ([] (const CellResult& r) { return r.processRealTimeFactor(); }));
    }
    // Like the median, this needs at least one run, as it dereferences the result of min_element.
    double lowestProcessFactor() const
    {
        const auto values = each ([] (const CellResult& r) { return r.processRealTimeFactor(); });
        return *std::min_element (values.begin(), values.end());
    }
    double highestProcessFactor() const
    {
        const auto values = each ([] (const CellResult& r) { return r.processRealTimeFactor(); });
        return *std::max_element (values.begin(), values.end());
    }
    // Leaves out CPU time spent on background threads, so it can be well above processFactor()
    // when a sound hands work to them.
    double threadFactor() const
    {
        return median (each ([] (const CellResult& r) { return r.threadRealTimeFactor(); }));
    }
    double worstBlockSeconds() const
    {
        return median (each ([] (const CellResult& r) { return r.worstBlockSeconds; }));
    }
    double worstBlockShare() const
    {
        return median (each ([] (const CellResult& r) { return r.worstBlockShare(); }));
    }
    // The maximum where worstBlockSeconds() takes the median: one late block in one run shows up
    // here and not in the verdict.
    double worstBlockOfAllRuns() const
    {
        const auto values = each ([] (const CellResult& r) { return r.worstBlockSeconds; });
        return *std::max_element (values.begin(), values.end());
    }
    // Starts from zero, so a cell without runs reads as silent, and one sounding run is enough to
    // avoid the silence warning.
    float peakLevel() const
    {
        float peak = 0.0f;
        for (const auto& run : runs)
            peak = std::max (peak, run.peakLevel);
        return peak;
    }
};

// Carries a scenario from the timing table to the verdicts; the cells of the other block sizes are
// printed and dropped.
struct Row
{
    Scenario scenario;
    CellSummary atTargetBlockSize;
};

// The initial values here also serve as the fallbacks main passes when an option is absent or out
// of range.
struct TimingOptions
{
    double warmUpSeconds = 1.0;
    double cpuSeconds = 3.0;
    int runs = 5;
    // A negative core leaves the rendering thread unpinned.
    int renderCore = -1;
    std::vector<std::string> only; ///< names of the scenarios to run; all when empty
};

// Renders each selected scenario at each block size, printing a line as soon as its cell is done,
// and returns the rows for printTargets. With the defaults a scenario takes 3 block sizes x 5 runs
// x 3 s, so at least 45 s of CPU time plus the warm-ups.
std::vector<Row> printTimingTable (const TimingOptions& options)
{
    std::printf ("\nRendering at %.0f Hz stereo through CantifloraProcessor, a fresh instance per run, keys held "
                 "throughout: %.1f s of audio warm-up, then timed until the process has used %.1f s of CPU; "
                 "%d runs per cell.\n"
                 "RTF = audio seconds per CPU second (process: every thread of the process; audio thread: the "
                 "rendering thread alone), the median of the runs with the lowest and highest beside it. Worst "
                 "block: wall clock of the slowest processBlock call, the median of the runs' worst blocks and "
                 "the worst of all runs.\n\n",
                 sampleRate,
                 options.warmUpSeconds,
                 options.cpuSeconds,
                 options.runs);
    if (options.renderCore >= 0)
        std::printf ("The rendering thread runs on core %d alone while it is timed; the other threads of the process "
                     "on any core this process may use.\n\n",
                     options.renderCore);
    std::printf ("| Scenario | Block | RTF process | lowest - highest | RTF audio thread | Worst block (ms) | Worst / budget | "
                 "Worst of all runs (ms) | Peak out |\n");
    std::printf ("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");

    std::vector<Row> rows;
    for (const auto& scenario : scenarios())
    {
        // Names are compared whole; one that matches no scenario selects nothing, and the tables
        // then have headings alone.
        if (! options.only.empty() && std::find (options.only.begin(), options.only.end(), scenario.name) == options.only.end())
            continue;
        Row row { scenario, {} };
        for (const int blockSize : blockSizes)
        {
            CellSummary cell;
            for (int run = 0; run < options.runs; ++run)
                cell.runs.push_back (renderCell (scenario, blockSize, options.warmUpSeconds, options.cpuSeconds, options.renderCore));
            std::printf ("| %s | %d | %.1fx | %.1f - %.1fx | %.1fx | %.3f | %.1f%% | %.3f | %.2f |\n",
                         scenario.name.c_str(),
                         blockSize,
                         cell.processFactor(),
                         cell.lowestProcessFactor(),
                         cell.highestProcessFactor(),
                         cell.threadFactor(),
                         1000.0 * cell.worstBlockSeconds(),
                         100.0 * cell.worstBlockShare(),
                         1000.0 * cell.worstBlockOfAllRuns(),
                         static_cast<double> (cell.peakLevel()));
            // When the output goes to a pipe or file, this makes finished cells visible during a
            // long run.
            std::fflush (stdout);
            if (blockSize == targetBlockSize)
                row.atTargetBlockSize = cell;
        }
        rows.push_back (row);
    }

    // Checked after the loop so that the warnings do not break up the table, and on the cell at
    // the target block size alone. A silent sound would make the timings look better than they
    // are.
    for (const auto& row : rows)
        if (row.atTargetBlockSize.peakLevel() < silenceLevel)
            std::printf ("\nUnexpectedly silent output: %s", row.scenario.name.c_str());
    std::printf ("\n");
    return rows;
}

/** Prints each scenario's verdict at 128 samples; returns the number of targets missed. */
int printTargets (const std::vector<Row>& rows)
{
    std::printf ("\nTargets at %d samples (%.3f ms budget), on the medians: every scenario's worst block <= %.0f%% of "
                 "the budget; the default sound >= %.0fx and everything at 16X >= %.0fx real time (process RTF).\n\n",
                 targetBlockSize,
                 1000.0 * targetBlockSize / sampleRate,
                 100.0 * worstBlockTargetShare,
                 defaultSoundTargetFactor,
                 everythingTargetFactor);
    std::printf ("| Scenario | RTF target | RTF | Worst / budget | Verdict |\n");
    std::printf ("|---|---:|---:|---:|---|\n");

    // Counts targets, not scenarios: a row can add two.
    int misses = 0;
    for (const auto& row : rows)
    {
        const auto& cell = row.atTargetBlockSize;
        // Zero stands for no factor target: a real-time factor is never below it, so such a row is
        // judged by its worst block alone.
        double factorTarget = 0.0;
        if (row.scenario.isDefaultSound)
            factorTarget = defaultSoundTargetFactor;
        else if (row.scenario.isEverything)
            factorTarget = everythingTargetFactor;

        const bool factorMet = cell.processFactor() >= factorTarget;
        const bool worstMet = cell.worstBlockShare() <= worstBlockTargetShare;
        std::string verdict = "meets";
        if (! factorMet && ! worstMet)
            verdict = "MISSES real-time factor and worst block";
        else if (! factorMet)
            verdict = "MISSES real-time factor";
        else if (! worstMet)
            verdict = "MISSES worst block";
        misses += (factorMet ? 0 : 1) + (worstMet ? 0 : 1);

        // The cast drops the decimals that to_string would print for a double: 22.0 becomes ">=
        // 22x".
        const std::string target = factorTarget > 0.0 ? ">= " + std::to_string (static_cast<int> (factorTarget)) + "x" : "-";
        std::printf ("| %s | %s | %.1fx | %.1f%% | %s |\n",
                     row.scenario.name.c_str(),
                     target.c_str(),
                     cell.processFactor(),
                     100.0 * cell.worstBlockShare(),
                     verdict.c_str());
    }
    return misses;
}

void printMemory()
{
    std::printf ("\nPeak memory (VmHWM of a fresh child process; instances built, prepared at 48 kHz / 512 samples "
                 "and played for 1 s with 10 keys held):\n\n");
    std::printf ("| Instances | Sound | Before (MiB) | Peak (MiB) | Increase (MiB) | Increase per instance (MiB) |\n");
    std::printf ("|---:|---|---:|---:|---:|---:|\n");
    for (const bool everything : { false, true })
    {
        // One and eight instances are measured so that memory shared between instances shows: the
        // increase per instance is then lower with eight.
        for (const int instances : { 1, 8 })
        {
            const char* sound = everything ? "everything at 16X" : "default";
            // A peak counter never falls, so each measurement needs its own process; in this one
            // the timing runs would already have raised it.
            const auto memory = measureInChild (instances, everything);
            if (! memory)
            {
                // A failed measurement still fills its row with empty cells, and the remaining
                // ones go on.
                std::printf ("| %d | %s | failed | | | |\n", instances, sound);
                continue;
            }
            // Subtracting the value from before the instances leaves out what the process needs by
            // itself; the division turns KiB into MiB.
            const double increase = static_cast<double> (memory->afterKiB - memory->beforeKiB) / 1024.0;
            std::printf ("| %d | %s | %.1f | %.1f | %.1f | %.1f |\n",
                         instances,
                         sound,
                         static_cast<double> (memory->beforeKiB) / 1024.0,
                         static_cast<double> (memory->afterKiB) / 1024.0,
                         increase,
                         increase / instances);
        }
    }
}

/** The whole number after an option, or fallback when the option is absent or the number is not
    in 0 .. highest. */
int wholeArgument (int argc, char** argv, const std::string& name, int highest, int fallback)
{
    // The bound leaves room for a value, so an option given as the last argument is ignored. The
    // first occurrence decides, even if its value is rejected.
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name)
        {
            char* end = nullptr;
            const long value = std::strtol (argv[i + 1], &end, 10);
            // Requires at least one digit and nothing after the number, so "5x" gives the
            // fallback. A number too large for long is clamped by strtol and then fails the upper
            // limit.
            return end != argv[i + 1] && *end == '\0' && value >= 0 && value <= highest ? static_cast<int> (value) : fallback;
        }
    return fallback;
}

double secondsArgument (int argc, char** argv, const std::string& name, double fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name)
        {
            const double value = std::atof (argv[i + 1]);
            // atof yields 0 for text that is not a number, which falls back here; it ignores
            // trailing text, so "3s" counts as 3. The range is above 0 and up to one hour.
            return value > 0.0 && value <= 3600.0 ? value : fallback;
        }
    return fallback;
}
} // namespace

int main (int argc, char** argv)
{
    // Handled before anything else: a memory child measures and exits without making a data folder
    // or starting the timing.
    if (argc == 4 && std::string (argv[1]) == memoryChildArgument)
        return runMemoryChild (std::atoi (argv[2]), std::string (argv[3]) == "everything");

    // Declared ahead of the processors' scope, so the folder is there before the first one is
    // built and is removed after the last is gone.
    const TemporaryDataFolder data;
    if (! data.valid())
    {
        std::fprintf (stderr, "cannot create a temporary data folder\n");
        return 2;
    }

    TimingOptions options;
    options.cpuSeconds = secondsArgument (argc, argv, "--cpu-seconds", options.cpuSeconds);
    options.warmUpSeconds = secondsArgument (argc, argv, "--warm-up", options.warmUpSeconds);
    // wholeArgument accepts 0, which is raised to 1 because the medians need a run. A value above
    // maxRuns gives the default of 5, not 99.
    options.runs = std::max (1, wholeArgument (argc, argv, "--runs", maxRuns, options.runs));
    // CPU_SETSIZE - 1 is the highest core a cpu_set_t can hold; anything invalid gives -1, so no
    // pinning.
    options.renderCore = wholeArgument (argc, argv, "--render-core", CPU_SETSIZE - 1, -1);

    // Unlike the other options, this one gathers every occurrence that has a value after it.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string (argv[i]) == "--scenario")
            options.only.emplace_back (argv[i + 1]);

    printMachine();
    int misses = 0;
    {
        // renderCell needs the message manager this object sets up. The inner scope shuts JUCE
        // down again before the memory children are started.
        const juce::ScopedJuceInitialiser_GUI juce;
        misses = printTargets (printTimingTable (options));
    }
    if (options.only.empty())
        printMemory();
    std::printf ("\n%d target%s missed at %d samples.\n", misses, misses == 1 ? "" : "s", targetBlockSize);
    // Missed targets do not change the exit status; they appear in the printed text alone.
    return 0;
}
