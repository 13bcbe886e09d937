// The value box and the image box with their menus on the (virtual) display: the item list opened
// with a real tap (XTest) and an item picked with a real click (xdotool), the lock menu of a real
// right tap in either hand, the left-handed swap, the menu target and a box deleted under its open list. Run under
// xvfb-run.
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
    static juce::Array<juce::Component*> menuItems()
    {
        juce::Array<juce::Component*> items;
        if (auto* menu = onscreenmenu::open())
            for (auto* child : menu->getChildren())
                if (child->isVisible() && child->getHeight() > 0)
                    items.add (child);
        return items;
    }

    /** Taps the centre of target with the real pointer's left button and waits for the list it
        opens. The list opens at the pointer, an item under it: the release of a held click that a
        busy machine handles a quarter second after the list opened picks that item and closes the
        list, before the test has seen it open. A tap's release is on the server before the press
        is handled, and picks nothing. */
    static bool realTapOpensList (juce::Component& target)
    {
        if (! realpointer::waitUntilViewable (target) || ! realpointer::moveTo (target.getScreenBounds().getCentre()) || ! realpointer::tap (1))
            return false;
        return onscreenmenu::waitUntilOpen();
    }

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
