// The built standalone application on a display without any sound card: it opens its window, shows
// the audio and MIDI settings when asked at start, and quits cleanly when its window is closed; an
// argument that is not UTF-8 is left out and harms nothing.
#include "X11CloseRequest.h"
#include "controls/VirtualDisplay.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace standalonetest
{
namespace
{
// A bound that only a broken program reaches; the test never measures time.
constexpr int giveUpMs = 120000;
constexpr int pollMs = 100;

juce::String runTool (const juce::StringArray& arguments)
{
    juce::ChildProcess tool;
    if (! tool.start (arguments, juce::ChildProcess::wantStdOut))
        return {};
    auto output = tool.readAllProcessOutput();
    tool.waitForProcessToFinish (giveUpMs);
    return output.trim();
}

/** The id of this process's child that runs program, 0 while there is none (a child that has not
    yet begun to run it included). */
pid_t childRunning (const std::filesystem::path& program)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc", error))
    {
        const auto pid = std::atoi (entry.path().filename().c_str());
        if (pid <= 0)
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        std::string stat;
        std::getline (std::ifstream (entry.path() / "stat"), stat);
        const auto nameEnd = stat.rfind (')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields (stat.substr (nameEnd + 1));
        std::string state;
        pid_t parent = 0;
        if (fields >> state >> parent && parent == getpid() && std::filesystem::equivalent (entry.path() / "exe", program, error))
            return static_cast<pid_t> (pid);
    }
    return 0;
}

/** The X ids of the windows of the application's process whose whole name is name, empty when
    none turns up. Other tests on the same display open windows of these names too. */
juce::StringArray waitForWindows (const juce::String& name, juce::ChildProcess& app, const juce::File& program)
{
    pid_t pid = 0;
    for (int waited = 0; waited < giveUpMs && app.isRunning(); waited += pollMs)
    {
        if (pid == 0)
            pid = childRunning (program.getFullPathName().toStdString());
        if (pid != 0)
        {
            auto ids = juce::StringArray::fromLines (runTool ({ "xdotool", "search", "--all", "--onlyvisible", "--pid", juce::String (pid), "--name", "^" + name + "$" }));
            ids.removeEmptyStrings();
            if (! ids.isEmpty())
                return ids;
        }
        juce::Thread::sleep (pollMs);
    }
    return {};
}

/** Starts the application by command (the program itself, or a shell that execs it) and checks
    that it shows its settings and main window, quits cleanly when its window is closed and saves
    its device choices on the way out. */
void startsShowsItsSettingsAndQuitsCleanly (const juce::StringArray& command)
{
    // The application opens its windows on the display this process prepares (and keeps alive).
    controlstest::VirtualDisplay display;
    const auto dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("cantiflora-standalone-app", {});
    ASSERT_TRUE (dataHome.createDirectory());
    const juce::String previous = std::getenv ("XDG_DATA_HOME");
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    const juce::File program (CANTIFLORA_STANDALONE_PATH);
    juce::ChildProcess app;
    const auto started = app.start (command, 0);
    setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
    ASSERT_TRUE (started);

    const auto settingsWindows = waitForWindows ("Audio/MIDI Settings", app, program);
    const auto mainWindows = waitForWindows ("Cantiflora", app, program);
    EXPECT_FALSE (settingsWindows.isEmpty()) << "the settings dialog did not open";
    EXPECT_FALSE (mainWindows.isEmpty()) << "the main window did not open";

    // A request that arrives while the program is still setting its window up may go unheard: it
    // is repeated until the program has quit (one that comes after its window is gone is refused
    // by the server and does no harm).
    constexpr int repeatMs = 2000;
    auto quit = false;
    for (int waited = 0; ! quit && waited < giveUpMs; waited += repeatMs)
    {
        for (const auto& id : mainWindows)
            sendCloseRequest (static_cast<unsigned long> (id.getLargeIntValue()));
        quit = app.waitForProcessToFinish (repeatMs);
    }
    if (! quit)
        app.kill();
    ASSERT_TRUE (quit) << "the application did not quit";
    EXPECT_EQ (app.getExitCode(), 0u);

    const auto settings = dataHome.getChildFile ("Quillmoore/Settings/CantifloraStandalone.xml");
    EXPECT_TRUE (settings.existsAsFile()) << "the device choices were not saved on the way out";
    dataHome.deleteRecursively();
}
} // namespace

TEST (StandaloneApplication, StartsWithoutASoundCardShowsItsSettingsAndQuitsCleanly)
{
    startsShowsItsSettingsAndQuitsCleanly ({ CANTIFLORA_STANDALONE_PATH, "--audio-settings" });
}

TEST (StandaloneApplication, AnArgumentThatIsNotUtf8IsLeftOutAndTheOthersStillCount)
{
    // A long Latin-1 argument ("Á©" over and over, bytes C1 A9) before "--audio-settings": a string
    // made of it unchecked decodes each pair to one byte yet copies both, past its buffer. The
    // shell makes the raw bytes (a juce::String cannot hold them) and execs the application in its
    // own process, so the application is this process's child as the other test's is.
    const juce::String latin1Argument = "\"$(printf '%s' --x=; printf '\\301\\251%.0s' $(seq 4000))\"";
    startsShowsItsSettingsAndQuitsCleanly ({ "/bin/sh", "-c", "exec \"$0\" " + latin1Argument + " --audio-settings", CANTIFLORA_STANDALONE_PATH });
}
} // namespace standalonetest
