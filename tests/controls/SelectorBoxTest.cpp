// What the value box and the image box share, checked on both without a menu on screen: the
// hidden slider's value of each selection, the wheel, the change messages, the lock badge and the
// commands of the context menu with the ids each class handles.
#include "ButtonTestSupport.h"
#include "MessagePump.h"
#include "SelectorTestSupport.h"
#include "Snapshot.h"
#include "controls/ControlCommand.h"
#include "controls/SharedData.h"
#include "controls/TorvelLookAndFeel.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The primary template is declared but never defined, so adding a box class to the suite without a
// specialization of its own stops the build instead of testing it against another class's values.
template <class Box>
struct Traits;

template <>
struct Traits<torvel::ValueBox>
{
    /** The value box knows only the parameter lock's commands, offered from the start. */
    static constexpr int firstHandledId = torvel::BoxMenuId::lock;
    // Compared with lock.lockEnabled of a freshly built box, so it describes the constructor's
    // result and not whether the box can offer the lock later.
    static constexpr bool lockOfferedAtFirst = true;
    static constexpr double sliderInterval = 0.001;
    static constexpr bool velocityBased = false;
};

template <>
struct Traits<torvel::ImageBox>
{
    /** The image box knows the random lock's commands too; both locks are off at first. */
    static constexpr int firstHandledId = torvel::BoxMenuId::randomLock;
    static constexpr bool lockOfferedAtFirst = false;
    static constexpr double sliderInterval = 0.01;
    static constexpr bool velocityBased = true;
};

// The member order matters. JUCE is initialised before anything that uses it and shut down last,
// and both listeners are declared before subject, so they still exist while the box that holds
// pointers to them is destroyed.
template <class Box>
struct SelectorBoxTest : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::MessageRecorder recorder;
    controlstest::ChangeCounter counter;
    Box subject;

    SelectorBoxTest()
    {
        subject.setBounds (0, 0, 120, 30);
        subject.addActionListener (&recorder);
        subject.addChangeListener (&counter);
    }

    // Replaces the items and rebuilds the menu from them. fillItems leaves currentPosition alone,
    // so a test that loops over several counts has to select a position itself before it relies on
    // one.
    void useItems (int count)
    {
        controlstest::fillItems (subject.items, count);
        subject.rebuildValueMenu();
    }

    /** Selects position as a menu result does, and lets the wheel act at once. */
    void selectAt (int position)
    {
        // fillItems sets every id to -1, so menu ids are the positions counted from 1, and 0 is
        // left for a dismissed menu. The callback starts the timer that keeps the wheel from
        // selecting, hence stopTimer. Collecting the changes here keeps this selection's own
        // message out of the caller's next count.
        Box::valueMenuCallback (position + 1, &subject);
        subject.stopTimer();
        counter.takeDelivered();
    }
};

struct BoxNames
{
    // GoogleTest calls this with the type's index, which is not needed here, and puts the result
    // in the test's name, so a failure names the box class instead of a number.
    template <class Box>
    static std::string GetName (int)
    {
        return std::is_same_v<Box, torvel::ValueBox> ? "ValueBox" : "ImageBox";
    }
};

using Boxes = testing::Types<torvel::ValueBox, torvel::ImageBox>;
TYPED_TEST_SUITE (SelectorBoxTest, Boxes, BoxNames);

