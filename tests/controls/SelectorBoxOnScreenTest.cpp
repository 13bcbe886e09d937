// The value box and the image box with their menus on the (virtual) display: the item list opened
// with a real tap (XTest) or a real click held for a while and an item picked with a real click
// (xdotool) or by dragging onto it, the lock menu of a real right tap in either hand, the
// left-handed swap, the menu target and a box deleted under its open list. Run under xvfb-run.
#include "ButtonTestSupport.h"
#include "MessagePump.h"
#include "OnScreenMenu.h"
#include "RealPointer.h"
#include "SelectorTestSupport.h"
#include "Snapshot.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "controls/ControlCommand.h"
#include "controls/SharedData.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Keys = juce::ModifierKeys;

struct SelectorsOnScreen : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::MessageRecorder recorder;
    controlstest::ChangeCounter counter;
    controlstest::TestWindow window;
    std::unique_ptr<torvel::ValueBox> valueBox = std::make_unique<torvel::ValueBox>();
    torvel::ImageBox imageBox;

    SelectorsOnScreen()
    {
        window.addAndMakeVisible (*valueBox);
        valueBox->setBounds (120, 100, 200, 28);
        valueBox->items.itemNames = { "Sine", "Triangle", "Square", "Saw" };
        valueBox->items.itemValues = { 0, 1, 2, 3 };
        valueBox->items.itemIds = { -1, -1, -1, -1 };
        valueBox->rebuildValueMenu();
        valueBox->addActionListener (&recorder);
        valueBox->addChangeListener (&counter);

        const auto skin = SharedData::acquire();
        window.addAndMakeVisible (imageBox);
        imageBox.setBounds (420, 100, 60, 40);
        imageBox.items.itemNames = { "Off", "On", "Auto" };
        imageBox.items.itemValues = { 0, 1, 2 };
        imageBox.items.itemIds = { -1, -1, -1 };
        imageBox.itemImages = { skin->getPanelImage (SharedData::switchOff), skin->getPanelImage (SharedData::switchOn), skin->getPanelImage (SharedData::buttonOn) };
        imageBox.rebuildValueMenu();
        imageBox.addActionListener (&recorder);
        imageBox.addChangeListener (&counter);
    }

    ~SelectorsOnScreen() override { onscreenmenu::dismissAll(); }

    /** The items of the open menu window, in order. */
    static juce::Array<juce::Component*> menuItems() { return onscreenmenu::items(); }

    /** Taps the centre of target with the real pointer's left button and waits for the list it
        opens. The list opens beside the pointer, which is outside it: the release picks nothing
        even when a busy machine handles it after the list's timer saw the button down. */
    static bool realTapOpensList (juce::Component& target)
    {
        if (! pointAtTheMiddleOf (target) || ! realpointer::tap (1))
            return false;
        return onscreenmenu::waitUntilOpen();
    }

    /** Moves the real pointer to the centre of target once it is on screen. */
    static bool pointAtTheMiddleOf (juce::Component& target)
    {
        return realpointer::waitUntilViewable (target) && realpointer::moveTo (target.getScreenBounds().getCentre());
    }

    /** A box of the fixture and the item of its list a case picks. */
    struct BoxPick
    {
        const char* name;
        juce::Component* box;
        int pick;
    };

    /** Clicks the centre of box with the real pointer's left button held for holdMs (0: a tap,
        the press and the release reaching the window at once); true once the window has handled
        the press: the list opened, or the box changed. */
    bool realClickHeld (juce::Component& box, int holdMs)
    {
        if (! pointAtTheMiddleOf (box))
            return false;
        const bool clicked = holdMs == 0 ? realpointer::tap (1) : realpointer::xdotool ({ "mousedown", "1", "sleep", juce::String (holdMs / 1000.0, 3), "mouseup", "1" });
        return clicked && messagepump::until ([this] { return onscreenmenu::open() != nullptr || counter.changes > 0; });
    }

    /** The current position of box, which is the value box or the image box. */
    int positionOf (juce::Component& box) const { return &box == &imageBox ? imageBox.items.currentPosition : valueBox->items.currentPosition; }

    /** Picks item index of the open menu with the real pointer, as a user does: over it, then a
        click, after the menu has been open long enough to take a release as a choice. */
    static bool realClickOnItem (int index)
    {
        auto* menu = onscreenmenu::open();
        const auto items = menuItems();
        if (menu == nullptr || ! juce::isPositiveAndBelow (index, items.size()) || ! realpointer::waitUntilViewable (*menu))
            return false;
        if (! realpointer::moveTo (items[index]->getScreenBounds().getCentre()))
            return false;
        realpointer::pause (400);
        return realpointer::click (1) && messagepump::until ([] { return onscreenmenu::open() == nullptr; });
    }
};

