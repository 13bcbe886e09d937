// Closing the editor of both deliverables while something of it is open: each question, message
// box, menu, panel and bubble, opened with real clicks and keys (xdotool) on a virtual X display,
// and the editor closed in the orders hosts use: the editor closed and the plug-in deleted right
// after; the host's window destroyed first, as when the window manager closes it; the editor
// closed while the plug-in lives on. The host must survive, no window of the plug-in may be left
// on the screen, and (in a leak-check build) nothing may be left behind when the library unloads.
#include "EditorOnScreen.h"
#include "HostChunkAttributes.h"
#include "HostFixture.h"
#include "ScopedDataHome.h"
#include "StderrCapture.h"
#include "X11EditorProbe.h"
#include "XdotoolPlayer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace hosttest
{
namespace
{
/** What is open when the editor closes, and how a user opens it. */
struct Opening
{
    const char* name;
    /** A preset file of the library is the current preset first. */
    bool needsPreset = false;
    /** A file stands where the trash's folder would be, so nothing can be moved to the trash. */
    bool trashIsBlocked = false;
    /** xdotool commands in turn; "EDITOR" stands for the editor's window. */
    std::vector<std::vector<std::string>> steps;
    /** The title of the window of its own that it opens; empty when it opens inside the editor. */
    std::string windowTitle;
    /** The mouse button is still held when the editor closes. */
    bool holdsTheButton = false;
};

// Places in the 900 by 626 window: the top bar's Save (545, 35, 31, 25), Delete (577, 35, 31, 25)
// and Options (797, 38, 20, 20) buttons, the link area (28, 25, 230, 46), the preset box (342,
// 35, 202, 25), the Volume knob (509, 285, 107, 103) and the 8' rocker (73, 92, 64, 150).
std::vector<std::string> clickAt (int x, int y, int button = 1)
{
    return { "mousemove", "--window", "EDITOR", std::to_string (x), std::to_string (y), "click", std::to_string (button) };
}

const std::vector<std::string> keysToEditor = { "windowfocus", "--sync", "EDITOR" };

const Opening openings[] = {
    { "DeleteQuestion", true, false, { clickAt (592, 47) }, "Delete Preset" },
    // Save with the current preset's name: the file is there, so the panel asks first.
    { "OverwriteQuestion", true, false, { clickAt (560, 47), keysToEditor, { "key", "Return" } }, "Overwrite Preset" },
    // "OK" to the delete question with the trash out of reach: a message box says why.
    { "DeleteFailedMessage", true, true, { clickAt (592, 47), { "search", "--sync", "--onlyvisible", "--name", "^Delete Preset$", "windowfocus", "--sync" }, { "key", "Return" } }, "Delete Preset" },
    { "SaveWindow", true, false, { clickAt (560, 47) }, {} },
    { "PresetBrowser", true, false, { clickAt (443, 47) }, {} },
    { "OptionsMenu", false, false, { clickAt (807, 48) }, {} },
    // The options menu's first item opens the Oversampling submenu.
    { "OptionsSubmenu", false, false, { clickAt (807, 48), { "key", "--window", "EDITOR", "--delay", "120", "Down", "Right" } }, {} },
    { "LinkMenu", false, false, { clickAt (140, 48) }, {} },
    { "KnobMenu", false, false, { clickAt (562, 336, 3) }, {} },
    { "SwitchMenu", false, false, { clickAt (105, 167, 3) }, {} },
    // A drag on Volume, the button still held: the value bubble is up and the knob has the mouse.
    { "KnobDragBubble", false, false, { { "mousemove", "--window", "EDITOR", "562", "336", "mousedown", "1", "mousemove", "--window", "EDITOR", "562", "300" } }, {}, true },
};

enum class CloseOrder
{
    editorThenPlugin, // the editor closed, the plug-in deleted at once
    hostWindowFirst,  // the host's window destroyed, then the editor closed, then the plug-in deleted
    pluginLivesOn     // the editor closed, the host goes on running the plug-in
};

const char* orderName (CloseOrder order)
{
    switch (order)
    {
        case CloseOrder::editorThenPlugin:
            return "EditorThenPlugin";
        case CloseOrder::hostWindowFirst:
            return "HostWindowFirst";
        case CloseOrder::pluginLivesOn:
            return "PluginLivesOn";
    }
    return "";
}

using Case = std::tuple<Format, size_t, CloseOrder>;

std::string caseName (const testing::TestParamInfo<Case>& info)
{
    const auto& [format, opening, order] = info.param;
    return std::string (formatName (format)) + "_" + openings[opening].name + "_" + orderName (order);
}

class EditorCloseHostTest : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (probe.isValid()) << "needs an X display";
        shownBefore = probe.shownTopLevelWindows();
        std::string error;
        library = loadLibrary (format(), deliverablePath (format()), error);
        ASSERT_NE (library, nullptr) << error;
        instance = library->createInstance();
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        // A drag's button is let go whatever happened.
        if (opening().holdsTheButton)
            playXdotoolWithoutIdle ({ "mouseup", "1" });
        instance.reset();
        library.reset();
    }

    Format format() const { return std::get<0> (GetParam()); }
    const Opening& opening() const { return openings[std::get<1> (GetParam())]; }
    CloseOrder order() const { return std::get<2> (GetParam()); }

    /** The current preset becomes a preset file of the library. */
    void makePresetCurrent()
    {
        const auto preset = dataHome.path() / "Quillmoore/Presets/Cantiflora/Live/Warm Pipes.qmp";
        std::filesystem::create_directories (preset.parent_path());
        std::ofstream (preset) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_SETTINGS Version=\"2.0.0\" Volume=\"0.4\"/>\n";
        const auto state = withPreset (instance->saveState(), preset.string());
        ASSERT_FALSE (state.empty());
        instance->loadState (state);
    }

    /** Plays one step, the editor's window put in for "EDITOR". */
    bool play (std::vector<std::string> step, unsigned long editorWindow)
    {
        std::replace (step.begin(), step.end(), std::string ("EDITOR"), std::to_string (editorWindow));
        return playXdotool (*instance, step, 100);
    }

    /** The windows shown now that were not there before the test. */
    std::vector<unsigned long> newWindows()
    {
        auto shown = probe.shownTopLevelWindows();
        shown.erase (std::remove_if (shown.begin(), shown.end(), [this] (unsigned long window) { return std::find (shownBefore.begin(), shownBefore.end(), window) != shownBefore.end(); }), shown.end());
        return shown;
    }

    X11EditorProbe probe;
    ScopedDataHome dataHome { "editor-close" };
    std::vector<unsigned long> shownBefore;
    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<PluginInstance> instance;
};

