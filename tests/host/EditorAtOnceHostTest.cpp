// The first organ of a process with its editor opened the moment the organ is made, while its skin
// is still being decoded: the editor shows the whole skin, the very picture of the same editor
// opened again once every image is in place; with stored brightness and a larger window, the
// adjusted skin. Writes editor-at-once-<format>[-stored].png to CANTIFLORA_SNAPSHOT_DIR for a
// person to look at.
#include "ScopedDataHome.h"
#include "ScreenPixels.h"
#include "SettledEditorHostFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

namespace hosttest
{
namespace
{
class EditorAtOnceHostTest : public SettledEditorHostTest
{
protected:
    void showsTheWholeSkinAtOnce (const std::string& snapshotName, std::pair<int, int> size)
    {
        ASSERT_TRUE (screen.isValid());
        // SetUp made the process's first organ a moment ago: its skin is still being decoded.
        openEditor();
        ASSERT_EQ (instance->editorSize(), size);
        const auto atOnce = settledPicture();
        ASSERT_FALSE (atOnce.empty());
        if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
        {
            EXPECT_TRUE (probe.savePng (editorWindow, std::string (folder) + "/editor-at-once-" + formatName (GetParam()) + snapshotName + ".png"));
        }

        // The reference: the same editor opened again, from a skin that is whole by now.
        instance->closeEditorWindow();
        openEditor();
        std::vector<std::uint32_t> reference;
        EXPECT_TRUE (idleUntil ([&] {
            reference = editorPixels();
            return differingPixels (reference, atOnce) == 0;
        })) << differingPixels (reference, atOnce)
            << " pixels differ from the editor opened again";
    }

    ScopedDataHome dataHome { "editor-at-once" };
};

/** The same with a brighter, less contrasted skin and the window at one and a half times its size
    (all of it on the test display) stored in the product settings before the organ is made. */
class EditorAtOnceStoredOptionsHostTest : public EditorAtOnceHostTest
{
protected:
    void SetUp() override
    {
        const auto settings = dataHome.path() / "Quillmoore" / "Settings";
        std::filesystem::create_directories (settings);
        std::ofstream (settings / "Cantiflora.qms") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                       "<Cantiflora_GLOBAL_SETTINGS WindowSize=\"1.5\" Brightness=\"0.15\" Contrast=\"-0.1\"/>\n";
        EditorAtOnceHostTest::SetUp();
    }
};
} // namespace

TEST_P (EditorAtOnceHostTest, AnEditorOpenedAsTheFirstOrganIsMadeShowsTheWholeSkin)
{
    showsTheWholeSkinAtOnce ("", { 900, 626 });
}

TEST_P (EditorAtOnceStoredOptionsHostTest, AnEditorOpenedAsTheFirstOrganIsMadeShowsTheWholeAdjustedSkin)
{
    showsTheWholeSkinAtOnce ("-stored", { 1350, 939 });
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorAtOnceHostTest, testing::ValuesIn (editorFormats()), formatLabel);
INSTANTIATE_TEST_SUITE_P (Formats, EditorAtOnceStoredOptionsHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace hosttest
