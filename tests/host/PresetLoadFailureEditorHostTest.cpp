// A preset that cannot be loaded, stepped onto with the top bar's Next Preset (a real click,
// xdotool) through both deliverables on a virtual X display: a bank holds a good preset, then one
// whose text another program wrote in Latin-1 without saying so, then one in Latin-1 that says so
// (encoding="ISO-8859-1"). Next onto the second leaves the sound (rendered and measured), the
// name in the preset box and the state the host saves as they were, tells the host nothing, and
// puts up a message box; Next again loads the third, named "C Prélude".
#include "EditorOrganHostFixture.h"
#include "HostChunkAttributes.h"
#include "ScopedDataHome.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace hosttest
{
namespace
{
double rms (const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const float s : samples)
        sum += static_cast<double> (s) * static_cast<double> (s);
    return std::sqrt (sum / static_cast<double> (samples.size()));
}

class PresetLoadFailureEditorHostTest : public EditorOrganHostTest
{
protected:
    static constexpr int blockSize = 480;

    /** The state of a plain organ (one bus, one footage, a short release) at volume as the body of
        a preset: the host chunk's XML text, with extra put inside its root. */
    std::string plainState (const std::string& volume, const std::string& extra)
    {
        plainOrgan();
        set ("Leakage", 0.0);
        set ("Release", 0.05);
        instance->takeHostEdits(); // the CLAP host hands its changes over with a flush
        const auto chunk = instance->saveState();
        constexpr std::size_t header = 8; // "VC2!" and the text's length; a zero ends the text
        std::string text (chunk.begin() + header, chunk.end() - 1);
        const std::string key = " Volume=\"";
        const auto valueStart = text.find (key) + key.size();
        text.replace (valueStart, text.find ('"', valueStart) - valueStart, volume);
        const auto close = text.rfind ("/>");
        return text.substr (0, close) + ">" + extra + "</Cantiflora_SETTINGS>\n";
    }

    static void write (const std::filesystem::path& file, const std::string& bytes)
    {
        std::filesystem::create_directories (file.parent_path());
        std::ofstream (file, std::ios::binary) << bytes;
    }

    /** The level of a held middle C once it has settled. */
    double level()
    {
        render (10, blockSize, { noteOn (60) });
        const auto held = render (20, blockSize);
        render (10, blockSize, { noteOff (60) });
        return rms (held[0]);
    }

    /** Clicks Next Preset (at 321, 49 in the window, 21 by 12). */
    void clickNextPreset()
    {
        ASSERT_TRUE (play ({ "mousemove", "--window", std::to_string (editorWindow), "331", "55", "click", "1" }));
    }

    /** The preset box (342, 35, 202 by 25 in the window) as the editor shows it now. */
    std::vector<unsigned char> presetBoxPixels()
    {
        const auto picture = probe.grab (instance->editorHostWindow());
        std::vector<unsigned char> pixels;
        for (int y = 35; y < 60 && y < picture.height; ++y)
            for (int x = 342; x < 544 && x < picture.width; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels.push_back (picture.rgb[static_cast<std::size_t> ((y * picture.width + x) * 3 + c)]);
        return pixels;
    }

    static bool messageBoxShown() { return playXdotoolWithoutIdle ({ "search", "--onlyvisible", "--name", "^Load Preset$" }); }

    void snapshot (const std::string& name)
    {
        if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
        {
            instance->idle (300); // a box paints itself on the next turns of the message loop
            EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/" + name + "-" + formatName (GetParam()) + ".png", true));
        }
    }

    ScopedDataHome dataHome { "preset-load-failure" };
};

TEST_P (PresetLoadFailureEditorHostTest, NextOntoAPresetThatCannotBeLoadedKeepsSoundAndNameAndTellsWhy)
{
    const auto bank = dataHome.path() / "Quillmoore/Presets/Cantiflora/Live";
    const auto good = bank / "A Good.qmp";
    const auto notUtf8 = bank / "B Latin.qmp";
    const auto declared = bank / "C Pr\xc3\xa9lude.qmp"; // the file name itself is UTF-8
    write (good, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + plainState ("0.23", "<PresetMetadata author=\"Am\xc3\xa9lie\"/>"));
    write (notUtf8, "<?xml version=\"1.0\"?>\n" + plainState ("0.71", "<PresetMetadata author=\"Am\xe9lie\"/>"));
    write (declared, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + plainState ("0.52", "<PresetMetadata author=\"Am\xe9lie\"/>"));

    const int volume = indexOf ("Volume");
    ASSERT_TRUE (instance->prepare (48000.0, blockSize));
    openEditor();
    const auto noPresetShown = presetBoxPixels();

    // From no preset, the first of the bank.
    clickNextPreset();
    ASSERT_TRUE (idleUntil ([&] { return std::abs (instance->parameterNormalised (volume) - 0.23) <= 0.005; }));
    ASSERT_TRUE (idleUntil ([&] { return presetBoxPixels() != noPresetShown; })) << "the box names the preset";
    const auto goodShown = presetBoxPixels();
    const double goodLevel = level();
    ASSERT_GT (goodLevel, 1.0e-3);
    instance->takeHostEdits();

    // Next onto the preset that is not UTF-8: refused, and the user is told in a box of its own.
    clickNextPreset();
    ASSERT_TRUE (play ({ "search", "--sync", "--onlyvisible", "--name", "^Load Preset$" }, 100)) << "no message box";
    snapshot ("editor-preset-not-loaded");
    EXPECT_NEAR (instance->parameterNormalised (volume), 0.23, 0.005);
    EXPECT_NEAR (level() / goodLevel, 1.0, 0.02) << "the sound stays the first preset's";
    const auto state = instance->saveState();
    EXPECT_EQ (attribute (state, "Preset"), good.string()) << "the state the host saves names the preset that sounds";
    const auto edits = instance->takeHostEdits();
    EXPECT_EQ (edits.edits(), 0);
    EXPECT_EQ (edits.displayUpdates, 0);
    EXPECT_EQ (edits.valueRescans, 0);
    EXPECT_EQ (edits.dirtyMarks, 0) << "nothing changed that the project saves";

    // Return answers the box; the preset box still names the preset that sounds.
    ASSERT_TRUE (play ({ "search", "--sync", "--onlyvisible", "--name", "^Load Preset$", "windowfocus", "--sync" }, 100));
    ASSERT_TRUE (play ({ "key", "Return" }, 100));
    ASSERT_TRUE (idleUntil ([] { return ! messageBoxShown(); }));
    EXPECT_TRUE (idleUntil ([&] { return presetBoxPixels() == goodShown; })) << "the box names the preset that sounds";

    // Next again goes on past it to the preset that declares ISO-8859-1, which loads.
    clickNextPreset();
    ASSERT_TRUE (idleUntil ([&] { return std::abs (instance->parameterNormalised (volume) - 0.52) <= 0.005; }));
    // The chunk's XML writes a letter beyond ASCII as a character reference.
    auto declaredInChunk = declared.string();
    declaredInChunk.replace (declaredInChunk.find ("\xc3\xa9"), 2, "&#233;");
    EXPECT_EQ (attribute (instance->saveState(), "Preset"), declaredInChunk);
    EXPECT_GT (instance->takeHostEdits().valuesReported, 0) << "a preset that loads comes as edits";
    EXPECT_GT (level() / goodLevel, 1.2) << "its louder volume sounds";
    EXPECT_TRUE (idleUntil ([&] { return presetBoxPixels() != goodShown; })) << "the box names it";
    EXPECT_FALSE (messageBoxShown());
    snapshot ("editor-latin1-preset-loaded");
}

INSTANTIATE_TEST_SUITE_P (Formats, PresetLoadFailureEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
