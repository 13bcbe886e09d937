// MIDI learn from the organ's editor through both deliverables on a virtual X display, as a
// musician does it: a right tap (XTest) on a knob or a switch opens its menu, the keys pick
// "MIDI Learn" > "Learn...", a controller from the host binds and moves the control, the map file
// holds the binding, a new instance's new editor offers "Remove CC(n)" for it, and that removes it.
#include "EditorOrganHostFixture.h"
#include "ScopedDataHome.h"
#include "ScreenPixels.h"
#include "X11ScreenReader.h"
#include "XTestHand.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace hosttest
{
namespace
{
constexpr int blockSize = 256;

/** A control of the panel and what learning it involves. */
struct LearnCase
{
    const char* label;
    const char* parameter;
    /** The middle of the control and an area of it that shows its value, in the editor. */
    int x, y;
    int areaX, areaY, areaWidth, areaHeight;
    /** A point of the first item of the "MIDI Learn" submenu. */
    int firstItemX, firstItemY;
    /** The value before, the controller and its value, and the value the controller gives. */
    double before;
    int controller, controllerValue;
    double after;
};

/** The Volume knob, whose menu ("Edit Value", "MIDI Learn", "Parameter Lock") opens up and to the
    left of the pointer, and the REVERB rocker, whose menu ("Parameter Lock", "MIDI Learn") opens
    down and to the left; the pointer stays beside the menus. A submenu opens beside its item, its
    first item on the same row. */
const LearnCase learnCases[] = {
    { "Volume", "Volume", 562, 336, 532, 306, 60, 60, 600, 297, 0.3, 20, 100, 100.0 / 127.0 },
    { "Reverb", "Reverb", 795, 124, 770, 96, 36, 56, 630, 161, 1.0, 21, 0, 0.0 },
};

std::string readText (const std::filesystem::path& file)
{
    std::ifstream in (file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MidiLearnEditorHostTest : public EditorOrganHostTest
{
protected:
    std::string windowId() const { return std::to_string (editorWindow); }

    std::vector<std::uint32_t> editorPixels() { return screen.pixels (editorWindow, 0, 0, 900, 626); }

    /** Taps the control with the right button, as a touchpad does (the release is on the server
        before the editor takes the press), waits until its menu has painted over the panel, and
        goes with the keys to "MIDI Learn" (the second item) and into its submenu, waiting until
        that has painted too. */
    bool openLearnSubmenu (const LearnCase& c)
    {
        // A window manager gives the window the musician works in the keyboard focus; without it
        // JUCE takes its process for one in the background and closes its menus at once.
        if (! play ({ "windowfocus", "--sync", windowId() }))
            return failedStep ("the editor's window does not take the focus");
        const auto closed = editorPixels();
        if (closed.empty() || ! hand.moveTo (editorWindow, c.x, c.y))
            return failedStep ("the right tap could not be played");
        hand.tap (3);
        if (! idleUntil ([&] { return differingPixels (editorPixels(), closed) > controlMenuPixels; }))
            return failedStep ("the control's menu does not show");
        const auto firstItem = [&] { return screen.pixels (editorWindow, c.firstItemX - 10, c.firstItemY - 4, 20, 8); };
        const auto beforeSubmenu = firstItem();
        if (! play ({ "key", "--window", windowId(), "--delay", "80", "Down", "Down", "Right" }))
            return failedStep ("the keys could not be played");
        if (! idleUntil ([&] { return differingPixels (firstItem(), beforeSubmenu) > 40; }))
            return failedStep ("the \"MIDI Learn\" submenu does not show");
        return true;
    }

    /** Says which step of opening a menu went wrong and, when the test is asked for pictures,
        keeps what the screen showed then; false. */
    bool failedStep (const std::string& what)
    {
        ADD_FAILURE() << what;
        if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
            probe.savePng (instance->editorHostWindow(), std::string (folder) + "/midi-learn-failed-" + formatName (GetParam()) + ".png", true);
        return false;
    }

    /** Return on the submenu's first item, which the keys left highlighted. */
    bool pickFirstItem() { return play ({ "key", "--window", windowId(), "Return" }); }

    /** The menus as they are on screen, when the test is asked for pictures. */
    void savePicture (const std::string& name)
    {
        if (const char* folder = std::getenv ("CANTIFLORA_SNAPSHOT_DIR"); folder != nullptr)
        {
            instance->idle (300); // the submenu paints on the next message-loop turns
            EXPECT_TRUE (probe.savePng (instance->editorHostWindow(), std::string (folder) + "/" + name + "-" + formatName (GetParam()) + ".png", true));
        }
    }

    /** Moves the controller in steps towards value, one block each, until the parameter follows
        it (the learn is made on the audio thread once the window has set the target). */
    bool playControllerUntil (int controller, int value, int parameter, double expected)
    {
        const auto reached = [&] { return std::abs (instance->parameterNormalised (parameter) - expected) < 1.0e-3; };
        for (int i = 0; i < 400 && ! reached(); ++i)
        {
            render (1, blockSize, { { 0, 0xb0, static_cast<std::uint8_t> (controller), static_cast<std::uint8_t> (value) } });
            instance->idle (10);
        }
        return reached();
    }

    std::vector<std::uint32_t> controlPixels (const LearnCase& c) { return screen.pixels (editorWindow, c.areaX, c.areaY, c.areaWidth, c.areaHeight); }

    std::string mapText() const { return readText (dataHome.path() / "Quillmoore/Settings/Cantiflora.qma"); }

    ScopedDataHome dataHome { "midi-learn" };
    X11ScreenReader screen;
    XTestHand hand;
};

TEST_P (MidiLearnEditorHostTest, AControlLearnsAHostControllerFromItsMenuAndANewWindowRemovesIt)
{
    ASSERT_TRUE (screen.isValid());
    for (const auto& c : learnCases)
    {
        SCOPED_TRACE (c.label);
        freshInstance();
        const int parameter = indexOf (c.parameter);
        ASSERT_GE (parameter, 0);
        instance->setParameterNormalised (parameter, c.before);
        ASSERT_TRUE (instance->prepare (48000.0, blockSize));
        openEditor();
        // The map names the parameter by its ID, which for these two is their name.
        const auto controllerText = std::string (" ") + c.parameter + "=\"" + std::to_string (c.controller) + "\"";

        // The control shows its first value before anything is learned: it has been painted (a
        // window not yet painted reads as one colour) and two looks a refresh apart find the
        // same picture.
        std::vector<std::uint32_t> shownBefore;
        ASSERT_TRUE (idleUntil ([&] {
            const auto previous = shownBefore;
            instance->idle (60);
            shownBefore = controlPixels (c);
            return isPainted (shownBefore) && shownBefore == previous;
        }));

        ASSERT_TRUE (openLearnSubmenu (c));
        savePicture (std::string ("midi-learn-menu-") + c.label);
        ASSERT_TRUE (pickFirstItem());

        // "Learn...": the next controller from the host binds and moves the control.
        ASSERT_TRUE (playControllerUntil (c.controller, c.controllerValue, parameter, c.after)) << instance->parameterNormalised (parameter);
        EXPECT_TRUE (idleUntil ([&] { return controlPixels (c) != shownBefore; })) << "the control does not show the controller's value";
        EXPECT_TRUE (idleUntil ([&] { return mapText().find (controllerText) != std::string::npos; })) << mapText();
        const auto learnedMap = mapText();
        instance->closeEditorWindow();

        // A new instance reads the map: the controller moves its control without learning, and
        // its new editor offers "Remove CC(n)" as the first item, which removes the binding.
        freshInstance();
        instance->setParameterNormalised (parameter, c.before);
        ASSERT_TRUE (instance->prepare (48000.0, blockSize));
        openEditor();
        ASSERT_TRUE (playControllerUntil (c.controller, c.controllerValue, parameter, c.after));
        ASSERT_TRUE (openLearnSubmenu (c));
        savePicture (std::string ("midi-learn-remove-") + c.label);
        ASSERT_TRUE (pickFirstItem());
        EXPECT_TRUE (idleUntil ([&] { return mapText().find (controllerText) == std::string::npos; })) << learnedMap << " stays " << mapText();

        // The controller moves nothing any more.
        instance->setParameterNormalised (parameter, c.before);
        render (1, blockSize, { { 0, 0xb0, static_cast<std::uint8_t> (c.controller), static_cast<std::uint8_t> (c.controllerValue) } });
        render (1, blockSize);
        EXPECT_NEAR (instance->parameterNormalised (parameter), c.before, 1.0e-3);
        instance->closeEditorWindow();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, MidiLearnEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace
} // namespace hosttest
