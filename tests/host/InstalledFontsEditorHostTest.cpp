// Preset names that differ only in characters the embedded Open Sans lacks (a sharp and a flat,
// two Hebrew, Arabic or CJK names of equal length), through both deliverables on a virtual X
// display: a real click on the top bar's preset box opens the browser, and each name's row in the
// preset list is drawn differently from every other, the characters Open Sans lacks drawn by the
// installed fonts that fontconfig finds for them. A font folder holding a file named in Latin-1
// changes nothing of it. The AddressSanitizer run shows that nothing reads or writes past a name.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"
#include "support/InstalledFonts.h"
#include "support/ScopedEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hosttest
{
namespace
{
class InstalledFontsEditorHostTest : public EditorOrganHostTest
{
protected:
    /** The preset list's first row, and the part of a row that shows the name, in the window's
        pixels. */
    static constexpr int listX = 366, firstRowY = 169, rowHeight = 30, nameX = 28, nameWidth = 150;

    /** Writes a preset of each name into one bank. */
    void writePresets (const std::vector<std::string>& names)
    {
        const auto bank = dataHome.path() / "Quillmoore/Presets/Cantiflora/Names";
        std::filesystem::create_directories (bank);
        for (const auto& name : names)
            std::ofstream (bank / (name + ".qmp")) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_SETTINGS Version=\"2.0.0\" Volume=\"0.5\"/>\n";
    }

    /** How much ink each pixel of row's name shows over the row's own background (the colour most
        of its pixels have): 0 for none, 1 for the darkest pixel of the row. Empty when it shows
        none. (Rows alternate between two backgrounds: an anti-aliased pixel's colour depends on
        the one under it, its coverage does not.) */
    static std::vector<float> nameInk (const X11EditorProbe::Picture& picture, int row)
    {
        const int top = firstRowY + row * rowHeight + 2, height = rowHeight - 4, left = listX + nameX;
        if (picture.width < left + nameWidth || picture.height < top + height)
            return {};
        const auto pixelAt = [&] (int x, int y) {
            const auto* p = &picture.rgb[static_cast<std::size_t> ((y * picture.width + x) * 3)];
            return (p[0] << 16) | (p[1] << 8) | p[2];
        };
        std::map<int, int> counts;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + nameWidth; ++x)
                ++counts[pixelAt (x, y)];
        int background = 0, most = 0;
        for (const auto& [colour, count] : counts)
            if (count > most)
                background = colour, most = count;

        std::vector<float> ink;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + nameWidth; ++x)
            {
                const int c = pixelAt (x, y);
                ink.push_back (static_cast<float> (std::abs ((c >> 16) - (background >> 16)) + std::abs (((c >> 8) & 0xff) - ((background >> 8) & 0xff)) + std::abs ((c & 0xff) - (background & 0xff))));
            }
        const float darkest = *std::max_element (ink.begin(), ink.end());
        if (darkest < minimumInkContrast)
            return {};
        for (auto& pixel : ink)
            pixel /= darkest;
        return ink;
    }

    /** The ink by which two rows' names differ, in pixels' worth. */
    static float inkApart (const std::vector<float>& a, const std::vector<float>& b)
    {
        float apart = 0.0f;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            apart += std::abs (a[i] - b[i]);
        return apart;
    }

    /** Text against its background: the sum of the three channels' differences. */
    static constexpr float minimumInkContrast = 120.0f;
    /** Two rows of one text differ by rounding alone, well below this; two texts that differ in a
        character (a sharp and a flat at 13 pixels) by several times it. */
    static constexpr float sameTextTolerance = 6.0f;

    /** Opens the editor and the browser with a real click on the preset box, waits until the
        list shows the names, each row with ink, the same picture twice, and expects no two rows
        to look alike. */
    void expectRowsDrawnApart (const std::vector<std::string>& names)
    {
        writePresets (names);
        openEditor();
        // The preset box (342, 35, 202, 25) opens the browser.
        ASSERT_TRUE (play ({ "mousemove", "--window", std::to_string (editorWindow), "443", "47", "click", "1" }));

        // Listed: a row of ink for each name and none below them, and the whole editor showing the
        // same picture twice in a row.
        std::vector<std::vector<float>> rows;
        std::vector<unsigned char> previous;
        const bool shown = idleUntil ([&] {
            auto picture = probe.grab (editorWindow);
            rows.clear();
            for (int row = 0; row < static_cast<int> (names.size()); ++row)
                rows.push_back (nameInk (picture, row));
            const bool listed = std::none_of (rows.begin(), rows.end(), [] (const std::vector<float>& ink) { return ink.empty(); }) && nameInk (picture, static_cast<int> (names.size())).empty();
            const bool settled = listed && picture.rgb == previous;
            previous = std::move (picture.rgb);
            return settled;
        });
        saveSnapshot();
        ASSERT_TRUE (shown) << "the browser did not list the " << names.size() << " presets";

        for (std::size_t a = 0; a < rows.size(); ++a)
            for (std::size_t b = a + 1; b < rows.size(); ++b)
                EXPECT_GT (inkApart (rows[a], rows[b]), sameTextTolerance) << "rows " << a << " and " << b << " look alike";
    }

    void saveSnapshot()
    {
        const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR");
        if (folder == nullptr)
            return;
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace (name.begin(), name.end(), '/', '-');
        EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/installed-fonts-" + name + ".png"));
    }

    ScopedDataHome dataHome { "installed-fonts" };
    const std::filesystem::path home = dataHome.path() / "home";
    const testsupport::ScopedEnvironment homeVariable { "HOME", home.c_str() };
};

