// Deleting the current preset through both deliverables on a virtual X display: a real click on
// the top bar's Delete Preset button (xdotool), Return on the question that follows, and the
// preset file is in the freedesktop trash under the data home with its info, and no longer the
// current preset.
#include "EditorOrganHostFixture.h"
#include "HostChunkAttributes.h"
#include "ScopedDataHome.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace hosttest
{
namespace
{
std::string readText (const std::filesystem::path& file)
{
    std::ifstream in (file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PresetDeleteEditorHostTest : public EditorOrganHostTest
{
protected:
    ScopedDataHome dataHome { "preset-delete" };
};

TEST_P (PresetDeleteEditorHostTest, TheCurrentPresetDeletedWithRealClicksIsInTheTrash)
{
    const auto preset = dataHome.path() / "Quillmoore/Presets/Cantiflora/Live/Warm Pipes.qmp";
    std::filesystem::create_directories (preset.parent_path());
    std::ofstream (preset) << "<CANTIFLORA/>";
    const auto state = withPreset (instance->saveState(), preset.string());
    ASSERT_FALSE (state.empty());
    // The VST2 wrapper answers nothing on a chunk; the state read back shows it was taken.
    instance->loadState (state);
    const auto loaded = instance->saveState();
    ASSERT_NE (std::string (loaded.begin(), loaded.end()).find (preset.string()), std::string::npos);

    openEditor();

    // The Delete Preset button lies at 577, 35 and is 31 by 25 in the window.
    ASSERT_TRUE (play ({ "mousemove", "--window", std::to_string (editorWindow), "592", "47", "click", "1" }, 100));
    // The question's own window takes the keys once it is on screen (focus cannot go to a window
    // not yet mapped); Return answers "OK".
    ASSERT_TRUE (play ({ "search", "--sync", "--onlyvisible", "--name", "^Delete Preset$", "windowfocus", "--sync" }, 100));
    if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
    {
        instance->idle (300); // the question paints itself on the next message-loop turns
        EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/editor-delete-preset-" + formatName (GetParam()) + ".png", true));
    }
    ASSERT_TRUE (play ({ "key", "Return" }, 100));
    EXPECT_TRUE (idleUntil ([&] { return ! std::filesystem::exists (preset); }));
    // The trashed preset is no longer the current one: the preset box shows none, and the state
    // the host saves names no preset.
    const auto afterDelete = instance->saveState();
    const std::string afterText (afterDelete.begin(), afterDelete.end());
    EXPECT_NE (afterText.find (" Preset=\"\""), std::string::npos) << afterText;
    EXPECT_EQ (afterText.find ("Warm Pipes"), std::string::npos);
    if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
    {
        instance->idle (300);
        EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/editor-after-delete-" + formatName (GetParam()) + ".png"));
    }
    const auto trash = dataHome.path() / "Trash";
    EXPECT_EQ (readText (trash / "files/Warm Pipes.qmp"), "<CANTIFLORA/>");
    const auto info = readText (trash / "info/Warm Pipes.qmp.trashinfo");
    EXPECT_EQ (info.rfind ("[Trash Info]\nPath=" + dataHome.path().string() + "/Quillmoore/Presets/Cantiflora/Live/Warm%20Pipes.qmp\nDeletionDate=", 0), 0u) << info;
}

INSTANTIATE_TEST_SUITE_P (Formats, PresetDeleteEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
