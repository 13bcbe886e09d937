// A long run of the VST2 organ in the strict host (a lock of the host's around every call into
// the plug-in and in every callback, the chunk between two idle calls, an audio thread calling
// effSetProgram), with everything going on at once that a session in a real host has: a user of
// our own clicking rockers, dragging the Volume knob, stepping through presets and opening and
// closing the preset browser (XTest); the host idling the editor at irregular paces, restoring
// saved states, closing and opening the editor; a processing thread rendering blocks and an
// autosave thread taking the chunk. A watchdog ends the run as a freeze when any of the host's
// threads has made no progress for 20 s. Prints what was done, the host's breaches, and how long
// the audio thread's effSetProgram calls and the host's calls took. Run under an X server
// (xvfb-run), for CANTIFLORA_SOAK_SECONDS (600 by default).
#include "EditorBenchSupport.h"
#include "Vst2Host.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

/** When a thread of the host last got through a turn, and its longest turn. */
struct Progress
{
    std::atomic<long long> lastTurnMs { 0 };
    std::atomic<long long> longestTurnMs { 0 };
    std::atomic<long long> turns { 0 };

    void turnDone (Clock::time_point started, Clock::time_point start)
    {
        const auto now = Clock::now();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (now - started).count();
        if (took > longestTurnMs.load())
            longestTurnMs.store (took);
        lastTurnMs.store (std::chrono::duration_cast<std::chrono::milliseconds> (now - start).count());
        ++turns;
    }
};

/** Presets of the library that Next Preset steps through: the state's body with other volumes. */
void writePresets (hosttest::PluginInstance& instance, int volume)
{
    const auto folder = std::filesystem::path (std::getenv ("XDG_DATA_HOME")) / "Quillmoore/Presets/Cantiflora/Soak";
    std::filesystem::create_directories (folder);
    constexpr std::size_t chunkHeader = 8; // "VC2!" and the text's length; a zero ends the text
    for (int i = 0; i < 3; ++i)
    {
        instance.setParameterNormalised (volume, 0.2 + 0.25 * i);
        const auto state = instance.saveState();
        if (state.size() <= chunkHeader + 1)
            continue;
        std::ofstream (folder / ("Soak " + std::to_string (i) + ".qmp")) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                                         << std::string (state.begin() + chunkHeader, state.end() - 1) << "\n";
    }
}
} // namespace