// Checks the constructor's result alone: no item is added and nothing is selected before the
// expectations run.
TYPED_TEST (SelectorBoxTest, StartsEmptyWithItsHiddenSliderAndLockSettings)
{
    using T = Traits<TypeParam>;
    auto& box = this->subject;
    EXPECT_EQ (box.items.currentPosition, -1);
    EXPECT_TRUE (box.items.itemNames.isEmpty() && box.items.itemValues.isEmpty() && box.items.itemIds.isEmpty());
    // The slider has no parent and so is never drawn. It serves as the store that turns wheel
    // movement into a value between 0 and 1.
    EXPECT_EQ (box.valueSlider.getParentComponent(), nullptr);
    EXPECT_EQ (box.valueSlider.getMinimum(), 0.0);
    EXPECT_EQ (box.valueSlider.getMaximum(), 1.0);
    EXPECT_EQ (box.valueSlider.getInterval(), T::sliderInterval);
    EXPECT_EQ (box.valueSlider.getMouseDragSensitivity(), 4);
    EXPECT_EQ (box.valueSlider.getVelocityBasedMode(), T::velocityBased);
    EXPECT_EQ (box.lock.lockEnabled, T::lockOfferedAtFirst);
    EXPECT_FALSE (box.lock.locked || box.lock.randomLockEnabled || box.lock.randomLocked);
    EXPECT_FALSE (box.leftHandedMouse);
    EXPECT_EQ (box.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TYPED_TEST (SelectorBoxTest, EachSelectionPutsTheSliderAtItsItemsValueFirstOneLastZero)
{
    // The expected value is 1 - position / (count - 1). With five items position 1 gives 1 - 1/4 =
    // 0.75. A single item would divide by zero, so it is fixed at 1.0.
    struct Case
    {
        int values;
        std::vector<double> sliderValues; // per position
    } const cases[] = {
        { 1, { 1.0 } },
        { 2, { 1.0, 0.0 } },
        { 5, { 1.0, 0.75, 0.5, 0.25, 0.0 } },
    };
    for (const auto& c : cases)
    {
        this->useItems (c.values);
        // Runs from the last position to the first. The previous case leaves the slider at 1.0, so
        // the first selection of a longer list has to move it down to 0.0, which a slider that
        // stayed put would fail.
        for (int position = c.values - 1; position >= 0; --position)
        {
            this->selectAt (position);
            EXPECT_EQ (this->subject.items.currentPosition, position) << c.values << " values";
            // Quarters are multiples of both slider intervals, 0.001 and 0.01, so snapping does
            // not shift them and the tolerance has to cover rounding alone.
            EXPECT_NEAR (this->subject.valueSlider.getValue(), c.sliderValues[size_t (position)], 1.0e-9) << c.values << " values, position " << position;
        }
    }
}

TYPED_TEST (SelectorBoxTest, TheWheelStepsThroughTheItemsAndStopsAtTheEnds)
{
    // An item owns the stretch from its own value up to the value of the item before it, which
    // makes the two directions unequal. With five items, -1 from the first gives 1 - 0.15 = 0.85,
    // still above 0.75, so nothing changes, while -2 gives 0.70 and selects the second. From the
    // last, +1 gives 0.15, which already belongs to the fourth. A delta of -7 would reach -0.05
    // and is held at 0, the last item.
    struct Case
    {
        int values, from;
        float deltaY; // 0.15 of the slider's length per unit
        int to;
    } const cases[] = {
        { 5, 0, 1.0f, 0 },  // up at the first
        { 5, 0, 5.0f, 0 },  //
        { 5, 4, -1.0f, 4 }, // down at the last
        { 5, 4, -5.0f, 4 }, //
        { 5, 0, -1.0f, 0 }, // not yet a whole item away
        { 5, 0, -2.0f, 1 },
        { 5, 2, -2.0f, 3 },
        { 5, 2, 1.0f, 1 },
        { 5, 4, 1.0f, 3 },
        { 5, 0, -7.0f, 4 }, // all the way down in one move
        { 2, 0, -1.0f, 0 },
        { 2, 0, -7.0f, 1 },
        { 2, 1, 1.0f, 0 },
        { 1, 0, -1.0f, 0 }, // the only item stays selected and the slider stays in range
        { 1, 0, -7.0f, 0 },
        { 1, 0, 1.0f, 0 },
    };
    for (const auto& c : cases)
    {
        const auto where = std::to_string (c.values) + " values, from " + std::to_string (c.from) + " by " + std::to_string (c.deltaY);
        this->useItems (c.values);
        // Puts the slider exactly on the starting item. Without it the slider could still stand
        // where the previous case's wheel left it, and the distances in the table would not hold.
        this->selectAt (c.from);
        const auto before = this->subject.valueSlider.getValue();

        controlstest::turnWheel (this->subject, c.deltaY);
        EXPECT_EQ (this->subject.items.currentPosition, c.to) << where;
        // However many items one move skips, it is a single selection and sends one message. A
        // move that ends on the same item sends none.
        EXPECT_EQ (this->counter.takeDelivered(), c.to == c.from ? 0 : 1) << where;
        const auto value = this->subject.valueSlider.getValue();
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0 && value <= 1.0) << where;
        // After a step the slider is pulled onto the new item's value, for example from 0.70 to
        // 0.75, so the next step is measured from there. When no step happens the slider may rest
        // between items, and just its range is checked.
        if (c.to != c.from)
        {
            EXPECT_NEAR (value, this->subject.items.sliderValueAt (c.to), 1.0e-9) << "a step puts the slider on its item: " << where;
        }
        else if (c.from == 0 && c.deltaY > 0.0f)
        {
            // At the first item the slider is already at its maximum, so an upward turn must leave
            // it exactly where it was.
            EXPECT_EQ (value, before) << where;
        }
    }
}

TYPED_TEST (SelectorBoxTest, TheWheelRestsForAMomentAfterAMenuResultDismissedOrNot)
{
    this->useItems (5);
    // Result 1 selects the first item and sends a change, while 0 stands for a dismissed menu and
    // sends none. Both must start the rest.
    for (const int result : { 1, 0 })
    {
        TypeParam::valueMenuCallback (result, &this->subject);
        EXPECT_TRUE (this->subject.isTimerRunning()) << result;
        EXPECT_EQ (this->counter.takeDelivered(), result == 0 ? 0 : 1) << result;

        // The slider moves to the second item's stretch, but the box stays where it is.
        controlstest::turnWheel (this->subject, -3.0f);
        EXPECT_EQ (this->subject.items.currentPosition, 0) << result;
        EXPECT_EQ (this->counter.takeDelivered(), 0) << result;

        // Once the rest is over, the next wheel event selects the item under the slider.
        ASSERT_TRUE (messagepump::until ([this] { return ! this->subject.isTimerRunning(); }));
        // This small turn goes upwards, to about 0.565, and yet selects the second item: what
        // counts is where the slider stands, not the direction of the last turn.
        controlstest::turnWheel (this->subject, 0.1f);
        EXPECT_EQ (this->subject.items.currentPosition, 1) << result;
        EXPECT_EQ (this->counter.takeDelivered(), 1) << result;
        // Puts the box back on the first item with the slider at 1.0 and the timer stopped, so the
        // second result starts from the same state as the first.
        this->selectAt (0);
    }
}

TYPED_TEST (SelectorBoxTest, EverySelectionSendsAChangeMessage)
{
    this->useItems (5);
    // The steps share one box and build on each other. Result 3 selects position 2 at slider value
    // 0.5, and choosing it again still sends a change. The wheel step goes to 0.5 - 0.3 = 0.2,
    // selects position 3 and settles on 0.25. The last turn reaches about 0.235, which is still
    // position 3. The dismissed menu starts the rest again, so the wheel step has to stop the
    // timer first.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        int changes;
    } const steps[] = {
        { "menu result", [this] { TypeParam::valueMenuCallback (3, &this->subject); }, 1 },
        { "the same result again", [this] { this->subject.stopTimer(), TypeParam::valueMenuCallback (3, &this->subject); }, 1 },
        { "dismissed", [this] { TypeParam::valueMenuCallback (0, &this->subject); }, 0 },
        { "result for a deleted box", [] { TypeParam::valueMenuCallback (2, nullptr); }, 0 },
        { "wheel step", [this] { this->subject.stopTimer(), controlstest::turnWheel (this->subject, -2.0f); }, 1 },
        { "wheel short of the next item", [this] { controlstest::turnWheel (this->subject, -0.1f); }, 0 },
    };
    for (const auto& step : steps)
    {
        step.act();
        // Messages are collected after each step because change messages coalesce: two steps
        // without delivery between them would count as one.
        EXPECT_EQ (this->counter.takeDelivered(), step.changes) << step.what;
    }
    EXPECT_EQ (this->subject.items.currentPosition, 3);
    // Selections are announced as change messages alone. Action messages are kept for the lock
    // commands.
    EXPECT_TRUE (this->recorder.takeDelivered().isEmpty());
}

