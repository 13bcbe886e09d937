// The knob's context menu without a display: its items for every combination of features and
// learn states, what each item does and sends, which clicks open it in either hand, the lock badge
// and the learned-controller back channel.
#include "controls/TorvelKnobPopups.h"

#include "KnobTestSupport.h"
#include "MenuCommandCheck.h"
#include "MenuDescription.h"
#include "MessagePump.h"
#include "controls/SharedData.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Keys = juce::ModifierKeys;
using torvel::LearnState;

// Puts a knob bound to the volume parameter on a panel without a parent. The tests write the
// knob's public state or call the handlers that a menu choice or a mouse press would reach, then
// read back the menu, the badge and the messages the recorder took. No menu is run on screen.
struct MenuFixture : testing::Test
{
    // Declared first so that it is destroyed last: the components below need JUCE's message
    // manager for as long as they live.
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::KnobProcessor processor;
    controlstest::WindowStandIn window;
    controlstest::MessageRecorder recorder;
    std::shared_ptr<SharedData> skin = SharedData::acquire();
    juce::Component panel;
    torvel::TorvelKnob knob { "Volume" };

    MenuFixture()
    {
        panel.setBounds (0, 0, 400, 300);
        panel.setVisible (true);
        panel.addAndMakeVisible (knob);
        controlstest::setUpPanelKnob (knob, processor.parameters.volume, skin->getPanelImage (SharedData::knobBig), panel, 40, 60);
        knob.addListeners (&window, &recorder);
    }
};

TEST_F (MenuFixture, ItemsForEachFeatureAndLearnState)
{
    struct Case
    {
        bool edit, learn, lock, locked;
        int learnState, cc;
        // An item is written as its id and text, a separator as "--", a submenu's items in braces;
        // ids 1 to 7 are the ones the next test passes in by hand. The separator after MIDI Learn
        // belongs to the learn block, so it stays when no lock block follows. State 5 in the last
        // row matches none of the learn items and leaves the submenu empty.
        const char* menu;
    } const cases[] = {
        { false, false, false, false, LearnState::none, -1, "" },
        { false, false, true, false, LearnState::none, -1, "Parameter Lock>{1:Lock[icon] -- 3:Lock All 4:Unlock All}" },
        { false, true, false, false, LearnState::none, -1, "MIDI Learn>{5:Learn...} --" },
        { false, true, true, true, LearnState::none, -1, "MIDI Learn>{5:Learn...} -- Parameter Lock>{2:Unlock[icon] -- 3:Lock All 4:Unlock All}" },
        { true, false, false, false, LearnState::none, -1, "8:Edit Value" },
        { true, false, true, false, LearnState::none, -1, "8:Edit Value -- Parameter Lock>{1:Lock[icon] -- 3:Lock All 4:Unlock All}" },
        { true, true, false, false, LearnState::none, -1, "8:Edit Value -- MIDI Learn>{5:Learn...} --" },
        { true, true, true, false, LearnState::none, -1, "8:Edit Value -- MIDI Learn>{5:Learn...} -- Parameter Lock>{1:Lock[icon] -- 3:Lock All 4:Unlock All}" },
        { true, true, true, false, LearnState::learning, -1, "8:Edit Value -- MIDI Learn>{5:Learning...[off] 6:Stop Learning} -- Parameter Lock>{1:Lock[icon] -- 3:Lock All 4:Unlock All}" },
        { true, true, false, false, LearnState::learned, 74, "8:Edit Value -- MIDI Learn>{7:Remove CC(74)} --" },
        { true, true, false, false, 5, -1, "8:Edit Value -- MIDI Learn>{} --" },
    };
    for (const auto& c : cases)
    {
        knob.editValueEnabled = c.edit;
        knob.commands.learnEnabled = c.learn;
        knob.commands.lockEnabled = c.lock;
        knob.commands.locked = c.locked;
        knob.commands.learnState = c.learnState;
        knob.commands.learnedCC = c.cc;
        // The fields above were written directly, past the setters, so the menu has to be rebuilt
        // by hand before it is described.
        knob.rebuildMenu();
        EXPECT_EQ (controlstest::describeMenu (knob.controlMenu), c.menu) << "edit " << c.edit << ", learn " << c.learn << ", lock " << c.lock << ", state " << c.learnState;
    }
}

