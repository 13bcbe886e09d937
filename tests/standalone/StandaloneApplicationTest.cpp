// The built standalone application on a display without any sound card: it opens its window, shows
// the audio and MIDI settings when asked at start, and quits cleanly when its window is closed.
#include "X11CloseRequest.h"
#include "controls/VirtualDisplay.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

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

/** The X id of the first window whose whole name is name, or 0 when none turns up. */
unsigned long waitForWindow (const juce::String& name, juce::ChildProcess& app)
{
    for (int waited = 0; waited < giveUpMs && app.isRunning(); waited += pollMs)
    {
        const auto ids = juce::StringArray::fromLines (runTool ({ "xdotool", "search", "--name", "^" + name + "$" }));
        if (ids[0].isNotEmpty())
            return static_cast<unsigned long> (ids[0].getLargeIntValue());
        juce::Thread::sleep (pollMs);
    }
    return 0;
}
} // namespace

TEST (StandaloneApplication, StartsWithoutASoundCardShowsItsSettingsAndQuitsCleanly)
{
    // The application opens its windows on the display this process prepares (and keeps alive).
    controlstest::VirtualDisplay display;
    const auto dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("cantiflora-standalone-app", {});
    ASSERT_TRUE (dataHome.createDirectory());
    const juce::String previous = std::getenv ("XDG_DATA_HOME");
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    juce::ChildProcess app;
    const auto started = app.start (juce::StringArray { CANTIFLORA_STANDALONE_PATH, "--audio-settings" }, 0);
    setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
    ASSERT_TRUE (started);

    const auto settingsWindow = waitForWindow ("Audio/MIDI Settings", app);
    const auto mainWindow = waitForWindow ("Cantiflora", app);
    EXPECT_NE (settingsWindow, 0u) << "the settings dialog did not open";
    ASSERT_NE (mainWindow, 0u) << "the main window did not open";

    ASSERT_TRUE (sendCloseRequest (mainWindow));
    ASSERT_TRUE (app.waitForProcessToFinish (giveUpMs)) << "the application did not quit";
    EXPECT_EQ (app.getExitCode(), 0u);

    const auto settings = dataHome.getChildFile ("Quillmoore/Settings/CantifloraStandalone.xml");
    EXPECT_TRUE (settings.existsAsFile()) << "the device choices were not saved on the way out";
    dataHome.deleteRecursively();
}
} // namespace standalonetest