TYPED_TEST (SelectorBoxTest, TheBadgeSitsInTheTopLeftCornerWhileTheVisibleBoxIsLocked)
{
    auto& box = this->subject;
    auto& badge = box.lock.lockBadge;
    // The panel is local and so is destroyed before the fixture's box. A component does not delete
    // its children, so the box simply loses its parent.
    juce::Component panel;
    panel.setBounds (0, 0, 200, 100);
    panel.setVisible (true);
    panel.addAndMakeVisible (box);

    EXPECT_EQ (badge.getParentComponent(), &box);
    EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (2, 2, 13, 13));
    EXPECT_EQ (box.lock.badgeImage.getBounds(), juce::Rectangle<int> (0, 0, 64, 64));
    EXPECT_EQ (badge.getImage().getBounds(), box.lock.badgeImage.getBounds());
    // Both flags start as true, so the check passes only if the badge really reports false for
    // each. Clicks on the badge then reach the box beneath it.
    bool clicks = true, childClicks = true;
    badge.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    // The image box does not offer its lock at first, and without the offer the lock command below
    // would not lock it.
    box.lock.lockEnabled = true;
    // Each step starts from the state the one before it left. Hiding and showing the box must
    // bring the badge back without another command, and setting the icon style on a locked box
    // must not hide it.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool showing;
    } const steps[] = {
        { "created", [] {}, false },
        { "locked", [&] { box.popupMenuCallback (torvel::BoxMenuId::lock); }, true },
        { "box hidden", [&] { box.setVisible (false); }, false },
        { "box shown", [&] { box.setVisible (true); }, true },
        { "unlocked", [&] { box.popupMenuCallback (torvel::BoxMenuId::unlock); }, false },
        { "lock not offered", [&] { box.lock.lockEnabled = false, box.popupMenuCallback (torvel::BoxMenuId::lock); }, false },
        { "padlock decoded again", [&] { box.lock.lockEnabled = true, box.popupMenuCallback (torvel::BoxMenuId::lock), box.setLockIconStyle (4); }, true },
    };
    // Walks from the badge up to the box and stops before the panel. The panel is never put on the
    // desktop, so JUCE's isShowing would report false throughout and cannot be used here.
    const auto badgeShown = [&] {
        for (juce::Component* c = &badge; c != &panel; c = c->getParentComponent())
            if (! c->isVisible())
                return false;
        return true;
    };
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (badgeShown(), step.showing) << step.what;
    }
    EXPECT_TRUE (badge.getImage().isValid());
}

