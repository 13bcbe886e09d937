// The combo box on the (virtual) display: its context menu opened by a right click or Ctrl-click
// played as events that carry their buttons, in both handednesses, picking from that menu and
// from the combo popup, and real clicks (held for a while too) and a tap (xdotool, XTest) on the
// box's window: run under xvfb-run.
#include "controls/TorvelBox.h"

#include "BoxTestSupport.h"
#include "KeyboardTestSupport.h"
#include "MessagePump.h"
#include "OnScreenMenu.h"
#include "RealPointer.h"
#include "Snapshot.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "controls/TorvelLookAndFeel.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Keys = juce::ModifierKeys;
using Timer = torvel::TorvelBox::TimerId;

/** A box of the five stops at (100, 100) in a window on the display, bound to the parameter and
    heard by the recorders; the lock is on, learning off, no arrows. */
struct BoxWindow
{
    controlstest::OneChoiceProcessor processor;
    controlstest::MessageRecorder recorder;
    controlstest::SelectionRecorder selections;
    torvel::TorvelLookAndFeel lookAndFeel;
    controlstest::TestWindow window;
    std::unique_ptr<torvel::TorvelBox> box = std::make_unique<torvel::TorvelBox>();

    BoxWindow()
    {
        window.setLookAndFeel (&lookAndFeel);
        window.addAndMakeVisible (*box);
        for (int i = 0; i < 5; ++i)
            box->addItem (processor.parameter->choices[i], i + 1, {}, false);
        box->setup (processor.parameter, 100, 100, 150, 30);
        box->addListeners (&selections, &recorder);
    }

    ~BoxWindow()
    {
        onscreenmenu::dismissAll();
        box.reset();
        window.setLookAndFeel (nullptr);
    }
};

struct BoxOnScreen : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    BoxWindow on;
    torvel::TorvelBox& box = *on.box;

    ~BoxOnScreen() override { onscreenmenu::dismissAll(); }

    /** A press at x in the box whose event carries held. */
    void pressWith (int held, float x = 75.0f) { on.box->mouseDown (controlstest::clickAt (*on.box, { x, 15.0f }, held)); }

    /** Opens the context menu with a right click and picks the item that `downs` presses of the
        down key reach. */
    void pick (int downs)
    {
        pressWith (Keys::rightButtonModifier);
        ASSERT_TRUE (onscreenmenu::waitUntilOpen());
        ASSERT_TRUE (onscreenmenu::pickWithKeys (downs));
    }
};

TEST_F (BoxOnScreen, PopupClicksOpenTheContextMenuAndOthersTheComboPopupInEitherHand)
{
    enum Opens
    {
        contextMenu,
        comboPopup
    };
    struct Case
    {
        bool leftHanded;
        int held;
        Opens opens;
    } const cases[] = {
        { false, Keys::leftButtonModifier, comboPopup },
        { false, Keys::rightButtonModifier, contextMenu },
        { false, Keys::leftButtonModifier | Keys::ctrlModifier, contextMenu },
        { true, Keys::leftButtonModifier, contextMenu },
        { true, Keys::rightButtonModifier, comboPopup },
        { true, Keys::rightButtonModifier | Keys::ctrlModifier, contextMenu },
    };
    for (const auto& c : cases)
    {
        box.leftHandedMouse = c.leftHanded;
        pressWith (c.held);
        ASSERT_TRUE (onscreenmenu::waitUntilOpen()) << "left-handed " << c.leftHanded << ", held " << c.held;
        EXPECT_EQ (box.isPopupActive(), c.opens == comboPopup) << "left-handed " << c.leftHanded << ", held " << c.held;
        box.hidePopup();
        onscreenmenu::dismissAll();
    }
    EXPECT_TRUE (on.recorder.messages.isEmpty());
    EXPECT_EQ (box.getSelectedId(), 1);
}

TEST_F (BoxOnScreen, PickingFromTheLockMenuLocksAndReportsToTheOwner)
{
    pick (1);
    EXPECT_EQ (on.recorder.messages, juce::StringArray ("LockParameterUpdate"));
    EXPECT_TRUE (box.commands.locked);
    EXPECT_TRUE (box.randomLocked);
    EXPECT_TRUE (box.lockBadge.isShowing());

    pick (1); // now "Unlock"
    pick (2); // "Lock All"
    pick (3); // "Unlock All"
    EXPECT_EQ (on.recorder.messages, juce::StringArray ({ "LockParameterUpdate", "LockParameterUpdate", "LockParameterAll", "unLockParameterAll" }));
    EXPECT_FALSE (box.commands.locked);
    EXPECT_FALSE (box.lockBadge.isVisible());
    EXPECT_TRUE (on.selections.ids.empty());
}

TEST_F (BoxOnScreen, AMenuWhoseBoxIsDeletedAnswersNothing)
{
    pressWith (Keys::rightButtonModifier);
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());
    on.box.reset();

    ASSERT_TRUE (onscreenmenu::pickWithKeys (1));
    EXPECT_TRUE (on.recorder.messages.isEmpty());
}

