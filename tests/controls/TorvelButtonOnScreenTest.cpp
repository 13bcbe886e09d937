// The image button's context menu on the (virtual) display, opened by a right click or Ctrl-click
// played as events that carry their buttons, in both handednesses, and by a real right click held
// for a while (xdotool): run under xvfb-run.
#include "controls/TorvelButton.h"

#include "ButtonTestSupport.h"
#include "KeyboardTestSupport.h"
#include "MessagePump.h"
#include "OnScreenMenu.h"
#include "RealPointer.h"
#include "Snapshot.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "controls/SharedData.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Keys = juce::ModifierKeys;

struct ButtonOnScreen : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::OneSwitchProcessor processor;
    controlstest::MessageRecorder recorder;
    controlstest::ClickCounter counter;
    std::shared_ptr<SharedData> skin = SharedData::acquire();
    controlstest::TestWindow window;
    std::unique_ptr<torvel::TorvelButton> button = std::make_unique<torvel::TorvelButton>();

    ButtonOnScreen()
    {
        window.addAndMakeVisible (*button);
        button->imageScale = 2;
        button->setup (processor.parameter, skin->getPanelImage (SharedData::switchOff), skin->getPanelImage (SharedData::switchOn), 100, 100);
        button->addListeners (&counter, &recorder);
    }

    ~ButtonOnScreen() override { onscreenmenu::dismissAll(); }

    /** A press and release carrying held; true when it opened the menu. The menu window may come
        up a few messages later, so an expected menu is waited for. */
    bool clickWith (int held, bool menuExpected)
    {
        button->mouseDown (controlstest::clickAt (*button, { 4.0f, 4.0f }, held));
        button->mouseUp (controlstest::clickAt (*button, { 4.0f, 4.0f }, held));
        if (menuExpected)
            onscreenmenu::waitUntilOpen();
        else
            messagepump::drain();
        const bool opened = onscreenmenu::open() != nullptr;
        onscreenmenu::dismissAll();
        return opened;
    }

    /** Opens the menu with a right click and picks the item that `downs` presses of the down key
        reach. */
    void pick (int downs)
    {
        button->mouseDown (controlstest::clickAt (*button, { 4.0f, 4.0f }, Keys::rightButtonModifier));
        ASSERT_TRUE (onscreenmenu::waitUntilOpen());
        ASSERT_TRUE (onscreenmenu::pickWithKeys (downs));
    }
};

TEST_F (ButtonOnScreen, PopupClicksOpenTheMenuAndNormalClicksToggleInEitherHand)
{
    struct Case
    {
        bool leftHanded;
        int held;
        bool opensMenu;
    } const cases[] = {
        { false, Keys::leftButtonModifier, false },
        { false, Keys::rightButtonModifier, true },
        { false, Keys::leftButtonModifier | Keys::ctrlModifier, true },
        { true, Keys::leftButtonModifier, true },
        { true, Keys::rightButtonModifier, false },
        { true, Keys::rightButtonModifier | Keys::ctrlModifier, true },
        { true, 0, false }, // no button seen: neither left nor right, so nothing to swap: an ordinary click
        { false, Keys::middleButtonModifier, false },
        { true, Keys::middleButtonModifier, false }, // a middle click stays one in either hand
        { true, Keys::middleButtonModifier | Keys::ctrlModifier, true },
    };
    for (const auto& c : cases)
    {
        button->leftHandedMouse = c.leftHanded;
        const bool wasOn = button->getToggleState();
        const int clicks = counter.clicks;

        EXPECT_EQ (clickWith (c.held, c.opensMenu), c.opensMenu) << "left-handed " << c.leftHanded << ", held " << c.held;
        EXPECT_EQ (button->getToggleState(), c.opensMenu ? wasOn : ! wasOn) << "left-handed " << c.leftHanded << ", held " << c.held;
        EXPECT_EQ (counter.clicks, c.opensMenu ? clicks : clicks + 1) << "left-handed " << c.leftHanded << ", held " << c.held;
    }
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (ButtonOnScreen, PickingFromTheLockMenuLocksAndReportsToTheWindow)
{
    controlstest::saveSnapshot (*button, "button-before-menu.png", 2.0f);
    pick (1);
    EXPECT_EQ (recorder.messages, juce::StringArray ("LockParameterUpdate"));
    EXPECT_TRUE (button->commands.locked);
    EXPECT_TRUE (button->lockBadge.isVisible());

    pick (1); // now "Unlock"
    pick (2); // "Lock All"
    pick (3); // "Unlock All"
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "LockParameterUpdate", "LockParameterUpdate", "LockParameterAll", "unLockParameterAll" }));
    EXPECT_FALSE (button->commands.locked);
    EXPECT_EQ (counter.clicks, 0);
    EXPECT_FALSE (button->getToggleState());
}