TEST_F (MenuFixture, EachItemChangesTheKnobAndSendsItsMessage)
{
    // Item 8 is missing because it opens a bubble and has its own test. A JUCE menu closed without
    // a choice gives 0, and 9 belongs to no item of the menu: both must send nothing.
    const controlstest::MenuCommandCase cases[] = {
        { 1, "LockParameterUpdate", true, LearnState::none, false },
        { 2, "LockParameterUpdate", false, LearnState::none, false },
        { 3, "LockParameterAll", false, LearnState::none, false },
        { 4, "unLockParameterAll", false, LearnState::none, false },
        { 5, "midiLearning", false, LearnState::learning, false },
        { 6, "midiLearnCancel", false, LearnState::none, false },
        { 7, "removeMidiLearned", false, LearnState::none, true },
        { 0, nullptr, false, LearnState::none, false },
        { 9, nullptr, false, LearnState::none, false },
    };
    for (const auto& c : cases)
    {
        // The first row locks the knob, so each row starts again from an unlocked one.
        knob.setLocked (false);
        // Stop Learning and Remove are offered in one learn state each, so their rows start from
        // that state; Remove also needs a number to remove.
        knob.commands.learnState = c.result == 6 ? LearnState::learning : (c.result == 7 ? LearnState::learned : LearnState::none);
        knob.commands.learnedCC = c.result == 7 ? 74 : -1;
        knob.commands.removeCCRequested = false;

        controlstest::checkMenuCommand (knob, recorder, c);
        EXPECT_EQ (knob.commands.learnedCC, c.result == 7 ? 74 : -1) << "the window clears the number, not the knob";
    }
    EXPECT_EQ (knob.editBubble, nullptr);
}

TEST_F (MenuFixture, EditValueOpensTheEditBubbleAndSendsNothing)
{
    // Called as if the item had been picked. The bubble must be there on return, without the
    // message loop having run.
    knob.popupMenuCallback (torvel::ControlMenuId::editValue);
    ASSERT_NE (knob.editBubble, nullptr);
    EXPECT_TRUE (knob.editBubble->isVisible());
    EXPECT_TRUE (recorder.takeDelivered().isEmpty());
}

TEST_F (MenuFixture, TheBadgeSitsOnTheKnobsCornerWhileTheKnobIsVisibleAndLocked)
{
    knob.popupMenuCallback (torvel::ControlMenuId::lock);
    // The badge is the knob's sibling on the panel, not its child, so its bounds are in the
    // panel's coordinates. With the knob at (40, 60) it covers 13 by 13 pixels from (42, 62).
    EXPECT_EQ (knob.lockBadge.getParentComponent(), &panel);
    EXPECT_EQ (knob.lockBadge.getBounds(), juce::Rectangle<int> (knob.getX() + 2, knob.getY() + 2, 13, 13));
    EXPECT_TRUE (knob.lockBadge.isVisible());
    EXPECT_TRUE (knob.lockBadge.isAlwaysOnTop());
    EXPECT_EQ (knob.lockBadge.getImage().getWidth(), 64);

    // Hiding a component does nothing to its siblings, so the knob itself has to pass its
    // visibility on to the badge.
    knob.setVisible (false);
    EXPECT_FALSE (knob.lockBadge.isVisible());
    knob.setVisible (true);
    EXPECT_TRUE (knob.lockBadge.isVisible());

    // Switching the feature off hides the badge of a knob that is still locked, and locking while
    // it is off must not bring it back. Once the feature is on again the badge appears without
    // another call to setLocked.
    knob.setLockEnabled (false);
    EXPECT_FALSE (knob.lockBadge.isVisible());
    knob.setLocked (true);
    EXPECT_FALSE (knob.lockBadge.isVisible());
    knob.setLockEnabled (true);
    EXPECT_TRUE (knob.lockBadge.isVisible());
    knob.setLocked (false);
    EXPECT_FALSE (knob.lockBadge.isVisible());
}

