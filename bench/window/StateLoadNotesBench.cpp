// Notes played while a host loads states, through both deliverables' entry points, as the host's
// two threads do it at once:
// - rounds: the host's main thread loads the organ's own default state over and over (CLAP
//   state.load, VST2 effSetChunk) while its audio thread plays rounds of 48 keys (36 to 83), each
//   pressed in one block and released in the next, then renders on. A round counts as lingering
//   when the organ still sounds 0.4 to 0.5 s after the release (peak above 1e-5), and as stuck when
//   it still does 3 s after it; before the next round an all-notes-off on every channel silences
//   whatever was left. The same rounds without loads for comparison.
// - timed: one load of the default state at a time, started 0 to 400 us (in 2 us steps) before the
//   block that releases four held keys; counts the timings after which the keys still sound ten
//   seconds later, and then whether a CLAP reset ends them.
// - unchanged: three keys held while the host sets the organ's own state again (effSetChunk,
//   state.load): their peak before and after, and after their note-offs.
// 48 kHz, 256-sample blocks, the default sound. Options: --seconds <n> (10) for each rounds run,
// --format vst2|clap (both), --only rounds|timed|unchanged (all three). Run under an X server
// (xvfb-run), as the host tests are.
//
// Measured on the shared 8-core machine (other builds running), 10 s per rounds run, a few runs
// each. Before a load held the audio thread off ahead of suspending processing, and while the
// organ's own "Oversampling" set again asked for a prepare that let go of every key:
// - rounds with loads, CLAP: 83 to 160 rounds in 410 to 571 still sounding after 0.4-0.5 s, most
//   of them for good (53 to 141 still at 3 s); VST2: 0 to 2 in 1,623 to 3,707, all silent by 3 s
//   (the prepare let go of the keys whose note-offs were lost; what lingered was a release's tail
//   stretched over blocks rendered silent while processing was suspended, in which the organ's
//   time stood still). Without loads: none in either.
// - timed: CLAP 1 to 25 timings in 201 leave the keys sounding (peak 0.11 to 0.12), none of them
//   ended by a reset; VST2 none (hidden by the prepare: with only that fault mended, 49 in 201,
//   and 266 stuck rounds in 1,181).
// - unchanged: VST2 0.083 before, 5e-13 after (the keys let go of); CLAP 0.083 and 0.088.
// Since: every count 0 in both formats (VST2 1,418 to 1,702 rounds, CLAP 855 to 937), and the
// unchanged state leaves the keys at 0.088 in both.
#include "ClapHost.h"
#include "PluginHost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr float soundingPeak = 1.0e-5f;

/** A temporary XDG_DATA_HOME for the run. */
class DataHome
{
public:
    DataHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "cantiflora-bench-XXXXXX").string();
        if (::mkdtemp (pattern.data()) != nullptr)
            folder = pattern;
        setenv ("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
    DataHome (const DataHome&) = delete;
    DataHome& operator= (const DataHome&) = delete;

private:
    std::filesystem::path folder;
};

class Organ
{
public:
    explicit Organ (hosttest::Format formatToUse)
        : format (formatToUse)
    {
        std::string error;
        if (! hosttest::loadWithInstance (format, library, instance, error))
        {
            std::fprintf (stderr, "%s\n", error.c_str());
            std::exit (2);
        }
        if (! instance->prepare (sampleRate, blockSize))
            std::exit (2);
        defaultState = instance->saveState();
    }

    ~Organ() { hosttest::unloadWithInstance (library, instance); }

    /** One block; returns its peak. */
    float block (const std::vector<hosttest::MidiEvent>& events = {})
    {
        instance->process (output, blockSize, events);
        float peak = 0.0f;
        for (const auto& channel : output)
            for (const float sample : channel)
                peak = std::max (peak, std::abs (sample));
        return peak;
    }

    /** The highest peak of the blocks that start from..to seconds after blocksDone blocks. */
    float peakBetween (int& blocksDone, double from, double to)
    {
        float peak = 0.0f;
        for (; blocksDone * blockSize < static_cast<int> (to * sampleRate); ++blocksDone)
        {
            const float blockPeak = block();
            if (blocksDone * blockSize >= static_cast<int> (from * sampleRate))
                peak = std::max (peak, blockPeak);
        }
        return peak;
    }

    void allNotesOff()
    {
        std::vector<hosttest::MidiEvent> events;
        for (std::uint8_t channel = 0; channel < 16; ++channel)
            events.push_back ({ 0, static_cast<std::uint8_t> (0xb0 | channel), 123, 0 });
        block (events);
        for (int i = 0; i < 8; ++i)
            block();
    }

    hosttest::Format format;
    std::unique_ptr<hosttest::PluginLibrary> library;
    std::unique_ptr<hosttest::PluginInstance> instance;
    std::vector<std::uint8_t> defaultState;
    std::vector<std::vector<float>> output { 2, std::vector<float> (blockSize) };
};

std::vector<hosttest::MidiEvent> keys (int first, int count, bool on)
{
    std::vector<hosttest::MidiEvent> events;
    for (int key = first; key < first + count; ++key)
        events.push_back ({ 0, static_cast<std::uint8_t> (on ? 0x90 : 0x80), static_cast<std::uint8_t> (key), static_cast<std::uint8_t> (on ? 100 : 0) });
    return events;
}

