// The host's notes on the organ's on-screen keyboard through both deliverables on a virtual X
// display: a C major chord the host holds after the editor has opened lights the C, E and G keys
// of the KEYS page, and its note-offs put them out again; a key the user holds with the mouse
// stays down through more of the host's notes than the keyboard can show, and its release ends
// the note; after a state load while keys are held the keys show what the organ plays.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"
#include "X11ScreenReader.h"

#include <algorithm>
#include <cmath>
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
        or a generous bound passes; true when it held. ready() may render a block of its own, so
        it is asked once a round and its answer kept: asked again, it would judge a newer block
        (a release's tail can be a hair below a level in one block and above it in the next). */
    template <typename Condition>
    bool playUntil (Condition ready)
    {
        for (int i = 0; i < 1000; ++i)
        {
            if (ready())
                return true;
            render (1, blockSize);
            instance->idle (10);
        }
        return false;
    }

    /** A plain organ playing, its editor open on the KEYS page (the first), which shows the
        keyboard. */
    void openOnTheKeyboard()
    {
        ASSERT_TRUE (screen.isValid());
        ASSERT_TRUE (instance->prepare (48000.0, blockSize));
        plainOrgan();
        render (4, blockSize);
        openEditor();
        ASSERT_TRUE (playUntil ([&] {
            const auto row = keyRow();
            return std::count (row.begin(), row.end(), whiteKeyColour) > keyboardWidth / 2;
        }));
    }

    /** The peak of the next block the host renders. */
    float nextBlockPeak()
    {
        const auto block = render (1, blockSize);
        return std::max (peak (block[0]), peak (block[1]));
    }

    void TearDown() override
    {
        if (isButtonHeld)
            playXdotoolWithoutIdle ({ "mouseup", "1" });
        EditorOrganHostTest::TearDown();
    }

    ScopedDataHome dataHome { "host-notes" };
    X11ScreenReader screen;
    bool isButtonHeld = false;
};

TEST_P (HostNotesKeyboardEditorHostTest, TheHostsHeldChordLightsItsKeysAndItsNoteOffsPutThemOut)
{
    openOnTheKeyboard();
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_TRUE (pressedKeyMiddles (keyRow()).empty());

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

TEST_P (HostNotesKeyboardEditorHostTest, AKeyTheUserHoldsThroughAFloodOfTheHostsNotesStaysDownAndItsReleaseEndsTheNote)
{
    openOnTheKeyboard();
    ASSERT_FALSE (HasFatalFailure());
    const auto contains = [] (const std::vector<int>& middles, int middle) {
        return std::any_of (middles.begin(), middles.end(), [middle] (int lit) { return std::abs (lit - middle) <= 2; });
    };
    // Middle C is the fifteenth white key, D and E the two after it.
    const int middleC = 14 * keyWidth + keyWidth / 2;
    const int d = middleC + keyWidth;
    const int e = middleC + 2 * keyWidth;

    // The user holds middle C with the mouse, and it sounds.
    ASSERT_TRUE (play ({ "mousemove", "--window", std::to_string (editorWindow), std::to_string (keyboardX + middleC), std::to_string (whiteKeyRow), "mousedown", "1" }));
    isButtonHeld = true;
    ASSERT_TRUE (playUntil ([&] { return contains (pressedKeyMiddles (keyRow()), middleC) && nextBlockPeak() > 0.01f; }));

    // In one block the host lights D and plays far more notes than the keyboard can show before
    // its next look, D's note-off among those it cannot.
    std::vector<MidiEvent> flood { noteOn (62) };
    for (int i = 0; i < 1024; ++i)
        flood.push_back (i % 2 == 0 ? noteOn (40, 90, 1) : noteOff (40, 1));
    flood.push_back (noteOff (62, 2));
    render (1, blockSize, flood);
    // E from the host, played until it shows: the keyboard has taken the flood by then (the
    // note-ons that found the flood still waiting were dropped with it).
    std::vector<int> lit;
    bool isEShown = false;
    for (int i = 0; i < 1000 && ! isEShown; ++i)
    {
        render (1, blockSize, { noteOn (64) });
        instance->idle (10);
        isEShown = contains (lit = pressedKeyMiddles (keyRow()), e);
    }
    EXPECT_TRUE (isEShown);
    EXPECT_TRUE (contains (lit, middleC)) << "the key the user holds was let go";
    EXPECT_FALSE (contains (lit, d)) << "the host's key whose note-off was lost stays lit";

    // The host lets go of E and the user of middle C: the organ falls silent.
    render (1, blockSize, { noteOff (64) });
    ASSERT_TRUE (play ({ "mouseup", "1" }));
    isButtonHeld = false;
    EXPECT_TRUE (playUntil ([&] { return nextBlockPeak() < 1.0e-4f; })) << "the note the user let go of sounds on";
}

TEST_P (HostNotesKeyboardEditorHostTest, AfterAStateLoadWhileKeysAreHeldTheKeysShowWhatSounds)
{
    openOnTheKeyboard();
    ASSERT_FALSE (HasFatalFailure());
    const auto state = instance->saveState();
    ASSERT_FALSE (state.empty());
    const int middleC = 14 * keyWidth + keyWidth / 2;

    // The user holds middle C with the mouse and the host holds E; both sound and show.
    ASSERT_TRUE (play ({ "mousemove", "--window", std::to_string (editorWindow), std::to_string (keyboardX + middleC), std::to_string (whiteKeyRow), "mousedown", "1" }));
    isButtonHeld = true;
    render (1, blockSize, { noteOn (64) });
    std::vector<int> lit;
    ASSERT_TRUE (playUntil ([&] { return (lit = pressedKeyMiddles (keyRow())).size() == 2 && nextBlockPeak() > 0.01f; })) << lit.size() << " keys lit";

    // The host loads a state. From there on the keys show what the organ plays: both out once
    // the load has let go of the notes, or both lit while they sound on for half a second.
    // (The VST2 wrapper answers the chunk call with 0 whether or not it took it.)
    instance->loadState (state);
    float blockPeak = 0.0f;
    int blocksSoundingAndLit = 0;
    EXPECT_TRUE (playUntil ([&] {
        lit = pressedKeyMiddles (keyRow());
        blockPeak = nextBlockPeak();
        blocksSoundingAndLit = lit.size() == 2 && blockPeak > 0.01f ? blocksSoundingAndLit + 1 : 0;
        return (lit.empty() && blockPeak < 1.0e-4f) || blocksSoundingAndLit >= 100;
    })) << lit.size()
        << " keys lit, the organ's peak "
        << blockPeak;
    if (lit.empty())
    {
        // Nothing sounds that the keys do not show: the release's tail dies away (it can still
        // touch the silence's level in the next block or two), and no voice is left sounding
        // faintly.
        render (20, blockSize);
        const auto later = render (100, blockSize);
        EXPECT_LT (std::max (peak (later[0]), peak (later[1])), 1.0e-5f) << "a voice sounds on with its key out";
    }
    if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
    {
        EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/editor-host-keys-after-state-" + formatName (GetParam()) + ".png"));
    }

    render (1, blockSize, { noteOff (64) });
    ASSERT_TRUE (play ({ "mouseup", "1" }));
    isButtonHeld = false;
    EXPECT_TRUE (playUntil ([&] { return nextBlockPeak() < 1.0e-4f && pressedKeyMiddles (keyRow()).empty(); }));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostNotesKeyboardEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