TYPED_TEST (SelectorBoxTest, TheContextMenuHoldsTheParameterLockWhileItIsOffered)
{
    auto& box = this->subject;
    // lockEnabled alone decides whether there is a menu: the second case is locked and offers the
    // random lock, and still gets none. The first entry follows locked, with id 5 to lock and 6 to
    // unlock, while 7 and 8 stay the same.
    struct Case
    {
        bool lockEnabled, locked, randomLockEnabled;
        const char* lockItems; // empty: no menu at all
    } const cases[] = {
        { false, false, false, "" },
        { false, true, true, "" },
        { true, false, false, "5:Lock[icon] -- 7:Lock All 8:Unlock All" },
        { true, true, true, "6:Unlock[icon] -- 7:Lock All 8:Unlock All" },
    };
    for (const auto& c : cases)
    {
        // The fields are written directly, which does not rebuild the menu, so updateControlMenu
        // has to follow before the menu is read.
        box.lock.lockEnabled = c.lockEnabled;
        box.lock.locked = c.locked;
        box.lock.randomLockEnabled = c.randomLockEnabled;
        box.updateControlMenu();

        juce::PopupMenu::MenuItemIterator it (box.lock.controlMenu);
        if (juce::String (c.lockItems).isEmpty())
        {
            EXPECT_FALSE (it.next());
            continue;
        }
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().text, "Parameter Lock");
        EXPECT_TRUE (it.getItem().isEnabled);
        // An assertion that ends the test, because the submenu is dereferenced on the next lines.
        ASSERT_NE (it.getItem().subMenu, nullptr);
        EXPECT_EQ (controlstest::describeMenu (*it.getItem().subMenu), c.lockItems);
        juce::PopupMenu::MenuItemIterator first (*it.getItem().subMenu);
        ASSERT_TRUE (first.next());
        EXPECT_NE (first.getItem().image, nullptr) << "the padlock of the lock state";
        // Guards two things in the last case: the offered random lock adds no entry here, and the
        // submenu built for the previous case is gone.
        EXPECT_FALSE (it.next()) << "nothing follows the submenu";
    }
}

