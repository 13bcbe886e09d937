// The "QM-AccelerateGUI" option on a display whose OpenGL is drawn in software (the test's Xvfb,
// whose GLX is Mesa's llvmpipe), through both deliverables: the editor paints with the framework's
// renderer (no OpenGL context's window inside its own), shows the very picture it shows with the
// option off, and the option stays saved as the user left it. Writes editor-accelerated-<format>.png
// to CANTIFLORA_SNAPSHOT_DIR for a person to look at.
#include "ScopedDataHome.h"
#include "ScreenPixels.h"
#include "SettledEditorHostFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace hosttest
{
namespace
{
class AccelerationEditorHostTest : public SettledEditorHostTest
{
protected:
    void SetUp() override
    {
        // Saved before the organ is made, as a user who switched it on in an earlier session.
        writeSharedSettings ("1");
        SettledEditorHostTest::SetUp();
    }

    std::filesystem::path sharedSettings() const { return dataHome.path() / "Quillmoore" / "Settings" / "Quillmoore.qms"; }

    void writeSharedSettings (const char* acceleration) const
    {
        std::filesystem::create_directories (sharedSettings().parent_path());
        std::ofstream (sharedSettings()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QUILLMOORE_GLOBAL_SETTINGS QM-AccelerateGUI=\"" << acceleration << "\"/>\n";
    }

    std::string sharedSettingsText() const
    {
        std::ifstream in (sharedSettings());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ScopedDataHome dataHome { "editor-acceleration" };
};
} // namespace

TEST_P (AccelerationEditorHostTest, WithTheOptionOnASoftwareOpenGLLeavesThePaintingToTheFramework)
{
    ASSERT_TRUE (screen.isValid());
    openEditor();
    const auto accelerated = settledPicture();
    ASSERT_FALSE (accelerated.empty());
    // An attached context paints into a window of its own inside the editor's.
    EXPECT_EQ (probe.childOf (editorWindow), 0u) << "the editor paints through OpenGL";
    if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
    {
        EXPECT_TRUE (probe.savePng (editorWindow, std::string (folder) + "/editor-accelerated-" + formatName (GetParam()) + ".png"));
    }
    instance->closeEditorWindow();
    EXPECT_NE (sharedSettingsText().find ("QM-AccelerateGUI=\"1\""), std::string::npos) << sharedSettingsText();

    // The reference: the same editor with the option off.
    writeSharedSettings ("0");
    openEditor();
    std::vector<std::uint32_t> reference;
    EXPECT_TRUE (idleUntil ([&] {
        reference = editorPixels();
        return differingPixels (reference, accelerated) == 0;
    })) << differingPixels (reference, accelerated)
        << " pixels differ from the editor with the option off";
}

INSTANTIATE_TEST_SUITE_P (Formats, AccelerationEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace hosttest
