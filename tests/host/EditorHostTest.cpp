// The organ's editor as a host shows it, through both deliverables' entry points, on a virtual X
// display: the size it opens at, resizing by the host and by the corner grip (a real drag and
// double-click played with xdotool), the scale in the product settings file and in the next
// instance, no paints while idle, and editors opened and closed while audio runs.
#include "ClapHost.h"
#include "EditorOnScreen.h"
#include "HostFixture.h"
#include "X11EditorProbe.h"
#include "X11ScreenReader.h"
#include "XdotoolPlayer.h"
#include "support/SettingsSaveWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace hosttest
{
namespace
{
using Size = std::pair<int, int>;

/** XDG_DATA_HOME pointed at a fresh folder of the test's own while it lives; the settings folder
    exists so that its saves can be watched. */
class ScopedDataHome
{
public:
    ScopedDataHome()
    {
        static int counter = 0;
        const char* processHome = std::getenv ("XDG_DATA_HOME");
        previous = processHome != nullptr ? processHome : "";
        folder = std::filesystem::path (previous.empty() ? std::filesystem::temp_directory_path().string() : previous) / ("editor-" + std::to_string (++counter));
        std::filesystem::create_directories (settingsFolder());
        setenv ("XDG_DATA_HOME", folder.c_str(), 1);
    }

    ~ScopedDataHome()
    {
        setenv ("XDG_DATA_HOME", previous.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    std::filesystem::path settingsFolder() const { return folder / "Quillmoore" / "Settings"; }
    std::filesystem::path settingsFile() const { return settingsFolder() / "Cantiflora.qms"; }

    void writeSettings (const std::string& attributes) const
    {
        std::ofstream (settingsFile()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_GLOBAL_SETTINGS " << attributes << "/>\n";
    }

    std::string settingsText() const
    {
        std::ifstream in (settingsFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    /** The stored "WindowSize", or NaN when the file holds none. */
    double storedScale() const
    {
        const auto text = settingsText();
        const std::string key = " WindowSize=\"";
        const auto start = text.find (key);
        if (start == std::string::npos)
            return std::nan ("");
        return std::strtod (text.c_str() + start + key.size(), nullptr);
    }

private:
    std::string previous;
    std::filesystem::path folder;
};

class EditorHostTest : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (probe.isValid()) << "needs an X display with the Damage extension";
        load();
    }

    void TearDown() override { unload(); }

    void load()
    {
        std::string error;
        ASSERT_TRUE (loadWithInstance (GetParam(), library, instance, error)) << error;
    }

    void unload() { EXPECT_EQ (unloadWithInstance (library, instance), ""); }

    /** A restart: the library unloaded and loaded again, a new instance made. */
    void restart()
    {
        unload();
        load();
    }

    void openEditor()
    {
        editorWindow = openEditorOnScreen (*instance, probe);
        ASSERT_NE (editorWindow, 0u);
    }

    /** Plays xdotool commands against the editor's window while the host keeps the plug-in's
        main-thread work running; true when xdotool succeeded. */
    bool play (const std::vector<std::string>& commands)
    {
        return playXdotool (*instance, commands);
    }

    std::string windowId() const { return std::to_string (editorWindow); }

    std::vector<std::string> moveTo (int x, int y) const { return { "mousemove", "--window", windowId(), std::to_string (x), std::to_string (y) }; }

    /** Drags the corner grip from its middle by (dx, dy) in steps, as a hand does. */
    bool dragGrip (int dx, int dy)
    {
        const auto [width, height] = instance->editorSize();
        return play (handDrag (windowId(), width - gripMiddle, height - gripMiddle, dx, dy));
    }

    bool clickAt (int x, int y, int clicks)
    {
        auto commands = moveTo (x, y);
        commands.insert (commands.end(), { "click", "--repeat", std::to_string (clicks), "--delay", "80", "1" });
        return play (commands);
    }

    template <typename Condition>
    bool idleUntil (Condition ready)
    {
        return hosttest::idleUntil (*instance, ready);
    }

    /** Runs the host until the editor has drawn all it owes since it opened (the paint it asked
        for when it was shown, and the one the X server asks for when its window comes on the
        screen), however long a busy machine keeps it from them. The test exposes a small area of
        the editor's window, as the X server exposes an uncovered one, and looks at what the
        editor draws: the editor draws every area it owes in one paint, an exposed one together
        with all the others, so a paint of that area alone shows that nothing older was owed. Each
        round exposes an area of its own, so that a paint left from an earlier round is not taken
        for it, and two such rounds must pass running: an owed area drawn in the same paint as an
        exposed one can reach the screen after it, and then shows in the next round. */
    void idleUntilDrawn()
    {
        probe.watchPaints (editorWindow);
        int roundsDrawnAlone = 0;
        for (int round = 0; round < 100 && roundsDrawnAlone < 2; ++round)
        {
            const X11EditorProbe::Area exposed { 16 * (round % 50), 16 * (round / 50), 8, 8 };
            probe.exposeArea (editorWindow, exposed);
            std::vector<X11EditorProbe::Area> paints;
            ASSERT_TRUE (idleUntil ([&] {
                const auto more = probe.takePaints();
                paints.insert (paints.end(), more.begin(), more.end());
                return std::any_of (paints.begin(), paints.end(), [&exposed] (const X11EditorProbe::Area& area) { return area.contains (exposed); });
            })) << "the editor did not draw an area exposed to it";
            roundsDrawnAlone = paints.size() == 1 && paints.front() == exposed ? roundsDrawnAlone + 1 : 0;
        }
        ASSERT_EQ (roundsDrawnAlone, 2) << "the editor kept drawing more than the areas exposed to it";
    }

    /** The events the CLAP plug-in sends the host from now until a gesture has ended or a
        generous bound passes. */
    std::vector<ClapOutputEvent> takeEventsUntilAGestureEnds (ClapInstance& clap)
    {
        std::vector<ClapOutputEvent> events;
        idleUntil ([&] {
            const auto more = clap.takeOutputEvents();
            events.insert (events.end(), more.begin(), more.end());
            return std::any_of (events.begin(), events.end(), [] (const ClapOutputEvent& e) { return e.type == clapabi::CLAP_EVENT_PARAM_GESTURE_END; });
        });
        return events;
    }

    /** Runs the host until the plug-in reports size or a generous bound passes. */
    Size idleUntilSize (Size size)
    {
        idleUntil ([&] { return instance->editorSize() == size; });
        return instance->editorSize();
    }

    /** Runs the host until the settings file has been saved count times or a generous bound passes. */
    int idleUntilSaves (testsupport::SettingsSaveWatch& watch, int count)
    {
        int saves = 0;
        idleUntil ([&] { return (saves += watch.takeSaveCount()) >= count; });
        return saves;
    }

    /** Runs the host until the settings file holds scale (the editor saves its size a while after
        the last change) or a generous bound passes; the scale it holds then. */
    double idleUntilStoredScale (double scale)
    {
        idleUntil ([&] { return dataHome.storedScale() == scale; });
        return dataHome.storedScale();
    }

    static constexpr int gripMiddle = 9; // the grip is 18 by 18 pixels in the bottom-right corner

    X11EditorProbe probe;
    ScopedDataHome dataHome;
    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<PluginInstance> instance;
    unsigned long editorWindow = 0;
};

TEST_P (EditorHostTest, OpensAtTheStoredScale)
{
    struct Case
    {
        const char* attributes;
        Size size;
    } const cases[] = {
        { "", { 900, 626 } },
        { "WindowSize=\"1.25\"", { 1125, 782 } },
        { "WindowSize=\"0.75\"", { 675, 469 } },
        { "WindowSize=\"2\"", { 1800, 1252 } },
        { "WindowSize=\"3.5\"", { 1800, 1252 } },
        { "WindowSize=\"0.1\"", { 450, 313 } },
    };
    for (const auto& c : cases)
    {
        unload();
        dataHome.writeSettings (c.attributes);
        load();
        ASSERT_TRUE (instance->openEditorWindow()) << c.attributes;
        instance->idle (50);
        EXPECT_EQ (instance->editorSize(), c.size) << c.attributes;
    }
}

TEST_P (EditorHostTest, TheGripDragResizesAtTheAspectRatioAndTheNextInstanceOpensAtThatSize)
{
    testsupport::SettingsSaveWatch watch (dataHome.settingsFolder().string(), "Cantiflora.qms");
    ASSERT_TRUE (watch.isValid());
    openEditor();
    ASSERT_EQ (instance->editorSize(), Size (900, 626));

    // Half as large again along the diagonal of 900 : 626.
    ASSERT_TRUE (dragGrip (450, 313));
    EXPECT_EQ (idleUntilSize ({ 1350, 939 }), Size (1350, 939));
    const auto requests = instance->editorResizeRequests();
    ASSERT_FALSE (requests.empty()) << "the host was not asked to resize its window";
    EXPECT_EQ (requests.back(), Size (1350, 939));
    for (const auto& [width, height] : requests)
        EXPECT_NEAR (width / static_cast<double> (height), 900.0 / 626.0, 0.002) << width << " x " << height;

    // Beyond the largest size the editor stops at 1800 by 1252.
    ASSERT_TRUE (dragGrip (900, 626));
    EXPECT_EQ (idleUntilSize ({ 1800, 1252 }), Size (1800, 1252));

    EXPECT_GE (idleUntilSaves (watch, 1), 1);
    EXPECT_EQ (idleUntilStoredScale (2.0), 2.0); // the last save of the drag

    restart();
    ASSERT_TRUE (instance->openEditorWindow());
    EXPECT_EQ (instance->editorSize(), Size (1800, 1252));
}

TEST_P (EditorHostTest, ADoubleClickOnTheGripReturnsToFullSizeAndStoresIt)
{
    dataHome.writeSettings ("WindowSize=\"1.5\"");
    restart();
    testsupport::SettingsSaveWatch watch (dataHome.settingsFolder().string(), "Cantiflora.qms");
    ASSERT_TRUE (watch.isValid());
    openEditor();
    ASSERT_EQ (instance->editorSize(), Size (1350, 939));
    ASSERT_GE (idleUntilSaves (watch, 1), 1); // the save that follows opening

    // A single click on the grip, and a double-click elsewhere, leave the size alone.
    ASSERT_TRUE (clickAt (1350 - gripMiddle, 939 - gripMiddle, 1));
    ASSERT_TRUE (clickAt (400, 300, 2));
    instance->idle (400);
    EXPECT_EQ (instance->editorSize(), Size (1350, 939));

    ASSERT_TRUE (clickAt (1350 - gripMiddle, 939 - gripMiddle, 2));
    EXPECT_EQ (idleUntilSize ({ 900, 626 }), Size (900, 626));
    const auto requests = instance->editorResizeRequests();
    ASSERT_FALSE (requests.empty());
    EXPECT_EQ (requests.back(), Size (900, 626));
    EXPECT_GE (idleUntilSaves (watch, 1), 1);
    EXPECT_EQ (idleUntilStoredScale (1.0), 1.0);

    restart();
    ASSERT_TRUE (instance->openEditorWindow());
    EXPECT_EQ (instance->editorSize(), Size (900, 626));
}

TEST_P (EditorHostTest, AnIdleEditorPaintsNothing)
{
    openEditor();
    idleUntilDrawn();
    ASSERT_FALSE (HasFatalFailure());

    const auto folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR");
    if (folder != nullptr)
    {
        EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/editor-" + formatName (GetParam()) + ".png"));
    }

    probe.watchPaints (editorWindow);
    instance->idle (2000);
    EXPECT_EQ (probe.takePaintCount(), 0);

    // The probe does see paints: the pointer coming over the grip from outside lights it.
    ASSERT_TRUE (play ({ "mousemove", "2000", "1500" }));
    ASSERT_TRUE (play (moveTo (900 - gripMiddle, 626 - gripMiddle)));
    int paints = 0;
    EXPECT_TRUE (idleUntil ([&] { return (paints += probe.takePaintCount()) > 0; }));
}

TEST_P (EditorHostTest, AtDoubleScaleThePanelIsDrawnAndAnIdleEditorPaintsNothing)
{
    unload();
    dataHome.writeSettings ("WindowSize=\"2\"");
    load();
    openEditor();
    idleUntilDrawn();
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_EQ (instance->editorSize(), Size (1800, 1252));

    const auto folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR");
    if (folder != nullptr)
    {
        EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/editor-" + formatName (GetParam()) + "-2x.png"));
    }

    probe.watchPaints (editorWindow);
    instance->idle (2000);
    EXPECT_EQ (probe.takePaintCount(), 0);
}

TEST_P (EditorHostTest, ARealDragOnAKnobWritesItsParameterInsideOneGesture)
{
    int volume = -1;
    for (int i = 0; i < instance->numParameters() && volume < 0; ++i)
        if (instance->parameterInfo (i).name == "Volume")
            volume = i;
    ASSERT_GE (volume, 0);
    instance->setParameterNormalised (volume, 0.3);
    openEditor();
    auto* clap = dynamic_cast<ClapInstance*> (instance.get());
    if (clap != nullptr)
        clap->takeOutputEvents();

    // The Volume knob's middle, dragged upward in steps as a hand does.
    const int x = 562, y = 336;
    auto commands = moveTo (x, y);
    commands.insert (commands.end(), { "mousedown", "1" });
    for (int step = 1; step <= 8; ++step)
    {
        const auto move = moveTo (x, y - 5 * step);
        commands.insert (commands.end(), move.begin(), move.end());
        commands.insert (commands.end(), { "sleep", "0.03" });
    }
    commands.insert (commands.end(), { "mouseup", "1" });
    ASSERT_TRUE (play (commands));

    EXPECT_TRUE (idleUntil ([&] { return instance->parameterNormalised (volume) > 0.35; })) << instance->parameterNormalised (volume);
    if (clap != nullptr)
    {
        const auto events = takeEventsUntilAGestureEnds (*clap);
        ASSERT_GE (events.size(), 3u);
        const auto count = [&events] (std::uint16_t type) {
            return std::count_if (events.begin(), events.end(), [type] (const ClapOutputEvent& e) { return e.type == type; });
        };
        EXPECT_EQ (events.front().type, clapabi::CLAP_EVENT_PARAM_GESTURE_BEGIN);
        EXPECT_EQ (events.back().type, clapabi::CLAP_EVENT_PARAM_GESTURE_END);
        EXPECT_EQ (count (clapabi::CLAP_EVENT_PARAM_GESTURE_BEGIN), 1);
        EXPECT_EQ (count (clapabi::CLAP_EVENT_PARAM_GESTURE_END), 1);
        EXPECT_GE (count (clapabi::CLAP_EVENT_PARAM_VALUE), 1);
    }
}

TEST_P (EditorHostTest, ThePresetBoxOpensTheBrowserWhosePresetsLoadByAClick)
{
    // Two presets of the user bank that differ in Volume, in the library under the data folder.
    const auto bank = dataHome.settingsFolder().parent_path() / "Presets" / "Cantiflora" / "User";
    std::filesystem::create_directories (bank);
    for (const auto& [name, volume] : { std::pair<const char*, const char*> { "Bright", "0.2" }, { "Dark", "0.7" } })
        std::ofstream (bank / (std::string (name) + ".qmp")) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_SETTINGS Version=\"2.0.0\" Volume=\"" << volume << "\"/>\n";

    int volume = -1;
    for (int i = 0; i < instance->numParameters() && volume < 0; ++i)
        if (instance->parameterInfo (i).name == "Volume")
            volume = i;
    ASSERT_GE (volume, 0);
    openEditor();
    ASSERT_EQ (instance->editorSize(), Size (900, 626));
    const auto idleUntilVolume = [this, volume] (double expected) {
        idleUntil ([&] { return std::abs (instance->parameterNormalised (volume) - expected) <= 0.01; });
        return instance->parameterNormalised (volume);
    };

    // The browser covers much of the panel; a row that names a preset is not of one colour.
    X11ScreenReader screen;
    ASSERT_TRUE (screen.isValid());
    const auto picture = [this] { return probe.grab (instance->editorHostWindow()); };
    const auto rowShowsAName = [&] {
        const auto row = screen.pixels (editorWindow, 390, 208, 80, 12);
        return std::any_of (row.begin(), row.end(), [&] (std::uint32_t p) { return p != row.front(); });
    };
    constexpr int browserPixels = 20000;

    // The preset box, then the NAME cell of the second preset row (Dark) in the browser's list.
    const auto panel = picture();
    ASSERT_TRUE (clickAt (442, 47, 1));
    ASSERT_TRUE (idleUntil ([&] { return picture().pixelsDifferentFrom (panel) > browserPixels && rowShowsAName(); })) << "the browser does not show its list";
    ASSERT_TRUE (clickAt (426, 214, 1));
    EXPECT_NEAR (idleUntilVolume (0.7), 0.7, 0.01);

    const auto folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR");
    if (folder != nullptr)
    {
        EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/editor-preset-browser-" + formatName (GetParam()) + ".png"));
    }

    // The close cross, then Next: after Dark comes Bright again.
    const auto browser = picture();
    ASSERT_TRUE (clickAt (854, 84, 1));
    ASSERT_TRUE (idleUntil ([&] { return picture().pixelsDifferentFrom (browser) > browserPixels; })) << "the browser does not close";
    ASSERT_TRUE (clickAt (331, 55, 1));
    EXPECT_NEAR (idleUntilVolume (0.2), 0.2, 0.01);
}

TEST_P (EditorHostTest, OpensAndClosesManyTimesWhileAudioRuns)
{
    ASSERT_TRUE (instance->prepare (48000.0, 256));
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        std::vector<std::vector<float>> block (2, std::vector<float> (256));
        int note = 0;
        while (running)
        {
            const std::vector<MidiEvent> events { noteOn (48 + note % 24), noteOff (48 + (note + 23) % 24, 100) };
            if (! instance->process (block, 256, events))
                break;
            ++note;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 25; ++round)
    {
        ASSERT_TRUE (instance->openEditorWindow()) << "round " << round;
        instance->idle (round % 5 == 0 ? 120 : 15);
        instance->closeEditorWindow();
    }
    const int blocksWhileEditing = blocks;
    running = false;
    audio.join();
    EXPECT_GT (blocksWhileEditing, 0);
}

TEST_P (EditorHostTest, SeveralEditorsRunInOneProcess)
{
    std::vector<std::unique_ptr<PluginInstance>> others;
    for (int i = 0; i < 3; ++i)
    {
        others.push_back (library->createInstance());
        ASSERT_NE (others.back(), nullptr);
    }

    openEditor();
    for (auto& other : others)
    {
        ASSERT_TRUE (other->openEditorWindow());
    }
    for (int round = 0; round < 5; ++round)
    {
        instance->idle (20);
        for (auto& other : others)
            other->idle (20);
    }
    for (auto& other : others)
        EXPECT_EQ (other->editorSize(), Size (900, 626));

    // Closed and destroyed in an order other than opening.
    others[1]->closeEditorWindow();
    instance->closeEditorWindow();
    others.erase (others.begin());
    instance->idle (50);
    others.clear();
}

/** The options menu as a host shows it: the Options button clicked with the real pointer opens
    the menu that the window built, and keys pick from it (the menu takes them through the editor's
    window while it is open). Its items are, in a plug-in: Oversampling (a submenu), VOX III
    Original, Keyboard Range Original, Reverb Right Only, Case Sound, ... */
TEST_P (EditorHostTest, TheOptionsMenuOpensFromItsButtonAndItsItemsWriteTheOptions)
{
    openEditor();
    // What the screen shows over the editor, menus included.
    const auto picture = [this] { return probe.grab (instance->editorHostWindow(), true); };
    const auto openMenuAndPress = [&] (std::vector<std::string> keys) {
        // The editor as it stands (once two looks agree), then the Options button's middle; the
        // menu is some 140 by 100 pixels or more.
        auto closed = picture();
        if (! idleUntil ([&] { return std::exchange (closed, picture()).pixelsDifferentFrom (closed) == 0; }) || ! clickAt (807, 48, 1))
            return false;
        if (! idleUntil ([&] { return picture().pixelsDifferentFrom (closed) > 10000; }))
        {
            ADD_FAILURE() << "the options menu does not show";
            return false;
        }
        std::vector<std::string> commands { "key", "--window", windowId(), "--delay", "120" };
        commands.insert (commands.end(), keys.begin(), keys.end());
        return play (commands);
    };

    // Fifth item: "Case Sound", on by default.
    ASSERT_TRUE (openMenuAndPress ({ "Down", "Down", "Down", "Down", "Down", "Return" }));
    EXPECT_TRUE (idleUntil ([&] { return dataHome.settingsText().find ("CaseSound=\"0\"") != std::string::npos; })) << dataHome.settingsText();

    int oversampling = -1;
    for (int i = 0; i < instance->numParameters() && oversampling < 0; ++i)
        if (instance->parameterInfo (i).name == "Oversampling")
            oversampling = i;
    ASSERT_GE (oversampling, 0);
    auto* clap = dynamic_cast<ClapInstance*> (instance.get());
    if (clap != nullptr)
        clap->takeOutputEvents();

    // First item: the "Oversampling" submenu; its second choice is "2x".
    ASSERT_TRUE (openMenuAndPress ({ "Down", "Right", "Down", "Return" }));
    EXPECT_TRUE (idleUntil ([&] { return instance->parameterNormalised (oversampling) == 0.25; })) << instance->parameterNormalised (oversampling);
    if (clap != nullptr)
    {
        const auto events = takeEventsUntilAGestureEnds (*clap);
        ASSERT_GE (events.size(), 3u);
        EXPECT_EQ (events.front().type, clapabi::CLAP_EVENT_PARAM_GESTURE_BEGIN);
        EXPECT_EQ (events.back().type, clapabi::CLAP_EVENT_PARAM_GESTURE_END);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);

/** The host resizes the editor through the gui extension. */
class ClapHostResize : public EditorHostTest
{
};

TEST_P (ClapHostResize, TheHostsSizeIsStoredAndTheNextInstanceOpensAtIt)
{
    openEditor();
    auto& clap = dynamic_cast<ClapInstance&> (*instance);
    const auto* gui = clap.extension<clapabi::clap_plugin_gui> (clapabi::CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);

    std::uint32_t width = 1500, height = 1500;
    ASSERT_TRUE (gui->adjust_size (&clap.clapPlugin(), &width, &height));
    ASSERT_TRUE (gui->set_size (&clap.clapPlugin(), width, height));
    EXPECT_EQ (instance->editorSize(), Size (static_cast<int> (width), static_cast<int> (height)));
    EXPECT_NEAR (width / static_cast<double> (height), 900.0 / 626.0, 0.002);

    EXPECT_DOUBLE_EQ (idleUntilStoredScale (width / 900.0), width / 900.0);

    restart();
    ASSERT_TRUE (instance->openEditorWindow());
    EXPECT_EQ (instance->editorSize(), Size (static_cast<int> (width), static_cast<int> (height)));
}

TEST_P (ClapHostResize, TheNextInstanceOpensAtTheHostsSizeToThePixel)
{
    // Widths whose scale (width / 900) is not exact in binary, with the heights of their shape.
    const Size sizes[] = { { 1000, 696 }, { 1100, 765 }, { 700, 487 } };
    for (const auto& [width, height] : sizes)
    {
        openEditor();
        auto& clap = dynamic_cast<ClapInstance&> (*instance);
        const auto* gui = clap.extension<clapabi::clap_plugin_gui> (clapabi::CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
        ASSERT_TRUE (gui->set_size (&clap.clapPlugin(), static_cast<std::uint32_t> (width), static_cast<std::uint32_t> (height)));
        EXPECT_EQ (instance->editorSize(), Size (width, height));
        instance->closeEditorWindow(); // saves the new scale at once

        restart();
        ASSERT_TRUE (instance->openEditorWindow());
        EXPECT_EQ (instance->editorSize(), Size (width, height)) << "left at " << width << " x " << height;
        instance->closeEditorWindow();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, ClapHostResize, testing::Values (Format::clap), formatLabel);
} // namespace
} // namespace hosttest