TYPED_TEST (SelectorBoxTest, EachHandledCommandChangesTheLocksAndSendsItsMessage)
{
    using torvel::BoxMenuId;
    // The parameter lock takes the random lock with it: lock sets both flags and unlock clears
    // both, while the random commands leave locked alone. The four commands for all parameters
    // send their message and change nothing in this box. A null message marks results that no box
    // handles here.
    struct Case
    {
        int result;
        const char* message;
        bool lockedBefore, lockedAfter, randomBefore, randomAfter;
    } const cases[] = {
        { BoxMenuId::randomLock, "LockRandomUpdate", false, false, false, true },
        { BoxMenuId::randomUnlock, "LockRandomUpdate", true, true, true, false },
        { BoxMenuId::randomLockAll, "LockRandomAll", false, false, false, false },
        { BoxMenuId::randomUnlockAll, "unLockRandomAll", true, true, true, true },
        { BoxMenuId::lock, "LockParameterUpdate", false, true, false, true },
        { BoxMenuId::unlock, "LockParameterUpdate", true, false, true, false },
        { BoxMenuId::lockAll, "LockParameterAll", false, false, false, false },
        { BoxMenuId::unlockAll, "unLockParameterAll", true, true, true, true },
        { 0, nullptr, false, false, false, false },
        { BoxMenuId::learn, nullptr, false, false, false, false },
        { BoxMenuId::stopLearning, nullptr, true, true, true, true },
        { BoxMenuId::removeCC, nullptr, false, false, false, false },
        { 12, nullptr, false, false, false, false },
        { -1, nullptr, true, true, true, true },
    };
    auto& box = this->subject;
    box.lock.lockEnabled = true;
    box.lock.randomLockEnabled = true;
    for (const auto& c : cases)
    {
        box.lock.locked = c.lockedBefore;
        // The badge is set along with the flag because writing locked directly bypasses the
        // command that normally moves them together. Otherwise the badge would keep the state of
        // the previous row.
        box.lock.lockBadge.setVisible (c.lockedBefore);
        box.lock.randomLocked = c.randomBefore;

        box.popupMenuCallback (c.result);
        // The random commands have ids below lock, so the value box, whose first handled id is
        // lock, must treat those rows like unknown results: no message, and both flags as they
        // were before.
        const bool handled = c.message != nullptr && c.result >= Traits<TypeParam>::firstHandledId;
        const bool locked = handled ? c.lockedAfter : c.lockedBefore;
        EXPECT_EQ (this->recorder.takeDelivered(), handled ? juce::StringArray (c.message) : juce::StringArray()) << c.result;
        EXPECT_EQ (box.lock.locked, locked) << c.result;
        EXPECT_EQ (box.lock.lockBadge.isVisible(), locked) << c.result;
        EXPECT_EQ (box.lock.randomLocked, handled ? c.randomAfter : c.randomBefore) << c.result;
    }
    // Read once after all rows, so a change message sent by any of the commands would show up
    // here.
    EXPECT_EQ (this->counter.takeDelivered(), 0);
}