/** The tests that move the display's one pointer: ctest runs them alone (see CMakeLists.txt). */
using SelectorsUnderTheRealPointer = SelectorsOnScreen;

/** Releases the real pointer's left button when the test that holds it down ends, however it ends:
    a button left down would confuse the next test. */
struct LeftButtonReleasedOnExit
{
    ~LeftButtonReleasedOnExit() { realpointer::release (1); }
};

TEST_F (SelectorsUnderTheRealPointer, ARealTapOnTheValueBoxOpensTheListAndARealClickPicksAnItem)
{
    ASSERT_TRUE (realTapOpensList (*valueBox));
    EXPECT_EQ (menuItems().size(), 4);
    EXPECT_GE (onscreenmenu::open()->getWidth(), valueBox->getWidth()) << "at least as wide as the box";
    EXPECT_EQ (valueBox->menuTarget.getComponent(), valueBox.get());
    controlstest::saveSnapshot (*onscreenmenu::open(), "value-box-list.png");

    ASSERT_TRUE (realClickOnItem (2));
    messagepump::drain();
    EXPECT_EQ (valueBox->items.currentPosition, 2);
    EXPECT_EQ (valueBox->valueLabel.getText(), "Square");
    EXPECT_NEAR (valueBox->valueSlider.getValue(), 1.0 / 3.0, 0.001);
    EXPECT_EQ (counter.takeDelivered(), 1);
    EXPECT_EQ (controlstest::describeMenu (valueBox->valueMenu), "1:Sine 2:Triangle 3:Square[ticked] 4:Saw");
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (SelectorsUnderTheRealPointer, ARealTapOnTheImageBoxOpensTheListAndARealClickPicksAnItem)
{
    ASSERT_TRUE (realTapOpensList (imageBox));
    EXPECT_EQ (menuItems().size(), 3);

    ASSERT_TRUE (realClickOnItem (1));
    messagepump::drain();
    EXPECT_EQ (imageBox.items.currentPosition, 1);
    EXPECT_TRUE (imageBox.displayImage.getImage() == imageBox.itemImages[1]);
    EXPECT_EQ (imageBox.valueSlider.getValue(), 0.5);
    EXPECT_EQ (counter.takeDelivered(), 1);
}

TEST_F (SelectorsUnderTheRealPointer, AClickHeldForAnyTimeOpensTheListAndPicksNothingAndALaterClickPicks)
{
    // JUCE's menu takes a release as a choice once it has been open a quarter of a second and its
    // timer saw the button down over it: the clicks held longer are the ones a list opened at the
    // pointer, an item under it, would close again with that item picked. A tap handled late
    // reaches the list as such a click does.
    struct Case
    {
        const char* name;
        juce::Component* box;
        int holdMs;
        int pick;
    } const cases[] = {
        { "value box, tap", valueBox.get(), 0, 1 },
        { "value box, 0.1 s", valueBox.get(), 100, 2 },
        { "value box, 0.25 s", valueBox.get(), 250, 3 },
        { "value box, 0.4 s", valueBox.get(), 400, 0 },
        { "value box, 0.5 s", valueBox.get(), 500, 1 },
        { "image box, tap", &imageBox, 0, 1 },
        { "image box, 0.1 s", &imageBox, 100, 2 },
        { "image box, 0.25 s", &imageBox, 250, 0 },
        { "image box, 0.4 s", &imageBox, 400, 1 },
        { "image box, 0.5 s", &imageBox, 500, 2 },
    };
    for (const auto& c : cases)
    {
        const int before = positionOf (*c.box);
        ASSERT_TRUE (realClickHeld (*c.box, c.holdMs)) << c.name;
        ASSERT_TRUE (onscreenmenu::waitUntilReleaseJudged()) << c.name;
        ASSERT_NE (onscreenmenu::open(), nullptr) << c.name << ": the list closed on the click's own release";
        EXPECT_FALSE (onscreenmenu::open()->getScreenBounds().contains (juce::Desktop::getMousePosition())) << c.name;
        EXPECT_EQ (positionOf (*c.box), before) << c.name;
        EXPECT_EQ (counter.takeDelivered(), 0) << c.name;

        ASSERT_TRUE (realClickOnItem (c.pick)) << c.name;
        messagepump::drain();
        EXPECT_EQ (positionOf (*c.box), c.pick) << c.name;
        EXPECT_EQ (counter.takeDelivered(), 1) << c.name;
    }
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (SelectorsUnderTheRealPointer, AClickWhoseReleaseABusyWindowHandlesLateOpensTheListAndPicksNothing)
{
    // A click (or a tap) on a busy machine: the window handles the press and opens the list, then
    // is busy beyond the quarter second after which JUCE's menu takes a release as a choice, while
    // the release reaches the server. The list's timer comes due meanwhile and runs before the
    // release is handled (the message queue's descriptor is served before the display's): it sees
    // the button still down, and the release then counts as a choice if the pointer was over the
    // list.
    constexpr juce::uint32 busyMs = 400;
    const BoxPick cases[] = { { "value box", valueBox.get(), 3 }, { "image box", &imageBox, 2 } };
    const LeftButtonReleasedOnExit releaseOnExit;
    for (const auto& c : cases)
    {
        const int before = positionOf (*c.box);
        ASSERT_TRUE (pointAtTheMiddleOf (*c.box)) << c.name;
        ASSERT_TRUE (realpointer::press (1)) << c.name;
        ASSERT_TRUE (onscreenmenu::waitUntilOpen()) << c.name;

        const auto busyUntil = juce::Time::getMillisecondCounter() + busyMs;
        ASSERT_TRUE (realpointer::release (1)) << c.name;
        while (juce::Time::getMillisecondCounter() < busyUntil)
            juce::Thread::sleep (5); // busy: nothing is dispatched

        ASSERT_TRUE (onscreenmenu::waitUntilReleaseJudged()) << c.name;
        ASSERT_NE (onscreenmenu::open(), nullptr) << c.name << ": the list closed on the click's own release";
        EXPECT_EQ (positionOf (*c.box), before) << c.name;
        EXPECT_EQ (counter.takeDelivered(), 0) << c.name;

        ASSERT_TRUE (realClickOnItem (c.pick)) << c.name;
        messagepump::drain();
        EXPECT_EQ (positionOf (*c.box), c.pick) << c.name;
        EXPECT_EQ (counter.takeDelivered(), 1) << c.name;
    }
}

TEST_F (SelectorsUnderTheRealPointer, PressingOnABoxAndReleasingOnAnItemOfItsListPicksIt)
{
    const BoxPick cases[] = { { "value box", valueBox.get(), 2 }, { "image box", &imageBox, 1 } };
    const LeftButtonReleasedOnExit releaseOnExit;
    for (const auto& c : cases)
    {
        ASSERT_TRUE (pointAtTheMiddleOf (*c.box)) << c.name;
        ASSERT_TRUE (realpointer::xdotool ({ "mousedown", "1" })) << c.name;
        ASSERT_TRUE (onscreenmenu::waitUntilOpen()) << c.name;
        auto* item = menuItems()[c.pick];
        ASSERT_NE (item, nullptr) << c.name;

        // Dragged onto the item, the button still down: the list highlights it; released there
        // once the list has been open long enough to take a release as a choice, it picks it.
        ASSERT_TRUE (realpointer::moveTo (item->getScreenBounds().getCentre())) << c.name;
        ASSERT_TRUE (messagepump::until ([item] { return onscreenmenu::isHighlighted (*item); })) << c.name;
        realpointer::pause (400);
        ASSERT_TRUE (realpointer::xdotool ({ "mouseup", "1" })) << c.name;
        ASSERT_TRUE (messagepump::until ([] { return onscreenmenu::open() == nullptr; })) << c.name;
        messagepump::drain();
        EXPECT_EQ (positionOf (*c.box), c.pick) << c.name;
        EXPECT_EQ (counter.takeDelivered(), 1) << c.name;
    }
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (SelectorsUnderTheRealPointer, ARealRightTapOpensTheLockMenuWhoseLockShowsTheBadge)
{
    // A tap's release is on the server before the box takes the press: the box goes by the button
    // the press carried. On the right half of the screen a menu shown at the pointer opens to the
    // pointer's left: the pointer is never over it, and the release neither picks nor dismisses.
    window.setTopLeftPosition (1000, 0);
    ASSERT_TRUE (realpointer::waitUntilPlaced (window));
    ASSERT_TRUE (realpointer::moveTo (valueBox->getScreenBounds().getCentre()));
    ASSERT_TRUE (realpointer::tap (3));
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());
    messagepump::drain();
    ASSERT_NE (onscreenmenu::open(), nullptr) << "still open after the release";
    EXPECT_FALSE (onscreenmenu::open()->getScreenBounds().contains (juce::Desktop::getMousePosition()));
    EXPECT_EQ (menuItems().size(), 1) << "the \"Parameter Lock\" submenu alone";
    onscreenmenu::pickWithKeys (1, true);
    EXPECT_EQ (recorder.messages, juce::StringArray ("LockParameterUpdate"));
    EXPECT_TRUE (valueBox->lock.locked);
    EXPECT_TRUE (valueBox->lock.lockBadge.isShowing());
    EXPECT_EQ (valueBox->items.currentPosition, -1) << "a context click selects nothing";
    EXPECT_EQ (counter.takeDelivered(), 0);
}

TEST_F (SelectorsUnderTheRealPointer, ATapWithEitherHandsMenuButtonOpensTheLockMenuOfEitherBox)
{
    window.setTopLeftPosition (1000, 0);
    ASSERT_TRUE (realpointer::waitUntilPlaced (window));
    imageBox.lock.lockEnabled = true;
    struct Case
    {
        const char* name;
        juce::Component* box;
        bool leftHanded;
        int button;
    } const cases[] = {
        { "image box, right tap", &imageBox, false, 3 },
        { "value box, left-handed left tap", valueBox.get(), true, 1 },
        { "image box, left-handed left tap", &imageBox, true, 1 },
    };
    for (const auto& c : cases)
    {
        valueBox->leftHandedMouse = c.leftHanded;
        imageBox.leftHandedMouse = c.leftHanded;
        ASSERT_TRUE (realpointer::moveTo (c.box->getScreenBounds().getCentre())) << c.name;
        ASSERT_TRUE (realpointer::tap (c.button)) << c.name;
        ASSERT_TRUE (onscreenmenu::waitUntilOpen()) << c.name;
        messagepump::drain();
        EXPECT_EQ (menuItems().size(), 1) << c.name << ": the \"Parameter Lock\" submenu alone, not the list";
        onscreenmenu::dismissAll();
    }
    EXPECT_EQ (valueBox->items.currentPosition, -1);
    EXPECT_EQ (imageBox.items.currentPosition, -1);
    EXPECT_EQ (counter.takeDelivered(), 0);
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (SelectorsOnScreen, TheLeftHandedSwapOpensTheLockMenuWithTheLeftButton)
{
    imageBox.lock.lockEnabled = true;
    struct Case
    {
        bool leftHanded;
        int held;
        int menuItems; // 1: the lock menu, 3: the item list
    } const cases[] = {
        { false, Keys::leftButtonModifier, 3 },
        { false, Keys::rightButtonModifier, 1 },
        { false, Keys::leftButtonModifier | Keys::ctrlModifier, 1 },
        { true, Keys::leftButtonModifier, 1 },
        { true, Keys::rightButtonModifier, 3 },
        { true, Keys::rightButtonModifier | Keys::ctrlModifier, 1 },
    };
    for (const auto& c : cases)
    {
        imageBox.leftHandedMouse = c.leftHanded;
        imageBox.mouseDown (controlstest::pressOn (imageBox, c.held));
        ASSERT_TRUE (onscreenmenu::waitUntilOpen());
        EXPECT_EQ (menuItems().size(), c.menuItems) << "left-handed " << c.leftHanded << ", held " << c.held;
        juce::PopupMenu::dismissAllActiveMenus();
        messagepump::until ([] { return onscreenmenu::open() == nullptr; });
    }
    messagepump::drain();
    EXPECT_EQ (imageBox.items.currentPosition, -1);
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (SelectorsOnScreen, TheValueBoxKeepsTheMenuTargetItIsGivenAndTakesItselfWhenItIsGone)
{
    auto target = std::make_unique<juce::Component>();
    window.addAndMakeVisible (*target);
    target->setBounds (100, 300, 300, 40);
    valueBox->menuTarget = target.get();

    valueBox->mouseDown (controlstest::pressOn (*valueBox));
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());
    EXPECT_EQ (valueBox->menuTarget.getComponent(), target.get());
    onscreenmenu::pickWithKeys (2);
    EXPECT_EQ (valueBox->valueLabel.getText(), "Triangle");

    target.reset();
    valueBox->mouseDown (controlstest::pressOn (*valueBox, Keys::rightButtonModifier));
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());
    EXPECT_EQ (valueBox->menuTarget.getComponent(), valueBox.get());
}

TEST_F (SelectorsOnScreen, ABoxDeletedUnderItsOpenListTakesNoResult)
{
    valueBox->mouseDown (controlstest::pressOn (*valueBox));
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());
    valueBox.reset();

    onscreenmenu::pickWithKeys (3);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_TRUE (recorder.messages.isEmpty());
}
} // namespace