/** Names of equal length that Open Sans alone draws alike: a sharp and a flat, and two in each of
    Hebrew and Arabic. */
const std::vector<std::string> namesOfInstalledScripts { "C\xe2\x99\xaf Warm",
                                                         "C\xe2\x99\xad Warm",
                                                         "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
                                                         "\xd7\xaa\xd7\x95\xd7\x93\xd7\x94",
                                                         "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85",
                                                         "\xd9\x86\xd8\xba\xd9\x85\xd8\xa9" };
} // namespace

TEST_P (InstalledFontsEditorHostTest, NamesInCharactersOpenSansLacksAreTold)
{
    ASSERT_TRUE (testsupport::installedFontMaps ({ U'\u266f', U'\u266d', U'\u05e9', U'\u0633' })) << "the tests install fonts-dejavu-core";
    expectRowsDrawnApart (namesOfInstalledScripts);
}

TEST_P (InstalledFontsEditorHostTest, CjkNamesAreToldWhereACjkFontIsInstalled)
{
    if (! testsupport::installedFontMaps ({ U'\u3042', U'\u30aa', U'\uac00', U'\u6f22', U'\u5b57' }))
        GTEST_SKIP() << "no installed font maps kana, Hangul and CJK ideographs (fonts-wqy-microhei has them)";
    // Kana in either order, and Hangul with either of two ideographs.
    expectRowsDrawnApart ({ "\xe3\x81\x82\xe3\x82\xaa", "\xe3\x82\xaa\xe3\x81\x82", "\xea\xb0\x80 \xe6\xbc\xa2", "\xea\xb0\x80 \xe5\xad\x97" });
}

TEST_P (InstalledFontsEditorHostTest, AFontFolderHoldingAFileNamedInLatin1)
{
    // A long name with one Latin-1 byte ("à" as 0xE0), as an old archive tool unpacks it: a copy of
    // an installed font, and a file that is no font, in both of the user's font folders.
    std::string name = "Police \xe0 main lev\xe9"
                       "e";
    while (name.size() < 200)
        name += " manuscrite";
    const std::filesystem::path installed ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (const auto& folder : { dataHome.path() / "fonts", home / ".fonts" })
    {
        std::filesystem::create_directories (folder);
        std::ofstream (folder / (name + ".ttf")) << "not a font";
        if (std::filesystem::exists (installed))
            std::filesystem::copy_file (installed, folder / (name + " copie.ttf"));
    }
    expectRowsDrawnApart (namesOfInstalledScripts);
}

INSTANTIATE_TEST_SUITE_P (Formats, InstalledFontsEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace hosttest
