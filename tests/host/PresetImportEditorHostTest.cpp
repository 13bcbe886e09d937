// Importing a preset archive through both deliverables on a virtual X display, at the editor's own
// size and at twice it: a real click on the top bar's preset box opens the browser, a real click
// on its "Import presets" button puts up the desktop's file dialog (a stand-in "zenity" on $PATH
// answers with the archive, as a user picks it there), and the browser's status line, beside its
// title, tells what the import did, an encrypted preset it skipped included, still once the
// library has been read again. Names too long for the file system are shortened on the way.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"
#include "support/ScopedEnvironment.h"
#include "support/ZipCrc32.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace hosttest
{
namespace
{
/** One entry of a stored (uncompressed) zip archive. */
struct StoredEntry
{
    std::string name;
    std::string data;
    bool encrypted = false;
};

/** Writes entries as a zip archive made on Unix, every entry stored. */
void writeStoredZip (const std::filesystem::path& file, const std::vector<StoredEntry>& entries)
{
    std::string out, directory;
    const auto put16 = [] (std::string& s, std::uint32_t value) {
        s += static_cast<char> (value & 0xff);
        s += static_cast<char> ((value >> 8) & 0xff);
    };
    const auto put32 = [&put16] (std::string& s, std::uint32_t value) {
        put16 (s, value & 0xffff);
        put16 (s, value >> 16);
    };
    constexpr std::uint32_t madeOnUnix = (3u << 8) | 30u, version = 20, encryptedFlag = 1;
    constexpr std::uint32_t dosTime = 0x6000, dosDate = 0x5a21, plainFileMode = 0100644u << 16;

    for (const auto& entry : entries)
    {
        const auto offset = static_cast<std::uint32_t> (out.size());
        const auto shared = [&] (std::string& s) {
            put16 (s, version);
            put16 (s, entry.encrypted ? encryptedFlag : 0);
            put16 (s, 0);
            put16 (s, dosTime);
            put16 (s, dosDate);
            put32 (s, testsupport::zipCrc32 (entry.data));
            put32 (s, static_cast<std::uint32_t> (entry.data.size()));
            put32 (s, static_cast<std::uint32_t> (entry.data.size()));
            put16 (s, static_cast<std::uint32_t> (entry.name.size()));
            put16 (s, 0);
        };
        put32 (out, 0x04034b50);
        shared (out);
        out += entry.name + entry.data;

        put32 (directory, 0x02014b50);
        put16 (directory, madeOnUnix);
        shared (directory);
        put16 (directory, 0);
        put16 (directory, 0);
        put16 (directory, 0);
        put32 (directory, plainFileMode);
        put32 (directory, offset);
        directory += entry.name;
    }
    const auto directoryStart = static_cast<std::uint32_t> (out.size());
    out += directory;
    put32 (out, 0x06054b50);
    put16 (out, 0);
    put16 (out, 0);
    put16 (out, static_cast<std::uint32_t> (entries.size()));
    put16 (out, static_cast<std::uint32_t> (entries.size()));
    put32 (out, static_cast<std::uint32_t> (directory.size()));
    put32 (out, directoryStart);
    put16 (out, 0);

    std::filesystem::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary) << out;
}

class PresetImportEditorHostTest : public EditorOrganHostTest
{
protected:
    /** The editor's size as a multiple of 900 by 626. */
    virtual int scale() const { return 1; }

    /** A point or length of the 900 by 626 window in the editor's pixels. */
    int at (int windowPixels) const { return windowPixels * scale(); }

    std::vector<std::string> clickAt (int x, int y) const { return { "mousemove", "--window", std::to_string (editorWindow), std::to_string (at (x)), std::to_string (at (y)), "click", "1" }; }

    /** The columns of area (in the window's 900 by 626 pixels) in which some pixel is drawn over
        the light panel: [first, last], or nothing when none is. */
    std::optional<std::pair<int, int>> inkColumns (const X11EditorProbe::Picture& picture, int x, int y, int width, int height) const
    {
        constexpr int panel[3] = { 0xf7, 0xf7, 0xf4 };
        constexpr int tolerance = 40;
        std::optional<std::pair<int, int>> columns;
        for (int row = at (y); row < at (y + height) && row < picture.height; ++row)
            for (int column = at (x); column < at (x + width) && column < picture.width; ++column)
            {
                const auto* pixel = &picture.rgb[static_cast<std::size_t> ((row * picture.width + column) * 3)];
                if (std::abs (pixel[0] - panel[0]) + std::abs (pixel[1] - panel[1]) + std::abs (pixel[2] - panel[2]) <= tolerance)
                    continue;
                columns = columns ? std::pair<int, int> { std::min (columns->first, column), std::max (columns->second, column) } : std::pair<int, int> { column, column };
            }
        return columns;
    }

    /** True when the pixel at x, y of the window shows the light panel. */
    bool showsPanelAt (const X11EditorProbe::Picture& picture, int x, int y) const { return ! inkColumns (picture, x, y, 1, 1).has_value() && picture.width > at (x); }

    void saveSnapshot (const std::string& name)
    {
        const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR");
        if (folder == nullptr)
            return;
        EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/" + name + "-" + formatName (GetParam()) + (scale() == 2 ? "-2x" : "") + ".png"));
    }

    static constexpr const char* goodPreset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_SETTINGS Version=\"2.0.0\" Volume=\"0.4\"/>\n";

    /** The import of an archive of a bank with a good preset and an encrypted one through real
        clicks, and what the status line shows of it. */
    void importAndSeeTheStatusLine() { importAndSeeTheStatusLine ({ { "Bank/Good.qmp", goodPreset }, { "Bank/Secret.qmp", "scrambled", true } }, "Bank", { "Good.qmp" }); }

    /** The import of entries through real clicks: the bank folder of that name holds the presets
        named, and the status line tells what the import did. */
    void importAndSeeTheStatusLine (const std::vector<StoredEntry>& entries, const std::string& bank, const std::vector<std::string>& presets)
    {
        const auto archive = dataHome.path() / "Archives" / "Bank.zip";
        writeStoredZip (archive, entries);
        std::filesystem::create_directories (bin);
        std::ofstream (bin / "answer") << archive.string() << "\n";
        std::ofstream (bin / "zenity") << "#!/bin/sh\nexec /bin/cat '" << (bin / "answer").string() << "'\n";
        ::chmod ((bin / "zenity").c_str(), 0755);

        openEditor();
        // The preset box (342, 35, 202, 25) opens the browser; its panel (25, 63, 850, 500) is
        // shown once the empty preset list's area shows the panel's own colour.
        ASSERT_TRUE (play (clickAt (443, 47)));
        ASSERT_TRUE (idleUntil ([&] { return showsPanelAt (probe.grab (editorWindow), 600, 400); })) << "the browser did not open";
        // The status line (279, 69, 388, 32) shows the library's count: "0 presets".
        std::pair<int, int> countInk { 0, 0 };
        ASSERT_TRUE (idleUntil ([&] {
            const auto ink = inkColumns (probe.grab (editorWindow), 279, 69, 388, 32);
            countInk = ink.value_or (countInk);
            return ink.has_value();
        })) << "the status line shows nothing";
        const auto bankListBefore = probe.grab (editorWindow);

        // The import button (128, 527, 20, 20), in the bank column's bottom strip.
        ASSERT_TRUE (play (clickAt (138, 537)));
        const auto imported = dataHome.path() / "Quillmoore/Presets/Cantiflora" / bank;
        ASSERT_TRUE (idleUntil ([&] { return std::filesystem::exists (imported); })) << "nothing was imported";
        std::vector<std::string> found;
        for (const auto& item : std::filesystem::directory_iterator (imported))
            found.push_back (item.path().filename().string());
        std::sort (found.begin(), found.end());
        EXPECT_EQ (found, presets);

        // The library read again lists the new bank in the bank list (39, 169, 131, 352)...
        const auto bankListChanged = [&] (const X11EditorProbe::Picture& now) {
            int differing = 0;
            for (int row = at (169); row < at (169 + 352); ++row)
                for (int column = at (39); column < at (39 + 131); ++column)
                {
                    const auto i = static_cast<std::size_t> ((row * now.width + column) * 3);
                    differing += now.rgb[i] != bankListBefore.rgb[i] || now.rgb[i + 1] != bankListBefore.rgb[i + 1] || now.rgb[i + 2] != bankListBefore.rgb[i + 2] ? 1 : 0;
                }
            return now.width == bankListBefore.width && now.height == bankListBefore.height && differing > at (100);
        };
        ASSERT_TRUE (idleUntil ([&] { return bankListChanged (probe.grab (editorWindow)); })) << "the new bank is not listed";

        // ...and the status line still tells the import's result, "Imported 1 presets; 1 encrypted
        // preset was skipped": some five times as wide as "0 presets", right-aligned with it.
        const auto importInk = inkColumns (probe.grab (editorWindow), 279, 69, 388, 32);
        ASSERT_TRUE (importInk.has_value());
        const int countWidth = countInk.second - countInk.first + 1;
        const int importWidth = importInk->second - importInk->first + 1;
        EXPECT_GT (importWidth, 3 * countWidth) << "the status line shows " << countWidth << " and then " << importWidth << " pixels of text";
        EXPECT_NEAR (importInk->second, countInk.second, at (4));
        saveSnapshot ("editor-preset-import");
    }

    ScopedDataHome dataHome { "preset-import" };
    std::filesystem::path bin = dataHome.path() / "bin";
    // The stand-in dialog comes first on $PATH; xdotool is found where it was.
    testsupport::ScopedEnvironment path { "PATH", (bin.string() + ":" + (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "/usr/bin:/bin")).c_str() };
    testsupport::ScopedEnvironment kde { "KDE_FULL_SESSION", nullptr };
};

/** The same with the editor at twice its size, stored in the product settings before the organ is
    made. */
class PresetImportDoubledEditorHostTest : public PresetImportEditorHostTest
{
protected:
    int scale() const override { return 2; }

    void SetUp() override
    {
        const auto settings = dataHome.path() / "Quillmoore" / "Settings";
        std::filesystem::create_directories (settings);
        std::ofstream (settings / "Cantiflora.qms") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                       "<Cantiflora_GLOBAL_SETTINGS WindowSize=\"2\"/>\n";
        PresetImportEditorHostTest::SetUp();
    }
};

TEST_P (PresetImportEditorHostTest, TheStatusLineTellsWhatTheImportDidAndWhatItSkipped)
{
    importAndSeeTheStatusLine();
}

std::string eAcutes (int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\xc3\xa9";
    return text;
}

TEST_P (PresetImportEditorHostTest, NamesTooLongForTheFileSystemAreShortenedAndTheRestImported)
{
    // A top folder of 240 bytes and a preset name of 404: the bank's name is cut to 228 bytes and
    // the preset's to 216 and ".qmp", so that the hidden folders and files beside them fit too.
    const auto top = eAcutes (120);
    importAndSeeTheStatusLine ({ { top + "/Good.qmp", goodPreset }, { top + "/" + eAcutes (200) + ".qmp", goodPreset }, { top + "/Secret.qmp", "scrambled", true } }, eAcutes (114), { "Good.qmp", eAcutes (108) + ".qmp" });
}

TEST_P (PresetImportDoubledEditorHostTest, TheStatusLineTellsWhatTheImportDidAndWhatItSkipped)
{
    importAndSeeTheStatusLine();
}

INSTANTIATE_TEST_SUITE_P (Formats, PresetImportEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
INSTANTIATE_TEST_SUITE_P (Formats, PresetImportDoubledEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