TEST_F (BoxOnScreen, AnItemPickedInTheComboPopupReachesTheListenersAndHoldsOffRefreshes)
{
    pressWith (Keys::leftButtonModifier);
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());
    EXPECT_TRUE (box.isPopupActive());

    on.processor.parameter->value.store (4.0f);
    box.updateFromParameter (false);
    EXPECT_EQ (box.getSelectedId(), 1) << "the popup is open";

    // The popup comes up with nothing highlighted: two steps down reach the second item.
    onscreenmenu::open()->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    onscreenmenu::open()->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    onscreenmenu::open()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (messagepump::until ([this] { return ! box.isPopupActive() && ! on.selections.ids.empty(); }));
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_EQ (on.selections.ids, std::vector<int> { 2 });

    box.updateFromParameter (false);
    EXPECT_EQ (box.getSelectedId(), 2) << "still held just after the popup closed";
    ASSERT_TRUE (messagepump::until ([this] { return ! box.isTimerRunning (Timer::popupWatch) && ! box.isTimerRunning (Timer::interactionHold); }));
    box.updateFromParameter (false);
    EXPECT_EQ (box.getSelectedId(), 5);
}

/** Real pointer input: xdotool (and XTest, for a tap) moves and presses the display's pointer over
    the box's window. */
struct BoxUnderTheRealPointer : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    BoxWindow on;
    torvel::TorvelBox& box = *on.box;

    BoxUnderTheRealPointer()
    {
        messagepump::until ([this] { return on.window.getPeer() != nullptr && on.window.isShowing(); });
        messagepump::drain();
    }

    ~BoxUnderTheRealPointer() override
    {
        // A button left down would confuse the next test.
        realpointer::xdotool ({ "mouseup", "1" });
        realpointer::xdotool ({ "mouseup", "3" });
    }

    /** Moves the pointer to x in the middle of the box and waits until the server has it there. */
    bool moveTo (int x) { return realpointer::moveTo (box.localPointToGlobal (juce::Point<int> (x, box.getHeight() / 2))); }

    /** Moves the pointer to x in the middle of the box and holds button down there. */
    bool pressAt (int x, int button) { return moveTo (x) && realpointer::xdotool ({ "mousedown", juce::String (button) }); }

    bool release (int button) { return realpointer::xdotool ({ "mouseup", juce::String (button) }); }
};

TEST_F (BoxUnderTheRealPointer, TheEdgeZonesStepAndTheMiddleOpensThePopup)
{
    box.setShowArrows (true, true, -1);
    box.setSelectedId (3, juce::dontSendNotification);

    ASSERT_TRUE (pressAt (140, 1));
    ASSERT_TRUE (messagepump::until ([this] { return box.getSelectedId() == 4; }));
    ASSERT_TRUE (release (1));
    ASSERT_TRUE (messagepump::until ([this] { return ! box.isTimerRunning (Timer::throttleWindow); }));

    ASSERT_TRUE (pressAt (10, 1));
    ASSERT_TRUE (messagepump::until ([this] { return box.getSelectedId() == 3; }));
    ASSERT_TRUE (release (1));
    EXPECT_FALSE (box.isPopupActive());
    EXPECT_TRUE (onscreenmenu::open() == nullptr);

    ASSERT_TRUE (pressAt (75, 1));
    ASSERT_TRUE (messagepump::until ([this] { return box.isPopupActive() && onscreenmenu::open() != nullptr; }));
    ASSERT_TRUE (release (1));
    messagepump::drain();
    EXPECT_TRUE (box.isPopupActive()) << "the popup stays open after the release";
    EXPECT_EQ (box.getSelectedId(), 3);
    box.hidePopup();
    onscreenmenu::dismissAll();

    ASSERT_TRUE (messagepump::until ([this] { return on.selections.ids.size() >= 2; }));
    EXPECT_EQ (on.selections.ids, (std::vector<int> { 4, 3 }));
}

TEST_F (BoxUnderTheRealPointer, AClickHeldForAnyTimeOpensThePopupAgainstTheBoxAndPicksNothing)
{
    // The popup opens against the box (below it here), so the pointer on the box is outside it:
    // the click's own release picks nothing, however long it is held.
    struct Case
    {
        int x;
        int holdMs;
    } const cases[] = { { 60, 0 }, { 75, 250 }, { 90, 500 } };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (moveTo (c.x));
        ASSERT_TRUE (c.holdMs == 0 ? realpointer::tap (1) : realpointer::xdotool ({ "mousedown", "1", "sleep", juce::String (c.holdMs / 1000.0, 3), "mouseup", "1" }));
        ASSERT_TRUE (messagepump::until ([this] { return onscreenmenu::open() != nullptr || ! on.selections.ids.empty(); })) << c.holdMs;
        ASSERT_TRUE (onscreenmenu::waitUntilReleaseJudged()) << c.holdMs;
        ASSERT_NE (onscreenmenu::open(), nullptr) << c.holdMs << " ms: the popup closed on the click's own release";
        EXPECT_TRUE (box.isPopupActive()) << c.holdMs;
        EXPECT_FALSE (onscreenmenu::open()->getScreenBounds().contains (juce::Desktop::getMousePosition())) << c.holdMs;
        EXPECT_EQ (box.getSelectedId(), 1) << c.holdMs;
        box.hidePopup();
        onscreenmenu::dismissAll();
    }
    messagepump::drain();
    EXPECT_TRUE (on.selections.ids.empty());
    EXPECT_TRUE (on.recorder.messages.isEmpty());
}

TEST_F (BoxUnderTheRealPointer, ARealRightTapOpensTheContextMenu)
{
    // The release is on the server before the box takes the press.
    ASSERT_TRUE (moveTo (75));
    ASSERT_TRUE (realpointer::tap (3));
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());
    messagepump::drain();
    EXPECT_NE (onscreenmenu::open(), nullptr) << "still open after the release";
    EXPECT_FALSE (box.isPopupActive());
    onscreenmenu::dismissAll();
    EXPECT_TRUE (on.recorder.messages.isEmpty());
    EXPECT_EQ (box.getSelectedId(), 1);
}
} // namespace