TYPED_TEST (SelectorBoxTest, CommandsOfALockNotOfferedSendTheirMessagesAndChangeNothing)
{
    auto& box = this->subject;
    box.lock.lockEnabled = false;
    box.lock.randomLockEnabled = false;
    // Starts as true while locked is false, so each command that could change a flag would be
    // noticed: unlock and randomUnlock would clear this one, and lock would set the other.
    box.lock.randomLocked = true;
    juce::StringArray expected;
    // Relies on the lock commands having consecutive ids. The value box answers from lock on, so
    // it is expected to send LockParameterUpdate twice, then LockParameterAll and
    // unLockParameterAll.
    for (int result = torvel::BoxMenuId::randomLock; result <= torvel::BoxMenuId::unlockAll; ++result)
    {
        box.popupMenuCallback (result);
        if (result >= Traits<TypeParam>::firstHandledId)
            expected.add (result == torvel::BoxMenuId::randomLockAll     ? "LockRandomAll"
                          : result == torvel::BoxMenuId::randomUnlockAll ? "unLockRandomAll"
                          : result == torvel::BoxMenuId::lockAll         ? "LockParameterAll"
                          : result == torvel::BoxMenuId::unlockAll       ? "unLockParameterAll"
                          : result <= torvel::BoxMenuId::randomUnlock    ? "LockRandomUpdate"
                                                                         : "LockParameterUpdate");
        EXPECT_FALSE (box.lock.locked) << result;
        EXPECT_FALSE (box.lock.lockBadge.isVisible()) << result;
        EXPECT_TRUE (box.lock.randomLocked) << result;
    }
    // Collected once at the end, which also checks the order. Action messages do not coalesce, so
    // the repeated update messages must each arrive.
    EXPECT_EQ (this->recorder.takeDelivered(), expected);
}

TYPED_TEST (SelectorBoxTest, AContextClickWithNeitherLockOfferedDoesNothing)
{
    auto& box = this->subject;
    // Gives the box items to select, so a context click mistaken for a normal one would have a
    // value menu to open.
    this->useItems (3);
    box.lock.lockEnabled = false;
    box.lock.randomLockEnabled = false;
    using Keys = juce::ModifierKeys;
    // The context button is the right one, or the left one when leftHandedMouse is set. Ctrl with
    // the left button must count as a context click in both settings.
    for (const bool leftHanded : { false, true })
        for (const int held : { int (leftHanded ? Keys::leftButtonModifier : Keys::rightButtonModifier), Keys::ctrlModifier | Keys::leftButtonModifier })
        {
            box.leftHandedMouse = leftHanded;
            box.mouseDown (controlstest::pressOn (box, held));
            // A menu shown asynchronously becomes modal while messages are handled, so they are
            // delivered before looking for a modal component.
            messagepump::drain();
            EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << leftHanded << " " << held;
        }
    EXPECT_EQ (box.items.currentPosition, -1);
    EXPECT_EQ (this->counter.takeDelivered(), 0);
    EXPECT_TRUE (this->recorder.takeDelivered().isEmpty());
}
} // namespace

namespace
{
/** A light panel in the look-and-feel of the windows, as a framework window would host the boxes. */
struct SelectorPanel : juce::Component
{
    // The same colour is the background in the pixel count of the drawing test. Changing one
    // without the other would make every empty pixel count as drawn.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffd6d3cc)); }
};

TEST (SelectorBoxes, DrawTheirItemAndThePadlockWhenLocked)
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    torvel::TorvelLookAndFeel lookAndFeel;
    const auto skin = SharedData::acquire();

    SelectorPanel panel;
    panel.setLookAndFeel (&lookAndFeel);
    panel.setBounds (0, 0, 330, 70);
    panel.setVisible (true);

