// Rating presets beyond ASCII through both deliverables on a virtual X display, with real clicks
// (xdotool): the top bar's preset box opens the browser, and a click on a row's second rating dot
// rates its preset. A preset of 400 KB of "é" in UTF-8 keeps its size and every byte but the
// rating, so it still loads; a preset of 1 MiB of "é" in Latin-1, which would be 2 MiB in UTF-8,
// is left as it was and a message box "Preset Browser" says why.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"
#include "X11ScreenReader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace hosttest
{
namespace
{
std::string bytesOf (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

/** A preset of exactly totalBytes whose Name is filled with letter, unrated. */
std::string presetFilledTo (std::size_t totalBytes, const std::string& encoding, const std::string& letter)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<Cantiflora_SETTINGS Version=\"2.0.0\" Volume=\"0.4\" Name=\"";
    const std::string tail = "\"><PresetMetadata rating=\"0\" tags=\"\" author=\"\"/></Cantiflora_SETTINGS>\n";
    std::string name;
    while (name.size() + letter.size() <= totalBytes - head.size() - tail.size())
        name += letter;
    name.append (totalBytes - head.size() - tail.size() - name.size(), 'x');
    return head + name + tail;
}

class PresetRatingEditorHostTest : public EditorOrganHostTest
{
protected:
    bool clickAt (int x, int y) { return play ({ "mousemove", "--window", std::to_string (editorWindow), std::to_string (x), std::to_string (y), "click", "1" }); }

    static bool browserMessageShown() { return playXdotoolWithoutIdle ({ "search", "--onlyvisible", "--name", "^Preset Browser$" }); }

    ScopedDataHome dataHome { "preset-rating" };
};

TEST_P (PresetRatingEditorHostTest, ARatingKeepsAPresetBeyondAsciiLoadableOrIsRefusedAndTold)
{
    const auto bank = dataHome.path() / "Quillmoore/Presets/Cantiflora/User";
    std::filesystem::create_directories (bank);
    const auto utf8 = bank / "A Full.qmp";
    const auto latin1 = bank / "B Latin.qmp";
    const auto utf8Before = presetFilledTo (400 << 10, "UTF-8", "\xc3\xa9");
    const auto latin1Before = presetFilledTo (1 << 20, "ISO-8859-1", "\xe9");
    std::ofstream (utf8, std::ios::binary) << utf8Before;
    std::ofstream (latin1, std::ios::binary) << latin1Before;

    openEditor();
    // The preset box (342, 35, 202, 25) opens the browser; its list (366, 169, 495, 380 in the
    // window) has rows of 30 pixels, and a row's second rating dot lies 232 pixels into it.
    X11ScreenReader screen;
    ASSERT_TRUE (screen.isValid());
    const auto rowShowsAName = [&] (int y) {
        const auto row = screen.pixels (editorWindow, 400, y - 6, 80, 12);
        return std::any_of (row.begin(), row.end(), [&] (std::uint32_t p) { return p != row.front(); });
    };
    ASSERT_TRUE (clickAt (442, 47));
    ASSERT_TRUE (idleUntil ([&] { return rowShowsAName (184) && rowShowsAName (214); })) << "the browser does not list both presets";

    // Rated 2 in UTF-8: the same bytes but the rating, 409,600 of them, within the reader's 1 MiB.
    ASSERT_TRUE (clickAt (598, 184));
    auto utf8After = utf8Before;
    utf8After.replace (utf8After.find ("rating=\"0\""), 10, "rating=\"2\"");
    EXPECT_TRUE (idleUntil ([&] { return bytesOf (utf8) == utf8After; })) << "the file holds " << std::filesystem::file_size (utf8) << " bytes";
    EXPECT_FALSE (browserMessageShown());

    // The Latin-1 preset would be written as 2 MiB of UTF-8: refused, told, left as it was.
    ASSERT_TRUE (clickAt (598, 214));
    ASSERT_TRUE (play ({ "search", "--sync", "--onlyvisible", "--name", "^Preset Browser$" }, 100)) << "no message box";
    EXPECT_EQ (bytesOf (latin1), latin1Before);
    ASSERT_TRUE (play ({ "search", "--sync", "--onlyvisible", "--name", "^Preset Browser$", "windowfocus", "--sync" }, 100));
    ASSERT_TRUE (play ({ "key", "Return" }, 100));
    ASSERT_TRUE (idleUntil ([] { return ! browserMessageShown(); }));
    EXPECT_EQ (bytesOf (latin1), latin1Before);
}

INSTANTIATE_TEST_SUITE_P (Formats, PresetRatingEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
