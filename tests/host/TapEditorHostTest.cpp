// A tap on the organ's controls through both deliverables on a virtual X display: the button
// pressed and released in one go (XTest, one flush), as a touchpad's tap plays it, and as any click
// reaches a window that is busy until the button is up. The control goes by the buttons the press
// carried: a right tap (a left one for a left-handed user) opens its menu and changes nothing, a
// left tap (a right one for a left-handed user) on a switch still toggles it.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"
#include "ScreenPixels.h"
#include "X11ScreenReader.h"
#include "XTestHand.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace hosttest
{
namespace
{
constexpr int leftButton = 1;
constexpr int rightButton = 3;

struct TapCase
{
    const char* name;
    const char* parameter;
    /** The middle of the control, in the editor. */
    int x, y;
    bool leftHanded;
    int button;
    double before;
    /** The tap opens the control's menu and changes nothing; otherwise it sets the parameter to
        after and opens nothing. */
    bool opensMenu;
    double after;
};

/** The Volume knob and the SPEAKERS switch, tapped with each button by either hand. */
const TapCase tapCases[] = {
    { "VolumeRightTap", "Volume", 562, 336, false, rightButton, 0.3, true, 0.3 },
    { "SpeakersRightTap", "Speakers", 85, 335, false, rightButton, 0.0, true, 0.0 },
    { "SpeakersLeftTap", "Speakers", 85, 335, false, leftButton, 0.0, false, 1.0 },
    { "VolumeLeftHandedLeftTap", "Volume", 562, 336, true, leftButton, 0.3, true, 0.3 },
    { "SpeakersLeftHandedLeftTap", "Speakers", 85, 335, true, leftButton, 1.0, true, 1.0 },
    { "SpeakersLeftHandedRightTap", "Speakers", 85, 335, true, rightButton, 1.0, false, 0.0 },
};

class TapEditorHostTest : public EditorOrganHostTest
{
protected:
    std::string windowId() const { return std::to_string (editorWindow); }

    std::vector<std::uint32_t> editorPixels() { return screen.pixels (editorWindow, 0, 0, 900, 626); }

    /** What the editor shows once it has painted and stays the same over two looks a refresh
        apart; empty when it never settles. */
    std::vector<std::uint32_t> settledPicture()
    {
        std::vector<std::uint32_t> shown;
        const bool settled = idleUntil ([&] {
            const auto previous = shown;
            instance->idle (60);
            shown = editorPixels();
            return isPainted (shown) && shown == previous;
        });
        return settled ? shown : std::vector<std::uint32_t> {};
    }

    /** The shared settings with the left-handed mouse on or off, read by the next instance. */
    void writeHandedness (bool leftHanded)
    {
        const auto settings = dataHome.path() / "Quillmoore/Settings";
        std::filesystem::create_directories (settings);
        std::ofstream (settings / "Quillmoore.qms") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QUILLMOORE_GLOBAL_SETTINGS QM-LHMouse=\"" << (leftHanded ? 1 : 0) << "\"/>\n";
    }

    ScopedDataHome dataHome { "tap" };
    X11ScreenReader screen;
    XTestHand hand;
};

TEST_P (TapEditorHostTest, ARightTapOpensTheMenuAndALeftTapTogglesAsTheEventsButtonSays)
{
    ASSERT_TRUE (hand.isValid());
    ASSERT_TRUE (screen.isValid());
    for (const auto& c : tapCases)
    {
        SCOPED_TRACE (c.name);
        writeHandedness (c.leftHanded);
        freshInstance();
        const int parameter = indexOf (c.parameter);
        ASSERT_GE (parameter, 0);
        instance->setParameterNormalised (parameter, c.before);
        const double before = instance->parameterNormalised (parameter);
        openEditor();

        // A window manager gives the window the musician works in the keyboard focus; without it
        // JUCE takes its process for one in the background and closes its menus at once.
        ASSERT_TRUE (play ({ "windowfocus", "--sync", windowId() }));
        ASSERT_TRUE (hand.moveTo (editorWindow, c.x, c.y));
        const auto untouched = settledPicture();
        ASSERT_FALSE (untouched.empty()) << "the editor does not settle under the pointer";
        hand.tap (c.button);

        if (c.opensMenu)
        {
            EXPECT_TRUE (idleUntil ([&] { return differingPixels (editorPixels(), untouched) > controlMenuPixels; })) << "the control's menu does not open";
            // Escape closes the menu; by then the editor has taken the release as well.
            ASSERT_TRUE (play ({ "key", "--window", windowId(), "Escape" }));
            EXPECT_TRUE (idleUntil ([&] { return differingPixels (editorPixels(), untouched) < controlMenuPixels; })) << "the menu stays open";
            EXPECT_EQ (instance->parameterNormalised (parameter), before) << "the tap changed " << c.parameter;
        }
        else
        {
            EXPECT_TRUE (idleUntil ([&] { return instance->parameterNormalised (parameter) == c.after; })) << c.parameter << " stays " << instance->parameterNormalised (parameter);
            EXPECT_LT (differingPixels (settledPicture(), untouched), controlMenuPixels) << "a menu opened";
        }
        instance->closeEditorWindow();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, TapEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
