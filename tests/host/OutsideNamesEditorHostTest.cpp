// A preset library holding names that are not UTF-8, as an old archive tool unpacks them (a preset
// and a bank named in Latin-1), through both deliverables on a virtual X display: the editor
// opens, the library's scan leaves those names out, and the top bar's Next Preset (a real click,
// xdotool) steps through the other presets. The AddressSanitizer run shows that nothing reads or
// writes past a name.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace hosttest
{
namespace
{
class OutsideNamesEditorHostTest : public EditorOrganHostTest
{
protected:
    static void writePreset (const std::filesystem::path& file, const char* volume)
    {
        std::filesystem::create_directories (file.parent_path());
        std::ofstream (file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_SETTINGS Version=\"2.0.0\" Volume=\"" << volume << "\"/>\n";
    }

    /** Clicks Next Preset (at 321, 49 in the window, 21 by 12) and waits for Volume to reach
        expected; returns the value it has then. */
    double nextPresetsVolume (double expected)
    {
        const int volume = indexOf ("Volume");
        EXPECT_TRUE (play ({ "mousemove", "--window", std::to_string (editorWindow), "331", "55", "click", "1" }));
        idleUntil ([&] { return std::abs (instance->parameterNormalised (volume) - expected) <= 0.005; });
        return instance->parameterNormalised (volume);
    }

    ScopedDataHome dataHome { "outside-names" };
};

TEST_P (OutsideNamesEditorHostTest, NamesInLatin1AreLeftOutAndTheOtherPresetsStepInTurn)
{
    // The names' own bytes: "à" and "é" are single bytes (0xE0, 0xE9) in Latin-1.
    const auto presets = dataHome.path() / "Quillmoore/Presets/Cantiflora";
    writePreset (presets / "Orgues/Bourdon.qmp", "0.23");
    writePreset (presets / "Orgues/Orgue \xe0 tirettes, registration de base.qmp", "0.52");
    writePreset (presets / "Orgues/Plein jeu.qmp", "0.71");
    writePreset (presets / "R\xe9glages \xe0 l'ancienne/Cromorne.qmp", "0.94");

    openEditor();

    // From no preset, the first of the list; then the next, past the one named in Latin-1; then
    // round to the first again, past the bank named in Latin-1.
    EXPECT_NEAR (nextPresetsVolume (0.23), 0.23, 0.005);
    EXPECT_NEAR (nextPresetsVolume (0.71), 0.71, 0.005);
    EXPECT_NEAR (nextPresetsVolume (0.23), 0.23, 0.005);
}

INSTANTIATE_TEST_SUITE_P (Formats, OutsideNamesEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