TEST_P (EditorCloseHostTest, LeavesNoWindowAndTheHostRuns)
{
    // Only where the leak detector is compiled in: a sanitizer's report must reach the log.
    std::optional<StderrCapture> capture;
    if (CANTIFLORA_LEAK_CHECK)
        capture.emplace();
    if (opening().needsPreset)
        makePresetCurrent();
    if (opening().trashIsBlocked)
        std::ofstream (dataHome.path() / "Trash") << "not a folder";

    // The first click goes to an editor that is on the screen.
    const auto editorWindow = openEditorOnScreen (*instance, probe);
    ASSERT_NE (editorWindow, 0u);

    // The pointer comes in from the window's corner, so the first click follows a real move onto
    // its target whatever the pointer did before.
    ASSERT_TRUE (play ({ "mousemove", "--window", "EDITOR", "4", "4" }, editorWindow));
    for (const auto& step : opening().steps)
    {
        ASSERT_TRUE (play (step, editorWindow));
    }
    if (! opening().windowTitle.empty())
    {
        // A window that closes while xdotool's search reads it (the question, as the message box
        // that follows it opens) ends that search with an X error: the search is made again.
        bool found = false;
        for (int attempt = 0; attempt < 3 && ! found; ++attempt)
            found = play ({ "search", "--sync", "--onlyvisible", "--name", "^" + opening().windowTitle + "$" }, editorWindow);
        ASSERT_TRUE (found);
    }
    if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
    {
        EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/editor-close-" + formatName (format()) + "-" + opening().name + ".png", true));
    }

    // What opening them told the host came on threads the host gave the plug-in.
    EXPECT_EQ (instance->hostContractBreaches(), "");
    switch (order())
    {
        case CloseOrder::editorThenPlugin:
            instance.reset();
            break;
        case CloseOrder::hostWindowFirst:
            instance->destroyEditorHostWindow();
            instance->closeEditorWindow();
            instance.reset();
            break;
        case CloseOrder::pluginLivesOn:
            instance->closeEditorWindow();
            // The host goes on: anything of the editor's that outlived it would show or act now.
            instance->idle (300);
            EXPECT_TRUE (newWindows().empty()) << "a window stayed while the plug-in lives on";
            instance.reset();
            break;
    }
    EXPECT_TRUE (newWindows().empty()) << "a window stayed after the plug-in was deleted";

    library.reset();
    if (capture.has_value())
    {
        const auto reports = capture->finish();
        EXPECT_EQ (reports.find ("LeakedObjectDetector"), std::string::npos) << reports;
    }
}

INSTANTIATE_TEST_SUITE_P (Openings,
                          EditorCloseHostTest,
                          testing::Combine (testing::ValuesIn (editorFormats()),
                                            testing::Range (size_t { 0 }, std::size (openings)),
                                            testing::Values (CloseOrder::editorThenPlugin, CloseOrder::hostWindowFirst, CloseOrder::pluginLivesOn)),
                          caseName);
} // namespace
} // namespace hosttest