void rounds (hosttest::Format format, double seconds, bool withLoads)
{
    Organ organ (format);
    std::atomic<bool> stop { false };
    std::atomic<long> loads { 0 };
    int numRounds = 0, lingering = 0, stuck = 0;
    float worstLingering = 0.0f, worstStuck = 0.0f;

    std::thread audio ([&] {
        const auto end = Clock::now() + std::chrono::duration<double> (seconds);
        while (Clock::now() < end)
        {
            organ.block (keys (36, 48, true));
            organ.block (keys (36, 48, false));
            int blocksDone = 1;
            const float late = organ.peakBetween (blocksDone, 0.4, 0.5);
            ++numRounds;
            if (late > soundingPeak)
            {
                const float end3 = organ.peakBetween (blocksDone, 2.9, 3.0);
                if (end3 > soundingPeak)
                {
                    ++stuck;
                    worstStuck = std::max (worstStuck, end3);
                }
                else
                {
                    ++lingering;
                    worstLingering = std::max (worstLingering, late);
                }
                organ.allNotesOff();
            }
        }
        stop = true;
    });

    while (! stop)
    {
        if (withLoads)
        {
            organ.instance->loadState (organ.defaultState);
            ++loads;
        }
        else
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }
    audio.join();

    std::printf ("%-5s rounds %s: %d rounds, %ld loads; still sounding 0.4-0.5 s after the release: %d (silent by 3 s: %d, peak up to %.3g; sounding at 3 s: %d, peak up to %.3g)\n",
                 hosttest::formatName (format),
                 withLoads ? "with loads" : "without loads",
                 numRounds,
                 loads.load(),
                 lingering + stuck,
                 lingering,
                 static_cast<double> (worstLingering),
                 stuck,
                 static_cast<double> (worstStuck));
}

void timed (hosttest::Format format)
{
    Organ organ (format);
    int timings = 0, leftSounding = 0, endedByReset = 0;
    float worst = 0.0f;
    for (int delayUs = 0; delayUs <= 400; delayUs += 2)
    {
        organ.block (keys (60, 4, true));
        for (int i = 0; i < 4; ++i)
            organ.block();

        std::atomic<bool> loading { false };
        std::thread loader ([&] {
            loading = true;
            organ.instance->loadState (organ.defaultState);
        });
        while (! loading)
            std::this_thread::yield();
        const auto due = Clock::now() + std::chrono::microseconds (delayUs);
        while (Clock::now() < due)
        {
        }
        organ.block (keys (60, 4, false));
        loader.join();

        int blocksDone = 1;
        const float later = organ.peakBetween (blocksDone, 9.9, 10.0);
        ++timings;
        if (later > soundingPeak)
        {
            ++leftSounding;
            worst = std::max (worst, later);
            if (format == hosttest::Format::clap)
            {
                dynamic_cast<hosttest::ClapInstance&> (*organ.instance).resetPlugin();
                int afterReset = 0;
                if (organ.peakBetween (afterReset, 0.4, 0.5) <= soundingPeak)
                    ++endedByReset;
            }
            organ.allNotesOff();
        }
    }
    std::printf ("%-5s timed: %d timings, keys still sounding 10 s later after %d (peak up to %.3g)%s\n",
                 hosttest::formatName (format),
                 timings,
                 leftSounding,
                 static_cast<double> (worst),
                 format == hosttest::Format::clap ? (", ended by reset: " + std::to_string (endedByReset)).c_str() : "");
}
void unchangedState (hosttest::Format format)
{
    Organ organ (format);
    organ.block ({ { 0, 0x90, 60, 100 }, { 0, 0x90, 64, 100 }, { 0, 0x90, 67, 100 } });
    int blocksDone = 1;
    const float before = organ.peakBetween (blocksDone, 0.4, 0.5);
    organ.instance->loadState (organ.instance->saveState());
    blocksDone = 0;
    const float after = organ.peakBetween (blocksDone, 0.4, 0.5);
    organ.block ({ { 0, 0x80, 60, 0 }, { 0, 0x80, 64, 0 }, { 0, 0x80, 67, 0 } });
    blocksDone = 1;
    const float released = organ.peakBetween (blocksDone, 0.4, 0.5);
    std::printf ("%-5s unchanged state set while three keys are held: peak %.3g before, %.3g 0.4-0.5 s after, %.3g 0.4-0.5 s after their note-offs\n",
                 hosttest::formatName (format),
                 static_cast<double> (before),
                 static_cast<double> (after),
                 static_cast<double> (released));
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 10.0;
    std::vector<hosttest::Format> formats { hosttest::Format::vst2, hosttest::Format::clap };
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--seconds")
            seconds = std::atof (value.c_str());
        else if (option == "--format")
            formats = { value == "clap" ? hosttest::Format::clap : hosttest::Format::vst2 };
        else if (option == "--only")
            only = value;
    }

    const DataHome home;
    for (const auto format : formats)
    {
        if (only.empty() || only == "rounds")
        {
            rounds (format, seconds, true);
            rounds (format, seconds, false);
        }
        if (only.empty() || only == "timed")
            timed (format);
        if (only.empty() || only == "unchanged")
            unchangedState (format);
    }
    return 0;
}