TEST_F (ButtonOnScreen, AMenuWhoseButtonIsDeletedAnswersNothing)
{
    button->mouseDown (controlstest::clickAt (*button, { 4.0f, 4.0f }, Keys::rightButtonModifier));
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());
    button.reset();

    ASSERT_TRUE (onscreenmenu::pickWithKeys (1));
    EXPECT_TRUE (recorder.messages.isEmpty());
}

/** The tests that move the display's one pointer: ctest runs them alone (see CMakeLists.txt). */
using ButtonUnderTheRealPointer = ButtonOnScreen;

TEST_F (ButtonUnderTheRealPointer, ARightClickHeldForAnyTimeOpensTheLockMenuAndPicksNothing)
{
    // The menu's first item is "Lock": a release that picked it would lock the button. JUCE's
    // menu takes a release as a choice once it has been open a quarter of a second and its timer
    // saw the button down over it.
    for (const int holdMs : { 100, 250, 400, 500 })
    {
        ASSERT_TRUE (realpointer::waitUntilViewable (*button));
        ASSERT_TRUE (realpointer::moveTo (button->getScreenBounds().getCentre()));
        ASSERT_TRUE (realpointer::xdotool ({ "mousedown", "3", "sleep", juce::String (holdMs / 1000.0, 3), "mouseup", "3" })) << holdMs;
        ASSERT_TRUE (messagepump::until ([this] { return onscreenmenu::open() != nullptr || ! recorder.messages.isEmpty(); })) << holdMs;
        ASSERT_TRUE (onscreenmenu::waitUntilReleaseJudged()) << holdMs;
        EXPECT_NE (onscreenmenu::open(), nullptr) << holdMs << " ms: the menu closed on the click's own release";
        messagepump::drain();
        EXPECT_TRUE (recorder.messages.isEmpty()) << holdMs;
        EXPECT_FALSE (button->commands.locked) << holdMs;
        EXPECT_EQ (counter.clicks, 0) << holdMs;
        onscreenmenu::dismissAll();
    }
}

TEST_F (ButtonOnScreen, TheSkinButtonsAtWindowScaleTwo)
{
    // The panel's images at their 2x size in a half-sized layout, for a person to look at: the
    // switches and buttons off and on, one locked.
    controlstest::SolidPanel panel { juce::Colour (0xff2a2a2a) };
    panel.setBounds (0, 0, 310, 90);
    window.addAndMakeVisible (panel);

    const std::pair<int, int> pairs[] = { { SharedData::switchOff, SharedData::switchOn },
                                          { SharedData::buttonOff, SharedData::buttonOn },
                                          { SharedData::buttonRedOff, SharedData::buttonRedOn } };
    std::vector<std::unique_ptr<torvel::TorvelButton>> buttons;
    int x = 10;
    for (const auto& [off, on] : pairs)
        for (const bool isOn : { false, true })
        {
            auto& added = buttons.emplace_back (std::make_unique<torvel::TorvelButton>());
            panel.addAndMakeVisible (*added);
            added->imageScale = 2;
            added->setup (processor.parameter, skin->getPanelImage (off), skin->getPanelImage (on), x, 10);
            added->setToggleState (isOn, juce::dontSendNotification);
            x = added->getRight() + 8;
        }
    buttons.front()->setLocked (true);
    EXPECT_LE (x, panel.getWidth() + 8);
    controlstest::saveSnapshot (panel, "skin-buttons-x2.png", 2.0f);
}
} // namespace