    torvel::ValueBox values[2];
    torvel::ImageBox images[2];
    // Index 0 stays unlocked and index 1 is locked after the loop. Both pairs are otherwise set up
    // alike, so any difference in the drawing comes from the lock.
    for (int i = 0; i < 2; ++i)
    {
        auto& valueBox = values[i];
        panel.addAndMakeVisible (valueBox);
        valueBox.setBounds (10 + i * 160, 8, 140, 24);
        valueBox.items.itemNames = { "Sine", "Triangle", "Square" };
        valueBox.items.itemValues = { 0, 1, 2 };
        valueBox.items.itemIds = { -1, -1, -1 };
        // With ids of -1, result 2 means position 1, so the value box shows "Triangle".
        torvel::ValueBox::valueMenuCallback (2, &valueBox);

        auto& imageBox = images[i];
        panel.addAndMakeVisible (imageBox);
        const auto off = skin->getPanelImage (SharedData::switchOff);
        const auto on = skin->getPanelImage (SharedData::switchOn);
        // Half the picture's size in each direction, because the snapshot is taken at scale 2 and
        // the box then covers as many pixels as the picture has.
        imageBox.setBounds (10 + i * 160, 36, off.getWidth() / 2, off.getHeight() / 2);
        imageBox.items.itemNames = { "Off", "On" };
        imageBox.items.itemValues = { 0, 1 };
        imageBox.items.itemIds = { -1, -1 };
        imageBox.itemImages = { off, on };
        // Needed for the image box alone. The value box offers its lock from the start.
        imageBox.lock.lockEnabled = true;
        torvel::ImageBox::valueMenuCallback (2, &imageBox);
    }
    values[1].popupMenuCallback (torvel::BoxMenuId::lock);
    images[1].popupMenuCallback (torvel::BoxMenuId::lock);

    const auto drawn = panel.createComponentSnapshot (panel.getLocalBounds(), true, 2.0f);
    // Counts the pixels that differ from the panel's background. The area is given in the panel's
    // coordinates and doubled here to match the snapshot's scale.
    const auto inkIn = [&drawn] (juce::Rectangle<int> area) {
        int ink = 0;
        const auto background = juce::Colour (0xffd6d3cc);
        for (int y = area.getY() * 2; y < area.getBottom() * 2; ++y)
            for (int x = area.getX() * 2; x < area.getRight() * 2; ++x)
                ink += drawn.getPixelAt (x, y) != background ? 1 : 0;
        return ink;
    };
    // The badge starts at 2 and is 13 wide and high, so it ends at 15 and this corner square holds
    // it completely.
    const auto badgeArea = [] (juce::Component& box) { return box.getBounds().withSize (15, 15); };
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (values[i].valueLabel.getText(), "Triangle");
        EXPECT_GT (inkIn (values[i].getBounds().withSizeKeepingCentre (60, 12)), 40) << "the text is drawn";
        // The text is centred and leaves this corner empty, so a single differing pixel is enough
        // to reveal the padlock.
        EXPECT_EQ (inkIn (badgeArea (values[i])) > 0, i == 1) << "the padlock only on the locked value box";
        EXPECT_TRUE (images[i].displayImage.getImage() == skin->getPanelImage (SharedData::switchOn));
    }
    // The picture itself fills the corner of an image box, so counting against the background
    // would prove nothing. The same corner of the unlocked and the locked box is compared instead,
    // 30 by 30 pixels each.
    const auto imageOnly = drawn.getClippedImage (badgeArea (images[0]).withPosition (images[0].getPosition()) * 2).createCopy();
    const auto withBadge = drawn.getClippedImage (badgeArea (images[1]).withPosition (images[1].getPosition()) * 2).createCopy();
    int different = 0;
    for (int y = 0; y < imageOnly.getHeight(); ++y)
        for (int x = 0; x < imageOnly.getWidth(); ++x)
            different += imageOnly.getPixelAt (x, y) != withBadge.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (different, 20) << "the padlock over the locked image box";

    controlstest::saveSnapshot (panel, "selectors-normal-and-locked.png", 2.0f);
    // Detaches the look-and-feel before the locals are destroyed, so no component still refers to
    // it when it goes.
    panel.setLookAndFeel (nullptr);
}
} // namespace
