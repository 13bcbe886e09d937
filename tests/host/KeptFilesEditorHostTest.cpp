// Files of the organ's own that it could not read, met by a user's hand in the editor of both
// deliverables on a virtual X display (xdotool): a drag of the corner grip saves the window's size
// over a settings file holding one Latin-1 byte, and a click on a preset's star saves the
// favourites over a favourites file holding one. Each file's bytes survive beside the new file
// that holds the change; the bell tells the settings file as soon as the organ reads it and then
// opens on what became of it; a MIDI-learn file it could not read is told when the editor opens.
// A save that cannot be made is told by the bell too, and a link to nothing in the file's place
// gets no file from the organ and is kept aside.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace hosttest
{
namespace
{
std::string readBytes (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes (const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary | std::ios::trunc) << bytes;
}

class KeptFilesEditorHostTest : public EditorOrganHostTest
{
protected:
    std::filesystem::path settingsFolder() const { return dataHome.path() / "Quillmoore" / "Settings"; }

    std::vector<std::string> moveTo (int x, int y) const { return { "mousemove", "--window", std::to_string (editorWindow), std::to_string (x), std::to_string (y) }; }

    bool clickAt (int x, int y)
    {
        auto commands = moveTo (x, y);
        commands.insert (commands.end(), { "click", "1" });
        return play (commands, 100);
    }

    /** Drags from (x, y) by (dx, dy) in steps, as a hand does. */
    bool drag (int x, int y, int dx, int dy) { return play (handDrag (std::to_string (editorWindow), x, y, dx, dy)); }

    void savePicture (const std::string& name)
    {
        if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
        {
            EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/" + name + "-" + formatName (GetParam()) + ".png"));
        }
    }

    /** Pixels of the bell's red badge (0xe74f47) in its place beside the bell (782, 34, 10 by 20
        in the window) at the editor's scale. */
    int badgePixels (double scale)
    {
        const auto picture = probe.grab (instance->editorHostWindow());
        const auto at = [scale] (int v) { return static_cast<int> (v * scale); };
        int count = 0;
        for (int y = at (34); y < at (54) && y < picture.height; ++y)
        {
            for (int x = at (782); x < at (792) && x < picture.width; ++x)
            {
                const auto* rgb = &picture.rgb[static_cast<size_t> ((y * picture.width + x) * 3)];
                constexpr int near = 24;
                count += std::abs (rgb[0] - 0xe7) < near && std::abs (rgb[1] - 0x4f) < near && std::abs (rgb[2] - 0x47) < near ? 1 : 0;
            }
        }
        return count;
    }

    /** A handful of pixels: the badge is 10 by 20 at the smallest scale. */
    static constexpr int badgeShown = 40;

    ScopedDataHome dataHome { "kept-files" };
};

TEST_P (KeptFilesEditorHostTest, AGripDragKeepsASettingsFileItCouldNotRead)
{
    // The organ's options, its MIDI channel and case sound among them, beside a samples path that
    // an older tool wrote in Latin-1; the organ made now reads the file as if it were not there.
    const auto settings = settingsFolder() / "Cantiflora.qms";
    const std::string refused = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_GLOBAL_SETTINGS CaseSound=\"0\" CustomSamplesPath=\"/samples/Caf\xe9\" MIDIchannel=\"3\"/>\n";
    writeBytes (settings, refused);
    freshInstance();
    openEditor();
    ASSERT_EQ (instance->editorSize(), std::make_pair (900, 626));
    EXPECT_TRUE (idleUntil ([&] { return badgePixels (1.0) > badgeShown; })) << "the bell tells it before any save";

    // The corner grip (18 by 18 pixels), dragged half as large again along the diagonal.
    constexpr int gripMiddle = 9;
    ASSERT_TRUE (drag (900 - gripMiddle, 626 - gripMiddle, 450, 313));
    const auto kept = settings.string() + ".unreadable-1";
    EXPECT_TRUE (idleUntil ([&] { return readBytes (settings).find ("WindowSize=\"1.5\"") != std::string::npos; })) << readBytes (settings);
    EXPECT_EQ (readBytes (kept), refused) << "the file's bytes survive";
    EXPECT_FALSE (std::filesystem::exists (settings.string() + ".unreadable-2"));

    // The bell (at 770, 37 in the window, 20 by 20) opens on what became of the file.
    ASSERT_TRUE (idleUntil ([&] { return instance->editorSize() == std::make_pair (1350, 939); }));
    const auto before = probe.grab (instance->editorHostWindow());
    ASSERT_TRUE (clickAt (780 * 3 / 2, 47 * 3 / 2));
    EXPECT_TRUE (idleUntil ([&] { return probe.grab (instance->editorHostWindow()).pixelsDifferentFrom (before) > 20000; })) << "the bell's list does not open";
    instance->idle (200); // the list fades in
    savePicture ("editor-kept-settings-file");
}

TEST_P (KeptFilesEditorHostTest, AStarClickKeepsAFavouritesFileItCouldNotRead)
{
    const auto bank = dataHome.path() / "Quillmoore" / "Presets" / "Cantiflora" / "User";
    for (const char* name : { "Bright", "Dark" })
        writeBytes (bank / (std::string (name) + ".qmp"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_SETTINGS Version=\"2.0.0\" Volume=\"0.5\"/>\n");
    // Three favourites, one of them named with a Latin-1 letter.
    const auto favourites = settingsFolder() / "Cantiflora.fav";
    const std::string refused = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillmoorePresetFavorites>\r\n  <Preset path=\"User/Dark.qmp\"/>\r\n"
                                "  <Preset path=\"User/Caf\xe9.qmp\"/>\r\n  <Preset path=\"Jazz/Blue.qmp\"/>\r\n</QuillmoorePresetFavorites>\r\n";
    writeBytes (favourites, refused);
    openEditor();

    // The preset box opens the browser; the star of its first row (Bright) lies at 380, 184.
    const auto panel = probe.grab (instance->editorHostWindow());
    ASSERT_TRUE (clickAt (442, 47));
    ASSERT_TRUE (idleUntil ([&] { return probe.grab (instance->editorHostWindow()).pixelsDifferentFrom (panel) > 20000; })) << "the browser does not open";
    ASSERT_TRUE (clickAt (380, 184));

    EXPECT_TRUE (idleUntil ([&] { return std::filesystem::exists (favourites.string() + ".unreadable-1"); }));
    EXPECT_EQ (readBytes (favourites.string() + ".unreadable-1"), refused) << "the file's bytes survive";
    EXPECT_EQ (readBytes (favourites),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillmoorePresetFavorites>\r\n  <Preset path=\"User/Bright.qmp\"/>\r\n</QuillmoorePresetFavorites>\r\n");
    instance->idle (200); // the star repaints
    savePicture ("editor-kept-favourites-file");
}

TEST_P (KeptFilesEditorHostTest, ASettingsSaveThatCannotBeMadeIsToldByTheBell)
{
    // A folder where the settings file's lock file goes: the size the grip drag saves cannot be.
    const auto settings = settingsFolder() / "Cantiflora.qms";
    writeBytes (settingsFolder() / ".torvel-Cantiflora.qms.lock" / "notes", "");
    freshInstance();
    openEditor();
    ASSERT_TRUE (idleUntil ([&] { return badgePixels (1.0) == 0; })) << "nothing to tell yet";

    constexpr int gripMiddle = 9;
    ASSERT_TRUE (drag (900 - gripMiddle, 626 - gripMiddle, 450, 313));
    ASSERT_TRUE (idleUntil ([&] { return instance->editorSize() == std::make_pair (1350, 939); }));
    EXPECT_TRUE (idleUntil ([&] { return badgePixels (1.5) > badgeShown; })) << "the failed save is told";
    EXPECT_FALSE (std::filesystem::exists (settings));

    const auto before = probe.grab (instance->editorHostWindow());
    ASSERT_TRUE (clickAt (780 * 3 / 2, 47 * 3 / 2));
    EXPECT_TRUE (idleUntil ([&] { return probe.grab (instance->editorHostWindow()).pixelsDifferentFrom (before) > 20000; })) << "the bell's list does not open";
    instance->idle (200); // the list fades in
    savePicture ("editor-unsaved-settings-file");
}

TEST_P (KeptFilesEditorHostTest, ALinkToNothingGetsNoFileFromTheOrganAndAGripDragKeepsItAside)
{
    // The settings file is a link into a folder that exists, outside the data folder, to a file
    // that does not.
    const auto settings = settingsFolder() / "Cantiflora.qms";
    const auto target = dataHome.path() / "elsewhere" / "Cantiflora.qms";
    std::filesystem::create_directories (target.parent_path());
    std::filesystem::create_directories (settingsFolder());
    ASSERT_FALSE (std::filesystem::exists (std::filesystem::symlink_status (settings))) << "the organ made a settings file only by reading its settings";
    std::filesystem::create_symlink (target, settings);
    freshInstance();
    openEditor();
    EXPECT_FALSE (std::filesystem::exists (target)) << "opening the organ creates no file through the link";

    constexpr int gripMiddle = 9;
    ASSERT_TRUE (drag (900 - gripMiddle, 626 - gripMiddle, 450, 313));
    EXPECT_TRUE (idleUntil ([&] { return readBytes (settings).find ("WindowSize=\"1.5\"") != std::string::npos; }));
    EXPECT_FALSE (std::filesystem::is_symlink (settings)) << "a file of its own";
    EXPECT_FALSE (std::filesystem::exists (target)) << "nothing written through the link";
    EXPECT_TRUE (std::filesystem::is_symlink (settings.string() + ".unreadable-1")) << "the link is kept aside";
}

TEST_P (KeptFilesEditorHostTest, AMidiLearnFileItCouldNotReadIsToldWhenTheEditorOpens)
{
    // Two bindings and a third named with a Latin-1 letter: the organ binds nothing from it and
    // writes nothing over it, and says so before any controller is learnt.
    const auto map = settingsFolder() / "Cantiflora.qma";
    const std::string refused = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Cantiflora_MidiLearn VibratoAmount=\"12\" Volume=\"7\" Caf\xe9=\"9\"/>\r\n";
    writeBytes (map, refused);
    freshInstance();
    openEditor();
    EXPECT_TRUE (idleUntil ([&] { return badgePixels (1.0) > badgeShown; })) << "the bell tells it";
    EXPECT_EQ (readBytes (map), refused) << "reading changes nothing";

    const auto before = probe.grab (instance->editorHostWindow());
    ASSERT_TRUE (clickAt (780, 47));
    EXPECT_TRUE (idleUntil ([&] { return probe.grab (instance->editorHostWindow()).pixelsDifferentFrom (before) > 10000; })) << "the bell's list does not open";
    instance->idle (200); // the list fades in
    savePicture ("editor-unreadable-midi-learn-file");
}

INSTANTIATE_TEST_SUITE_P (Formats, KeptFilesEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
