// The host's notes on the organ's on-screen keyboard through both deliverables on a virtual X
// display: a C major chord the host holds after the editor has opened lights the C, E and G keys
// of the KEYS page, and its note-offs put them out again.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"
#include "X11ScreenReader.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace hosttest
{
namespace
{
constexpr int blockSize = 256;
/** The keyboard's place in the editor, its white keys' width and the colour of a pressed key. */
constexpr int keyboardX = 37;
constexpr int keyboardWidth = 862;
/** A row across the white keys below the black ones and above the C labels. */
constexpr int whiteKeyRow = 456 + 130;
constexpr int keyWidth = 42;
constexpr std::uint32_t pressedColour = 0xffa500;
constexpr std::uint32_t whiteKeyColour = 0xeeede2;

/** The middles of the runs of pressed colour along a row of pixels. */
std::vector<int> pressedKeyMiddles (const std::vector<std::uint32_t>& row)
{
    std::vector<int> middles;
    int start = -1;
    for (int x = 0; x <= static_cast<int> (row.size()); ++x)
    {
        const bool pressed = x < static_cast<int> (row.size()) && row[static_cast<size_t> (x)] == pressedColour;
        if (pressed && start < 0)
            start = x;
        if (! pressed && start >= 0)
        {
            middles.push_back ((start + x - 1) / 2);
            start = -1;
        }
    }
    return middles;
}

class HostNotesKeyboardEditorHostTest : public EditorOrganHostTest
{
protected:
    std::vector<std::uint32_t> keyRow() { return screen.pixels (editorWindow, keyboardX, whiteKeyRow, keyboardWidth, 1); }

    /** Runs the host, rendering a block now and then as a playing host does, until ready() holds
        or a generous bound passes; returns ready(). */
    template <typename Condition>
    bool playUntil (Condition ready)
    {
        for (int i = 0; i < 1000 && ! ready(); ++i)
        {
            render (1, blockSize);
            instance->idle (10);
        }
        return ready();
    }

    ScopedDataHome dataHome { "host-notes" };
    X11ScreenReader screen;
};

TEST_P (HostNotesKeyboardEditorHostTest, TheHostsHeldChordLightsItsKeysAndItsNoteOffsPutThemOut)
{
    ASSERT_TRUE (screen.isValid());
    ASSERT_TRUE (instance->prepare (48000.0, blockSize));
    plainOrgan();
    render (4, blockSize);

    openEditor();
    // The KEYS page (the first) shows the keyboard with no key down.
    std::vector<std::uint32_t> row;
    ASSERT_TRUE (playUntil ([&] {
        row = keyRow();
        return std::count (row.begin(), row.end(), whiteKeyColour) > keyboardWidth / 2;
    }));
    EXPECT_TRUE (pressedKeyMiddles (row).empty());

    // C, E and G from the host, held.
    render (1, blockSize, { noteOn (60), noteOn (64, 90, 17), noteOn (67, 80, 40) });
    std::vector<int> lit;
    EXPECT_TRUE (playUntil ([&] { return (lit = pressedKeyMiddles (keyRow())).size() == 3; })) << lit.size() << " keys lit";
    if (lit.size() == 3)
    {
        // Two white keys from C to E, four from C to G.
        EXPECT_NEAR (lit[1] - lit[0], 2 * keyWidth, 2);
        EXPECT_NEAR (lit[2] - lit[0], 4 * keyWidth, 2);
        // Middle C is the fifteenth white key from the lowest shown, C1, at the keyboard's left
        // edge (under the scroll button).
        EXPECT_NEAR (lit[0], 14 * keyWidth + keyWidth / 2, 2);
    }
    if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
    {
        EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/editor-host-chord-" + formatName (GetParam()) + ".png"));
    }

    // The chord's end, E first: C and G stay lit.
    const auto chord = lit;
    render (1, blockSize, { noteOff (64) });
    EXPECT_TRUE (playUntil ([&] { return (lit = pressedKeyMiddles (keyRow())).size() == 2; })) << lit.size() << " keys lit";
    if (lit.size() == 2 && chord.size() == 3)
    {
        EXPECT_EQ (lit, (std::vector<int> { chord[0], chord[2] }));
    }
    render (1, blockSize, { noteOff (60), noteOff (67, 30) });
    EXPECT_TRUE (playUntil ([&] { return pressedKeyMiddles (keyRow()).empty(); }));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostNotesKeyboardEditorHostTest, testing::ValuesIn (allFormats()), formatLabel);
} // namespace
} // namespace hosttest