TEST_F (MenuFixture, TheBackChannelSetsTheLearnStateAndTheRemoveItem)
{
    struct Case
    {
        // A changed number decides the state: 74 after -1 means learned, -1 after 74 means none.
        // The third row matters most: a window that repeats -1 while the knob waits for a
        // controller must not end the learning.
        int stateBefore, ccBefore, pushed, stateAfter;
    } const cases[] = {
        { LearnState::learning, -1, 74, LearnState::learned },
        { LearnState::learned, 74, -1, LearnState::none },
        { LearnState::learning, -1, -1, LearnState::learning }, // unchanged number: state kept
        { LearnState::learned, 74, 74, LearnState::learned },
    };
    for (const auto& c : cases)
    {
        knob.commands.learnState = c.stateBefore;
        knob.commands.learnedCC = c.ccBefore;
        knob.setLearnedCC (c.pushed);
        EXPECT_EQ (knob.commands.learnState, c.stateAfter) << c.pushed;
        EXPECT_EQ (knob.commands.learnedCC, c.pushed);
    }
    // The loop ends on 74, so 21 is a change. The menu is read without a call to rebuildMenu,
    // which shows that setLearnedCC rebuilds it.
    knob.setLearnedCC (21);
    EXPECT_TRUE (controlstest::describeMenu (knob.controlMenu).contains ("7:Remove CC(21)"));

    knob.setLearnAllowed (false);
    EXPECT_EQ (knob.commands.learnState, LearnState::none);
}

TEST_F (MenuFixture, WhichClicksOpenTheMenuInEitherHand)
{
    struct Case
    {
        bool leftHanded;
        // The physical button, before any swap for the hand. Ctrl with the left button is listed
        // because some platforms treat it as a menu click, which this knob does not.
        int held;
        bool menu;
    } const cases[] = {
        { false, Keys::rightButtonModifier, true },
        { false, Keys::leftButtonModifier, false },
        { false, Keys::leftButtonModifier | Keys::ctrlModifier, false },
        { true, Keys::leftButtonModifier, true },
        { true, Keys::rightButtonModifier, false },
    };
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    for (const auto& c : cases)
    {
        knob.setLeftHandedMouse (c.leftHanded);
        const auto press = controlstest::knobEvent (knob, centre, centre, c.held);
        // getEffectiveModifiers applies the hand and isMenuClick judges its result, so a raw event
        // must go through both, in this order.
        EXPECT_EQ (knob.isMenuClick (knob.getEffectiveModifiers (press)), c.menu) << "left-handed " << c.leftHanded << ", held " << c.held;
    }
}

TEST_F (MenuFixture, WithEveryFeatureOffARightClickDragsTheKnob)
{
    knob.editValueEnabled = false;
    knob.contextMenuEnabled = false;
    knob.commands.learnEnabled = false;
    knob.commands.lockEnabled = false;
    // Drops whatever the set-up wrote, so that the comparison below sees this click alone.
    processor.takeWrites();

    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    EXPECT_FALSE (knob.isMenuClick (knob.getEffectiveModifiers (controlstest::knobEvent (knob, centre, centre, Keys::rightButtonModifier))));
    knob.mouseDown (controlstest::knobEvent (knob, centre, centre, Keys::rightButtonModifier));
    knob.mouseUp (controlstest::knobEvent (knob, centre, centre, Keys::rightButtonModifier));
    // A press and release without movement open and close a gesture with no value between them, as
    // a plain left click would.
    EXPECT_EQ (processor.takeWrites(), (std::vector<juce::String> { "begin", "end" }));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F (MenuFixture, TheMenuOpensAgainstTheGrandparentOnRequest)
{
    EXPECT_EQ (knob.getMenuTarget(), &knob);
    knob.setPopupParentMode (1);
    EXPECT_EQ (knob.getMenuTarget(), &knob); // the panel has no parent
    juce::Component content;
    content.addAndMakeVisible (panel);
    // The mode was set before the panel had a parent, so the target is looked up at each call and
    // not stored.
    EXPECT_EQ (knob.getMenuTarget(), &content);
    content.removeChildComponent (&panel);
}
} // namespace