int main()
{
    const editorbench::DataFolder data;
    editorbench::User user;
    if (! user.isValid())
    {
        std::fprintf (stderr, "no X display with XTest\n");
        return 2;
    }

    std::string error;
    auto library = hosttest::loadLibrary (hosttest::Format::vst2StrictHost, hosttest::deliverablePath (hosttest::Format::vst2StrictHost), error);
    if (library == nullptr)
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 2;
    }
    auto instance = library->createInstance();
    auto* vst2 = dynamic_cast<hosttest::Vst2PluginInstance*> (instance.get());
    if (vst2 == nullptr || ! instance->prepare (48000.0, 256))
        return 2;
    int volume = -1;
    for (int i = 0; i < instance->numParameters() && volume < 0; ++i)
        if (instance->parameterInfo (i).name == "Volume")
            volume = i;
    writePresets (*instance, volume);
    std::vector<std::vector<std::uint8_t>> savedStates;
    for (const double level : { 0.3, 0.6 })
    {
        instance->setParameterNormalised (volume, level);
        savedStates.push_back (instance->saveState());
    }

    const int seconds = std::getenv ("CANTIFLORA_SOAK_SECONDS") != nullptr ? std::atoi (std::getenv ("CANTIFLORA_SOAK_SECONDS")) : 600;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds (seconds);
    std::atomic<bool> isRunning { true };
    std::atomic<unsigned long> editorWindow { 0 };
    Progress gui, renderer, autosave;
    std::atomic<int> clicks { 0 }, drags { 0 }, presetSteps { 0 }, browserOpenings { 0 }, restores { 0 }, reopenings { 0 };

    // The host's audio: a block every 5 ms.
    std::thread rendering ([&] {
        std::vector<std::vector<float>> block (2, std::vector<float> (256));
        for (int i = 0; isRunning; ++i)
        {
            const auto started = Clock::now();
            std::vector<hosttest::MidiEvent> events;
            if (i % 100 == 0)
                events.push_back ({ 0, 0x90, static_cast<std::uint8_t> (48 + (i / 100) % 24), 90 });
            if (i % 100 == 50)
                events.push_back ({ 0, 0x80, static_cast<std::uint8_t> (48 + (i / 100) % 24), 0 });
            instance->process (block, 256, events);
            renderer.turnDone (started, start);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });
    // The host's autosave: the chunk every 100 ms from a thread of its own.
    std::thread saving ([&] {
        while (isRunning)
        {
            const auto started = Clock::now();
            instance->saveState();
            autosave.turnDone (started, start);
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    });
    // The user: one act every 150 to 600 ms on the editor where it is now.
    std::thread hand ([&] {
        std::mt19937 random (33);
        const int rockerX[] = { 105, 169, 233, 347, 411, 475, 539, 603, 667, 731, 795 };
        while (isRunning)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (std::uniform_int_distribution<int> (150, 600) (random)));
            int x = 0, y = 0;
            const auto window = editorWindow.load();
            if (window == 0 || ! user.locate (window, 0, 0, x, y))
                continue;
            switch (std::uniform_int_distribution<int> (0, 9) (random))
            {
                case 0:
                case 1:
                case 2:
                case 3:
                    user.moveTo (x + rockerX[std::uniform_int_distribution<int> (0, 10) (random)], y + 165);
                    user.click();
                    ++clicks;
                    break;
                case 4:
                case 5:
                {
                    user.moveTo (x + 562, y + 336);
                    user.press();
                    const int direction = std::uniform_int_distribution<int> (0, 1) (random) == 0 ? -1 : 1;
                    for (int step = 1; step <= 8; ++step)
                    {
                        user.moveTo (x + 562, y + 336 + direction * 5 * step);
                        std::this_thread::sleep_for (std::chrono::milliseconds (20));
                    }
                    user.release();
                    ++drags;
                    break;
                }
                case 6:
                case 7:
                    user.moveTo (x + 331, y + 55);
                    user.click();
                    ++presetSteps;
                    break;
                default:
                    user.moveTo (x + 442, y + 47);
                    user.click();
                    std::this_thread::sleep_for (std::chrono::milliseconds (std::uniform_int_distribution<int> (200, 800) (random)));
                    user.moveTo (x + 426, y + 214);
                    user.click();
                    std::this_thread::sleep_for (std::chrono::milliseconds (200));
                    user.tap ("Escape");
                    ++browserOpenings;
                    break;
            }
        }
    });
    // The watchdog: a host thread stuck for 20 s is a freeze.
    std::thread watchdog ([&] {
        while (isRunning)
        {
            std::this_thread::sleep_for (std::chrono::seconds (1));
            const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
            const std::pair<const char*, const Progress*> threads[] = { { "editor thread", &gui }, { "processing thread", &renderer }, { "autosave thread", &autosave } };
            for (const auto& [name, progress] : threads)
            {
                if (nowMs - progress->lastTurnMs.load() > 20000 && nowMs > 25000)
                {
                    std::printf ("FREEZE: the host's %s has made no progress for %lld ms\n", name, nowMs - progress->lastTurnMs.load());
                    std::fflush (stdout);
                    std::_Exit (1);
                }
            }
        }
    });

    // The host's editor thread.
    std::mt19937 random (7);
    const int paces[] = { 50, 100, 250, 20, 300, 130 };
    auto nextRestore = Clock::now() + std::chrono::seconds (3);
    auto nextReopening = Clock::now() + std::chrono::seconds (40);
    auto openEditor = [&] {
        if (! instance->openEditorWindow())
            return false;
        for (int i = 0; i < 500; ++i)
        {
            instance->idle (10);
            int x = 0, y = 0;
            if (user.locate (instance->editorHostWindow(), 0, 0, x, y))
                break;
        }
        editorWindow.store (instance->editorHostWindow());
        return true;
    };
    if (! openEditor())
        return 2;
    while (Clock::now() < end)
    {
        const auto started = Clock::now();
        instance->idleAtPace (paces[std::uniform_int_distribution<int> (0, 5) (random)], { paces[std::uniform_int_distribution<int> (0, 5) (random)] });
        instance->takeHostEdits();
        if (Clock::now() > nextRestore)
        {
            instance->loadState (savedStates[static_cast<size_t> (restores.load()) % savedStates.size()]);
            ++restores;
            nextRestore = Clock::now() + std::chrono::milliseconds (std::uniform_int_distribution<int> (1000, 5000) (random));
        }
        if (Clock::now() > nextReopening)
        {
            editorWindow.store (0);
            instance->closeEditorWindow();
            openEditor();
            ++reopenings;
            nextReopening = Clock::now() + std::chrono::seconds (std::uniform_int_distribution<int> (20, 60) (random));
        }
        gui.turnDone (started, start);
    }

    isRunning = false;
    hand.join();
    rendering.join();
    saving.join();
    watchdog.join();
    editorWindow.store (0);
    instance->closeEditorWindow();

    auto calls = vst2->audioThreadCallMicroseconds();
    std::printf ("ran %d s: %d rocker clicks, %d knob drags, %d preset steps, %d browser openings, %d restores, %d editor reopenings\n", seconds, clicks.load(), drags.load(), presetSteps.load(), browserOpenings.load(), restores.load(), reopenings.load());
    std::printf ("editor thread: %lld turns, longest %lld ms; processing: %lld blocks, longest %lld ms; autosave: %lld chunks, longest %lld ms\n", gui.turns.load(), gui.longestTurnMs.load(), renderer.turns.load(), renderer.longestTurnMs.load(), autosave.turns.load(), autosave.longestTurnMs.load());
    std::printf ("audio thread effSetProgram: %zu calls, median %.1f us, p99 %.1f us, max %.1f us\n", calls.size(), editorbench::quantile (calls, 0.5), editorbench::quantile (calls, 0.99), editorbench::quantile (calls, 1.0));
    const auto breaches = instance->hostContractBreaches();
    std::printf ("host contract breaches: %s\n", breaches.empty() ? "none" : breaches.c_str());
    instance.reset();
    library.reset();
    return breaches.empty() ? 0 : 1;
}
