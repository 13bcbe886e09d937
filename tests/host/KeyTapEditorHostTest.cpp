// A key of the organ's on-screen keyboard tapped through both deliverables on a virtual X display:
// the button pressed and released in one go (XTest, one flush), as a touchpad's tap or a quick
// click plays it, so that both reach the organ before its next block. The tap sounds as a short
// note about as loud as a longer press of the same key, and both end in silence once let go.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"
#include "X11ScreenReader.h"
#include "XTestHand.h"

#include <algorithm>

namespace hosttest
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int leftButton = 1;
/** Middle C on the KEYS page: the fifteenth white key (42 pixels wide) from the keyboard's left
    edge at x 37, on a row across the white keys below the black ones. */
constexpr int middleCX = 37 + 14 * 42 + 42 / 2;
constexpr int whiteKeyRow = 456 + 130;
constexpr int keyboardX = 37;
constexpr int keyboardWidth = 862;
constexpr std::uint32_t whiteKeyColour = 0xeeede2;
/** The longer press the tap is measured against: 150 ms of audio. */
constexpr int pressSamples = static_cast<int> (0.15 * sampleRate);
/** Below this the organ is silent (-80 dB). */
constexpr float silence = 1.0e-4f;

class KeyTapEditorHostTest : public EditorOrganHostTest
{
protected:
    /** Renders a block, as a playing host does, and gives the window a turn; the block's peak. */
    float playBlock()
    {
        const auto block = render (1, blockSize);
        instance->idle (10);
        return std::max (peak (block[0]), peak (block[1]));
    }

    /** Plays blocks until ready() holds or a generous bound passes; returns ready(). */
    template <typename Condition>
    bool playUntil (Condition ready)
    {
        for (int i = 0; i < 1000; ++i)
            if (ready())
                return true;
        return false;
    }

    /** A plain organ playing, its editor open on the KEYS page (the first), which shows the
        keyboard, and the pointer over middle C. */
    void openOnTheKeyboard()
    {
        ASSERT_TRUE (hand.isValid());
        ASSERT_TRUE (screen.isValid());
        ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
        plainOrgan();
        render (4, blockSize);
        openEditor();
        ASSERT_TRUE (playUntil ([&] {
            playBlock();
            const auto row = screen.pixels (editorWindow, keyboardX, whiteKeyRow, keyboardWidth, 1);
            return std::count (row.begin(), row.end(), whiteKeyColour) > keyboardWidth / 2;
        })) << "the keyboard does not show";
        ASSERT_TRUE (hand.moveTo (editorWindow, middleCX, whiteKeyRow));
    }

    void TearDown() override
    {
        if (isButtonHeld)
            hand.button (leftButton, false);
        EditorOrganHostTest::TearDown();
    }

    ScopedDataHome dataHome { "key-tap" };
    X11ScreenReader screen;
    XTestHand hand;
    bool isButtonHeld = false;
};

TEST_P (KeyTapEditorHostTest, ATappedKeySoundsAsLoudAsAPressOf150MsAndBothFallSilent)
{
    openOnTheKeyboard();
    ASSERT_FALSE (HasFatalFailure());

    // Middle C held down until it sounds, for 150 ms of audio from there, then let go.
    hand.button (leftButton, true);
    isButtonHeld = true;
    float pressPeak = 0.0f;
    ASSERT_TRUE (playUntil ([&] { return (pressPeak = playBlock()) > silence; })) << "a held key does not sound";
    for (int rendered = blockSize; rendered < pressSamples; rendered += blockSize)
        pressPeak = std::max (pressPeak, playBlock());
    hand.button (leftButton, false);
    isButtonHeld = false;
    EXPECT_TRUE (playUntil ([&] { return playBlock() < silence; })) << "the held key sounds on after it was let go";

    // The same key tapped: pressed and released before the window's next turn.
    hand.tap (leftButton);
    float tapPeak = 0.0f;
    EXPECT_TRUE (playUntil ([&] {
        tapPeak = std::max (tapPeak, playBlock());
        return tapPeak >= 0.5f * pressPeak;
    })) << "the tap's peak is "
        << tapPeak << ", the 150 ms press's " << pressPeak;
    EXPECT_TRUE (playUntil ([&] { return playBlock() < silence; })) << "the tapped key sounds on";
}

INSTANTIATE_TEST_SUITE_P (Formats, KeyTapEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
