// The organ's open editor when the host restores a project, through both deliverables on a virtual
// X display: the window comes to show the restored values without reporting any edit to the host,
// while a preset that the musician loads from the window (a real click on Next Preset, xdotool)
// still reaches the host as edits.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace hosttest
{
namespace
{
/** Panel controls that the first page shows, each moved to the far side of where it stands. */
const char* const panelControls[] = { "Volume", "VOX II", "VOX IV", "Octave 4", "Vibrato", "Key Click", "Reverb", "Overdrive" };

class StateRestoreEditorHostTest : public EditorOrganHostTest
{
protected:
    /** The host's state with the panel controls moved; the instance keeps it. */
    std::vector<std::uint8_t> movedState()
    {
        for (const auto* name : panelControls)
            set (name, instance->parameterNormalised (indexOf (name)) < 0.5 ? 0.9 : 0.1);
        instance->takeHostEdits(); // the CLAP host hands its changes over with a flush
        return instance->saveState();
    }

    using Picture = X11EditorProbe::Picture;

    Picture picture() { return probe.grab (instance->editorHostWindow()); }

    /** What the editor shows once it has stopped painting: two looks a while apart agree. */
    Picture settledPicture()
    {
        auto last = picture();
        for (int i = 0; i < 50; ++i)
        {
            instance->idle (200);
            auto next = picture();
            if (next.pixelsDifferentFrom (last) == 0)
                break;
            last = std::move (next);
        }
        return last;
    }

    /** Runs the host until the editor shows expected, give or take at most tolerance pixels (a
        control repainted on its own is not always drawn to the last pixel as in a whole window),
        or a generous bound passes; what the host was told meanwhile is added to edits. */
    bool idleUntilPicture (const Picture& expected, int tolerance, HostEdits& edits)
    {
        for (int i = 0; i < 250; ++i)
        {
            instance->idle (20);
            edits += instance->takeHostEdits();
            if (picture().pixelsDifferentFrom (expected) <= tolerance)
                return true;
        }
        return false;
    }

    ScopedDataHome dataHome { "state-restore" };
};

TEST_P (StateRestoreEditorHostTest, TheOpenEditorFollowsARestoredStateWithoutReportingEdits)
{
    const auto fresh = instance->saveState();
    const auto moved = movedState();

    // What the editor shows of each state when it opens on it.
    openEditor();
    const auto movedPicture = settledPicture();
    instance->closeEditorWindow();
    instance->loadState (fresh);
    openEditor();
    const int apart = settledPicture().pixelsDifferentFrom (movedPicture);
    ASSERT_GT (apart, 2000) << "the moved controls must show";
    instance->takeHostEdits();

    instance->loadState (moved);
    HostEdits edits;
    const bool followed = idleUntilPicture (movedPicture, apart / 20, edits);
    EXPECT_TRUE (followed) << "the editor did not come to show the restored state";
    if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr && ! followed)
    {
        EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/editor-restored-" + formatName (GetParam()) + ".png"));
    }
    edits += instance->takeHostEdits();

    // Nor later: a restored project whose editor is open must reopen unchanged.
    instance->idle (500);
    edits += instance->takeHostEdits();

    EXPECT_EQ (edits.edits(), 0) << "gestures " << edits.gesturesBegun << "/" << edits.gesturesEnded << ", values " << edits.valuesReported;
    EXPECT_EQ (edits.displayUpdates, 0) << "a display update makes some hosts take the project for changed";
    EXPECT_EQ (edits.dirtyMarks, 0);
    EXPECT_EQ (instance->saveState(), moved);
}

TEST_P (StateRestoreEditorHostTest, APresetLoadedFromTheEditorReachesTheHostAsEdits)
{
    // The moved panel as the library's one preset: the body of a preset file is the state XML.
    const auto moved = movedState();
    const double volumeInPreset = instance->parameterNormalised (indexOf ("Volume"));
    const auto preset = dataHome.path() / "Quillmoore/Presets/Cantiflora/Live/Moved.qmp";
    std::filesystem::create_directories (preset.parent_path());
    constexpr std::size_t chunkHeader = 8; // "VC2!" and the text's length; a zero ends the text
    ASSERT_GT (moved.size(), chunkHeader + 1);
    std::ofstream (preset) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           << std::string (moved.begin() + chunkHeader, moved.end() - 1) << "\n";

    freshInstance();
    const int volume = indexOf ("Volume");
    const double volumeBefore = instance->parameterNormalised (volume);
    openEditor();
    instance->takeHostEdits();

    // Next Preset lies at 321, 49 in the window, below Prev Preset; from no preset of the library
    // it steps to the first.
    ASSERT_TRUE (play ({ "mousemove", "--window", std::to_string (editorWindow), "327", "54", "click", "1" }));
    // The preset's values come as edits: each gesture begun is ended.
    HostEdits edits;
    for (int i = 0; i < 500 && (instance->parameterNormalised (volume) == volumeBefore || edits.valuesReported == 0 || edits.gesturesBegun == 0 || edits.gesturesBegun != edits.gesturesEnded); ++i)
    {
        instance->idle (20);
        edits += instance->takeHostEdits();
    }

    EXPECT_NEAR (instance->parameterNormalised (volume), volumeInPreset, 1.0e-6);
    EXPECT_GT (edits.valuesReported, 0);
    EXPECT_GT (edits.gesturesBegun, 0);
    EXPECT_EQ (edits.gesturesBegun, edits.gesturesEnded);
}

INSTANTIATE_TEST_SUITE_P (Formats, StateRestoreEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
