// How soon the organ is ready to play, as a host sees it, through both deliverables and their entry
// points (VST2: VSTPluginMain, effOpen, effMainsChanged; CLAP: clap_entry, create_plugin, init,
// activate), at 48 kHz and 512 samples:
// - FirstInstance: dlopen to the first instance activated, in a fresh process;
// - FurtherInstance: one more instance made and activated while the first plays on (its skin
//   decoded: its editor was opened and closed), with the resident (RSS) and proportional (PSS)
//   memory it adds;
// - FurtherWhileDecoding: organs 2 to 4 made and activated at once after the first has played its
//   first block, which lets the skin's first pass begin, as a host that loads a project makes
//   them; compare with FurtherInstance, made once the pass is over;
// - FurtherDuringThePass: the same, but only once a thread of the skin's pass ("CantifloraSkin")
//   runs, so that the three are made beside the decoding wherever the pass begins;
// - EightInstances: a project of eight organs, the library loaded to the eighth activated, with
//   the memory the eight add to the process;
// - EditorFirstOpen: the editor of a ready instance opened for the first time in the process;
// - CloseDuringThePass: the first and only organ destroyed (effClose; destroy) as soon as a thread
//   of its skin's pass ("CantifloraSkin") runs, so in the middle of the pass's largest images: run
//   it beside a load of one "yes > /dev/null" per core, or more, to see what a busy machine does to
//   the close. Medians of 7, two interleaved runs each, the same 8-core machine shared with other
//   builds (a load of about 11 before the eight "yes" were added): before the close left a decoding
//   thread without a core behind, 560-701 ms (VST2) and 609-829 ms (CLAP); since, 87-104 ms and
//   63-80 ms. Without the eight "yes", both took 90-150 ms;
// - Scan: what a host's plug-in scan does: load, instantiate, read the identity, the parameters,
//   the editor's size and the state, close and unload.
// Every sample runs in a child process of its own (this program started again with
// --instance-ready-child), so that nothing of an earlier sample is warm but the disk cache; the
// figure reported is the median over the repetitions. Run under an X server (xvfb-run), as the
// window tests are. CANTIFLORA_BENCH_VST2 and CANTIFLORA_BENCH_CLAP name another build's
// deliverables to measure instead, so that two builds can be measured in turns.
//
// The further organs also report where the host thread's time went (getrusage of the thread, per
// organ): user and kernel time, preemptions and waits. What was measured to keep the skin's pass
// from slowing organs made beside it (VST2, medians of 5 to 9 samples, 8-core virtual machine,
// shared with other builds at loads of 2 to 13, so each against the after-pass figure of the same
// run):
// - the pass on all eight threads at the lowest priority (SCHED_IDLE): organs 2-4 took 29-41 ms
//   against 12-15 ms after the pass, as at the host's priority (24-54 ms). The host thread was
//   hardly preempted (under one preemption per organ) yet spent about twice the user time: the
//   decoding slows it through what the cores share (caches, memory bandwidth, the sibling of a
//   hyper-thread), which no priority gives back. Its kernel time (6-8 ms against about 6 ms) and
//   its waits (4-7 against about 4.5) hardly grew: the page-fault lock is not the cost, and
//   decoding into scratch memory kept per thread (no mmap and munmap per image) changed nothing
//   measurable (19-34 ms against 24-25 ms). SCHED_IDLE also starved the pass on the busy machine:
//   the editor's first open, waiting for it, took 580-950 ms;
// - fewer threads, at a low priority: two made organs 2-4 about as quick as after the pass (15 and
//   19 ms against 16 and 22 ms), four 1.1-1.8 times and eight 1.7-2.8 times as slow;
// - the pass begun once the host has made or prepared no organ for 100 ms: organs made one after
//   another never meet it (FurtherWhileDecoding as FurtherInstance, EightInstances with no pass
//   beside it). Made while it runs (FurtherDuringThePass), they are 1.2-1.4 times as slow with two
//   threads and 1.2-1.4 with one: its two largest images (75 ms each) are then being decoded, so
//   pausing the threads between images while organs are made gained nothing either;
// - what was kept: the quiet moment, a quarter of the cores at nice +10 (per thread: a tenth of a
//   default thread's weight, low enough to leave the host its cores, high enough that a pass no
//   one waits for still ends on a busy machine), and a reader that waits calls for every core and
//   decodes jobs itself, so the editor's first open is as quick as before.
#include "ChildSamples.h"
#include "EditorBenchSupport.h"
#include "PluginHost.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using hosttest::Format;

constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;
/** Further instances made in one child; their median time is the child's figure. */
constexpr int furtherInstances = 4;
/** Organs 2 to 4 of a project, made while the first one's skin decodes. */
constexpr int instancesWhileDecoding = 3;
constexpr int projectInstances = 8;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

/** Resident and proportional memory of this process in kB, from /proc/self/smaps_rollup. */
struct Memory
{
    double rssKb = 0.0;
    double pssKb = 0.0;
};

Memory memoryNow()
{
    // Lines of "Name:   value kB" after the first, which names the range.
    Memory memory;
    std::ifstream rollup ("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline (rollup, line))
    {
        std::istringstream fields (line);
        std::string key;
        double value = 0.0;
        if (! (fields >> key >> value))
            continue;
        if (key == "Rss:")
            memory.rssKb = value;
        else if (key == "Pss:")
            memory.pssKb = value;
    }
    return memory;
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

//==============================================================================
// The child: one sample, written to the parent's pipe as "name value" lines.

/** The deliverable of this build, or the one CANTIFLORA_BENCH_VST2 or CANTIFLORA_BENCH_CLAP names,
    so that another build's can be measured beside it. */
std::string deliverableToMeasure (Format format)
{
    const char* other = std::getenv (format == Format::clap ? "CANTIFLORA_BENCH_CLAP" : "CANTIFLORA_BENCH_VST2");
    return other != nullptr && *other != '\0' ? std::string (other) : hosttest::deliverablePath (format);
}

std::unique_ptr<hosttest::PluginLibrary> loadDeliverable (Format format)
{
    std::string error;
    auto library = hosttest::loadLibrary (format, deliverableToMeasure (format), error);
    if (library == nullptr)
        std::fprintf (stderr, "cannot load %s: %s\n", hosttest::formatName (format), error.c_str());
    return library;
}

std::unique_ptr<hosttest::PluginInstance> readyInstance (hosttest::PluginLibrary& library)
{
    auto instance = library.createInstance();
    if (instance != nullptr && ! instance->prepare (benchRate, benchBlock))
        instance.reset();
    return instance;
}

/** Plays one block, as a host does once an instance is active. */
void playBlock (hosttest::PluginInstance& instance)
{
    std::vector<std::vector<float>> outputs (2, std::vector<float> (benchBlock));
    instance.process (outputs, benchBlock, {});
}

/** What the kernel counts of the calling thread (getrusage RUSAGE_THREAD). */
struct ThreadUsage
{
    double userMs = 0.0;
    double systemMs = 0.0;
    double preemptions = 0.0;
    double waits = 0.0;
};

ThreadUsage threadUsageNow()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    const auto ms = [] (const timeval& t) { return static_cast<double> (t.tv_sec) * 1000.0 + static_cast<double> (t.tv_usec) / 1000.0; };
    return { ms (usage.ru_utime), ms (usage.ru_stime), static_cast<double> (usage.ru_nivcsw), static_cast<double> (usage.ru_nvcsw) };
}

/** The host thread's usage per organ made, as counters: its own work in user and kernel mode, and
    how often it was preempted or had to wait (on a lock in the kernel, say). */
void writeThreadUsage (std::ostream& out, const ThreadUsage& before, const ThreadUsage& after, int organs)
{
    out << "hostThreadUserMs " << (after.userMs - before.userMs) / organs << "\n";
    out << "hostThreadSystemMs " << (after.systemMs - before.systemMs) / organs << "\n";
    out << "hostThreadPreempted " << (after.preemptions - before.preemptions) / organs << "\n";
    out << "hostThreadWaited " << (after.waits - before.waits) / organs << "\n";
}

/** Makes count more organs beside instances, each played one block once ready, and adds the time
    each took to be ready to times; false when one could not be made. */
bool addTimedOrgans (hosttest::PluginLibrary& library, int count, std::vector<std::unique_ptr<hosttest::PluginInstance>>& instances, std::vector<double>& times)
{
    for (int i = 0; i < count; ++i)
    {
        const auto further = Clock::now();
        instances.push_back (readyInstance (library));
        if (instances.back() == nullptr)
            return false;
        times.push_back (millisecondsSince (further));
        playBlock (*instances.back());
    }
    return true;
}

bool measureInstances (Format format, std::ostream& out)
{
    const auto start = Clock::now();
    auto library = loadDeliverable (format);
    if (library == nullptr)
        return false;
    std::vector<std::unique_ptr<hosttest::PluginInstance>> instances;
    instances.push_back (readyInstance (*library));
    if (instances.back() == nullptr)
        return false;
    out << "first " << millisecondsSince (start) << "\n";
    playBlock (*instances.back());

    // The skin is decoded once the first organ is prepared; an editor opened and closed waits for
    // it, so that the further organs below are timed and weighed as one added to a project that
    // plays, not beside that decoding (the project figure has them side by side).
    if (! instances.back()->openEditorWindow())
        return false;
    instances.back()->closeEditorWindow();

    const auto before = memoryNow();
    std::vector<double> times;
    const auto usageBefore = threadUsageNow();
    if (! addTimedOrgans (*library, furtherInstances, instances, times))
        return false;
    const auto after = memoryNow();
    out << "further " << median (times) << "\n";
    writeThreadUsage (out, usageBefore, threadUsageNow(), furtherInstances);
    out << "furtherRssMB " << (after.rssKb - before.rssKb) / furtherInstances / 1024.0 << "\n";
    out << "furtherPssMB " << (after.pssKb - before.pssKb) / furtherInstances / 1024.0 << "\n";
    instances.clear();
    return true;
}

/** Organs 2 to 4 made at once after the first one's first block; with untilThePassRuns, only once
    its skin's pass has begun (or two seconds have passed). */
bool measureWhileDecoding (Format format, bool untilThePassRuns, std::ostream& out)
{
    auto library = loadDeliverable (format);
    if (library == nullptr)
        return false;
    std::vector<std::unique_ptr<hosttest::PluginInstance>> instances;
    instances.push_back (readyInstance (*library));
    if (instances.back() == nullptr)
        return false;
    // The first block follows the first preparation, which lets the skin's pass begin.
    playBlock (*instances.back());
    const auto firstPlayed = Clock::now();
    while (untilThePassRuns && ! editorbench::isSkinDecoding() && millisecondsSince (firstPlayed) < 2000.0)
        std::this_thread::yield();

    std::vector<double> times;
    const auto usageBefore = threadUsageNow();
    if (! addTimedOrgans (*library, instancesWhileDecoding, instances, times))
        return false;
    out << "during " << median (times) << "\n";
    writeThreadUsage (out, usageBefore, threadUsageNow(), instancesWhileDecoding);
    instances.clear();
    return true;
}

bool measureProject (Format format, std::ostream& out)
{
    const auto before = memoryNow();
    const auto start = Clock::now();
    auto library = loadDeliverable (format);
    if (library == nullptr)
        return false;
    std::vector<std::unique_ptr<hosttest::PluginInstance>> instances;
    for (int i = 0; i < projectInstances; ++i)
    {
        instances.push_back (readyInstance (*library));
        if (instances.back() == nullptr)
            return false;
    }
    out << "project " << millisecondsSince (start) << "\n";
    for (auto& instance : instances)
        playBlock (*instance);
    const auto after = memoryNow();
    out << "projectRssMB " << (after.rssKb - before.rssKb) / 1024.0 << "\n";
    out << "projectPssMB " << (after.pssKb - before.pssKb) / 1024.0 << "\n";
    instances.clear();
    return true;
}

/** A deliverable's library and one ready organ of it that has played its first block, which lets
    the skin's pass begin; the organ goes before the library. */
struct PlayingOrgan
{
    std::unique_ptr<hosttest::PluginLibrary> library;
    std::unique_ptr<hosttest::PluginInstance> instance;
};

/** The organ, or one with a null instance when the library or the organ could not be made. */
PlayingOrgan playingOrgan (Format format)
{
    PlayingOrgan organ;
    organ.library = loadDeliverable (format);
    if (organ.library != nullptr)
        organ.instance = readyInstance (*organ.library);
    if (organ.instance != nullptr)
        playBlock (*organ.instance);
    return organ;
}

bool measureEditor (Format format, std::ostream& out)
{
    auto organ = playingOrgan (format);
    if (organ.instance == nullptr)
        return false;

    const auto start = Clock::now();
    if (! organ.instance->openEditorWindow())
        return false;
    out << "editor " << millisecondsSince (start) << "\n";
    organ.instance->closeEditorWindow();
    organ.instance.reset();
    return true;
}

bool measureCloseDuringThePass (Format format, std::ostream& out)
{
    auto organ = playingOrgan (format);
    if (organ.instance == nullptr)
        return false;
    const auto played = Clock::now();
    while (! editorbench::isSkinDecoding() && millisecondsSince (played) < 5000.0)
        std::this_thread::yield();
    if (! editorbench::isSkinDecoding())
        return false;

    const auto start = Clock::now();
    organ.instance.reset();
    out << "close " << millisecondsSince (start) << "\n";
    return true;
}

bool measureScan (Format format, std::ostream& out)
{
    const auto start = Clock::now();
    {
        auto library = loadDeliverable (format);
        if (library == nullptr)
            return false;
        auto instance = library->createInstance();
        if (instance == nullptr)
            return false;
        benchmark::DoNotOptimize (instance->identity());
        for (int i = 0; i < instance->numParameters(); ++i)
            benchmark::DoNotOptimize (instance->parameterInfo (i));
        benchmark::DoNotOptimize (instance->editorSize());
        benchmark::DoNotOptimize (instance->saveState());
        instance.reset();
    }
    out << "scan " << millisecondsSince (start) << "\n";
    return true;
}

/** Measures task, "<format>,<what>", in this child. */
bool measureTask (const std::string& task, std::ostream& out)
{
    const Format format = task.rfind ("clap", 0) == 0 ? Format::clap : Format::vst2;
    const auto what = task.substr (task.find (',') + 1);
    if (what == "instances")
        return measureInstances (format, out);
    if (what == "during")
        return measureWhileDecoding (format, false, out);
    if (what == "duringPass")
        return measureWhileDecoding (format, true, out);
    if (what == "project")
        return measureProject (format, out);
    if (what == "editor")
        return measureEditor (format, out);
    if (what == "scan")
        return measureScan (format, out);
    if (what == "close")
        return measureCloseDuringThePass (format, out);
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    // Every sample in a child of its own; the figure named at registration is the one timed, the
    // memory and host-thread figures become counters (averaged over the iterations).
    const editorbench::ChildSamples samples ("cantiflora-bench-instance-ready", "--instance-ready-child=");
    if (int status = 0; samples.runChildIfAsked (argc, argv, measureTask, status))
        return status;
    const auto memoryOrHostThread = [] (const std::string& key) { return key.find ("MB") != std::string::npos || key.rfind ("hostThread", 0) == 0; };
    const auto registerSample = [&] (const std::string& name, const std::string& task, const std::string& timeName) {
        samples.registerSample (name, task, timeName, memoryOrHostThread);
    };

    // Settings and presets go to a temporary data folder, which the children inherit.
    editorbench::DataFolder dataFolder;

    for (const char* format : { "vst2", "clap" })
    {
        const std::string prefix = format == std::string ("vst2") ? "VST2" : "CLAP";
        registerSample ("FirstInstance/" + prefix, std::string (format) + ",instances", "first");
        registerSample ("FurtherInstance/" + prefix, std::string (format) + ",instances", "further");
        registerSample ("FurtherWhileDecoding/" + prefix, std::string (format) + ",during", "during");
        registerSample ("FurtherDuringThePass/" + prefix, std::string (format) + ",duringPass", "during");
        registerSample ("EightInstances/" + prefix, std::string (format) + ",project", "project");
        registerSample ("EditorFirstOpen/" + prefix, std::string (format) + ",editor", "editor");
        registerSample ("Scan/" + prefix, std::string (format) + ",scan", "scan");
        registerSample ("CloseDuringThePass/" + prefix, std::string (format) + ",close", "close");
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
