// The combo box for a choice parameter without menus on screen: binding and refreshes from the
// parameter, stepping by the arrow zones and the wheel with its pacing (the timers run through the
// message pump), the item images, the arrows and their fades, the lock badge and random lock, and
// the commands of its context menu with the messages they send.
#include "controls/TorvelBox.h"

#include "BoxTestSupport.h"
#include "KeyboardTestSupport.h"
#include "MessagePump.h"
#include "Snapshot.h"
#include "controls/TorvelLookAndFeel.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Keys = juce::ModifierKeys;
using Timer = torvel::TorvelBox::TimerId;

const juce::Colour panelColour (0xff303030);
// One opaque colour for each item index. They all differ, so a single pixel of a drawn box tells
// which item's picture is on it. The array is indexed up to itemCount, so the two must grow
// together.
const juce::Colour itemColours[] = { juce::Colour (0xffc03020), juce::Colour (0xff20a040), juce::Colour (0xff2040c0), juce::Colour (0xffc0a020), juce::Colour (0xff8020a0) };
// Items are added with ids 1 to 5 at indexes 0 to 4, so an expected id is the expected index plus
// one. The parameter's list of choices must hold at least this many entries.
constexpr int itemCount = 5;

// Googletest builds a new fixture for each test, so no box, parameter value or recorded message
// passes from one test to the next. Within a test the recorders and the parameter outlive a box
// replaced by makeBox, so loops over cases have to reset or drain what they share.
struct BoxFixture : testing::Test
{
    // Declared first so that it is destroyed last: the components, images and timers below need
    // JUCE running for as long as they exist.
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::OneChoiceProcessor processor;
    controlstest::MessageRecorder recorder;
    controlstest::SelectionRecorder selections;
    torvel::TorvelLookAndFeel lookAndFeel;
    controlstest::SolidPanel panel { panelColour };
    std::unique_ptr<torvel::TorvelBox> box;

    BoxFixture()
    {
        // Set on the panel and not on the box, so the box finds it through its parent; the last
        // lines of FontHeightIsStoredAndTheLookAndFeelIsTheOneInEffect depend on that difference.
        panel.setLookAndFeel (&lookAndFeel);
        panel.setBounds (0, 0, 320, 120);
        panel.setVisible (true);
        makeBox();
    }

    ~BoxFixture() override
    {
        // The order matters. Menus are closed and their pending callbacks run while the box still
        // exists, then the box goes, and the look-and-feel is let go of only when no box is left
        // to use it.
        juce::PopupMenu::dismissAllActiveMenus();
        messagepump::drain();
        box.reset();
        panel.setLookAndFeel (nullptr);
    }

    /** A fresh box of the five stops, bound to the parameter at 100 by 30, heard by the
        recorders; with an image per item when withImages. */
    torvel::TorvelBox& makeBox (bool withImages = false, bool skipLast = false)
    {
        // The new box is built before the old one is deleted, and the old one takes itself out of
        // the panel as it dies. A reference or arrow pointer taken from the earlier box dangles
        // after this line.
        box = std::make_unique<torvel::TorvelBox>();
        panel.addAndMakeVisible (*box);
        for (int i = 0; i < itemCount; ++i)
            box->addItem (processor.parameter->choices[i], i + 1, withImages ? controlstest::solidImage (100, 30, itemColours[i]) : juce::Image(), skipLast);
        // The items have to be in place first, because setup selects the item of the parameter's
        // current choice. A test that wants another starting choice stores the value before it
        // calls makeBox.
        box->setup (processor.parameter, 20, 10, 100, 30);
        box->addListeners (&selections, &recorder);
        return *box;
    }

    /** Selects index at once, as a refresh would, without going through the pacing. */
    void select (int index) { box->setSelectedItemIndex (index, juce::dontSendNotification); }

    /** A press at x in the box whose event carries held. */
    void clickAt (float x, int held = Keys::leftButtonModifier) { box->mouseDown (controlstest::clickAt (*box, { x, 15.0f }, held)); }

    /** Runs the message loop until none of the box's timers runs. */
    void settle()
    {
        // All timers are polled together because one can start another: the end of popupWatch is
        // followed by interactionHold. A timeout fails the test but returns only from settle, as a
        // googletest assertion in a helper does, so the caller's next lines still run.
        ASSERT_TRUE (messagepump::until ([this] {
            for (int id : { Timer::arrowFlash, Timer::popupWatch, Timer::interactionHold, Timer::throttleWindow, Timer::deferredSelect })
                if (box->isTimerRunning (id))
                    return false;
            return ! box->arrowAnimator.isAnimating();
        }));
        // The last timer may just have changed the selection, and a combo box can tell its
        // listeners by a posted message. Draining delivers it before the caller looks at the
        // recorded ids.
        messagepump::drain();
    }

    // The snapshot includes child components, so this sees the item picture lying over the box.
    // For a box of 100 by 30 the pixel is (50, 15), clear of the lock badge, which covers 2 to 15
    // on both axes, and of arrows at the sides.
    juce::Colour colourInTheMiddle()
    {
        const auto image = box->createComponentSnapshot (box->getLocalBounds());
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    }
};

TEST_F (BoxFixture, SetupSelectsTheParametersChoiceWithoutTellingListeners)
{
    // The stored value is a choice number that may fall between two choices, and the nearest one
    // is selected: 2.4 gives index 2 and so id 3, 2.6 gives index 3 and id 4.
    struct Case
    {
        float choice;
        int id;
    } const cases[] = { { 0.0f, 1 }, { 2.4f, 3 }, { 2.6f, 4 }, { 4.0f, 5 } };
    for (const auto& c : cases)
    {
        // Stores the plain value without going through the host notification, so processor.writes
        // stays empty unless something else writes the parameter.
        processor.parameter->value.store (c.choice);
        makeBox();
        EXPECT_EQ (box->getSelectedId(), c.id) << c.choice;
        EXPECT_EQ (box->lastParameterId, c.id);
        EXPECT_EQ (box->pendingIndex, c.id - 1);
        EXPECT_EQ (box->getText(), processor.parameter->choices[c.id - 1]);
    }
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (20, 10, 100, 30));
    EXPECT_EQ (box->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_TRUE (box->commands.lockEnabled);
    EXPECT_TRUE (box->randomLockEnabled);
    EXPECT_FALSE (box->commands.locked || box->randomLocked || box->commands.learnEnabled);
    EXPECT_FALSE (box->lockBadge.isVisible());
    EXPECT_EQ (box->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Change messages can be posted rather than sent at once, so an empty list proves something
    // only after the message loop has run.
    messagepump::drain();
    EXPECT_TRUE (selections.ids.empty());
    EXPECT_TRUE (processor.writes.empty());
}

TEST_F (BoxFixture, ARefreshFollowsTheParameterAndARepeatedOneChangesNothing)
{
    processor.parameter->value.store (2.4f);
    box->updateFromParameter (false);
    EXPECT_EQ (box->getSelectedId(), 3);
    box->updateFromParameter (false);
    EXPECT_EQ (box->getSelectedId(), 3);

    // This call takes a value from 0 to 1, unlike the store above, which takes a choice number.
    // 1.0 is the end of the range: index 4, id 5.
    processor.parameter->setValueNotifyingHost (1.0f);
    box->updateFromParameter (false);
    EXPECT_EQ (box->getSelectedId(), 5);
    EXPECT_EQ (box->pendingIndex, 4);

    messagepump::drain();
    EXPECT_TRUE (selections.ids.empty());
}

TEST_F (BoxFixture, WithoutAParameterTheBoxHasNoLockAndIgnoresRefreshes)
{
    // Built by hand because makeBox would bind the parameter. The item texts are free here, as
    // there are no choices to match.
    box = std::make_unique<torvel::TorvelBox>();
    panel.addAndMakeVisible (*box);
    for (int i = 0; i < itemCount; ++i)
        box->addItem (juce::String (i), i + 1, {}, false);
    box->setup (nullptr, 0, 0, 80, 20);
    select (3);

    // A bound box would go to index 1 on this forced refresh. Index 3 staying selected shows that
    // even force has nothing to read without a parameter, and the normalised value is then 0
    // whatever is selected.
    processor.parameter->value.store (1.0f);
    box->updateFromParameter (true);
    EXPECT_EQ (box->getSelectedItemIndex(), 3);
    EXPECT_EQ (box->getNormalisedValue(), 0.0f);
    EXPECT_FALSE (box->commands.lockEnabled || box->randomLockEnabled);

    // The locked flag and the badge are separate: the flag is taken although the lock feature is
    // off, while the badge also needs the feature on.
    box->setLocked (true);
    EXPECT_TRUE (box->commands.locked);
    EXPECT_FALSE (box->lockBadge.isVisible());
}

TEST_F (BoxFixture, TheNormalisedValueIsTheSelectedChoiceOnTheParametersRange)
{
    // The value is the index divided by the last index: id 2 is index 1, and 1 / 4 = 0.25. Id 0
    // means nothing is selected, which gives 0 and not a negative number.
    struct Case
    {
        int id;
        float normalised;
    } const cases[] = { { 1, 0.0f }, { 2, 0.25f }, { 3, 0.5f }, { 5, 1.0f }, { 0, 0.0f } };
    for (const auto& c : cases)
    {
        box->setSelectedId (c.id, juce::dontSendNotification);
        EXPECT_FLOAT_EQ (box->getNormalisedValue(), c.normalised) << c.id;
    }
}

TEST_F (BoxFixture, SteppingWrapsSkipsDisabledItemsAndHonoursSkipLast)
{
    // The from and to columns are indexes, disabledIds are ids. From index 0 forward with ids 2
    // and 3 disabled, indexes 1 and 2 are passed over and the step lands on 3. With skipLast,
    // index 4 is passed over too, so 3 forward wraps to 0 and 0 back goes to 3. When every item is
    // disabled the search ends where it began.
    struct Case
    {
        int from;
        bool forward, skipLast;
        std::set<int> disabledIds;
        int to;
    } const cases[] = {
        { 0, true, false, {}, 1 },
        { 4, true, false, {}, 0 },
        { 0, false, false, {}, 4 },
        { 2, false, false, {}, 1 },
        { 2, true, true, {}, 3 },
        { 3, true, true, {}, 0 },
        { 0, false, true, {}, 3 },
        { 0, true, false, { 2, 3 }, 3 },
        { 3, false, false, { 2, 3 }, 0 },
        { 4, true, false, { 1 }, 1 },
        { 2, true, false, { 1, 2, 3, 4, 5 }, 2 },
        { 2, false, false, { 1, 2, 3, 4, 5 }, 2 },
    };
    for (const auto& c : cases)
    {
        // A fresh box for each case, so that disabled items and running timers of the case before
        // cannot change where this step lands.
        makeBox (false, c.skipLast);
        for (int id : c.disabledIds)
            box->setItemEnabled (id, false);
        select (c.from);

        c.forward ? box->stepToNext() : box->stepToPrevious();
        EXPECT_EQ (box->getSelectedItemIndex(), c.to) << "from " << c.from << (c.forward ? " forward" : " back") << (c.skipLast ? ", skipping the last" : "");
    }
}

TEST_F (BoxFixture, ABoxOfOneItemStepsOntoItOrNowhere)
{
    // The sole item is also the last one and skipLast is on, yet an enabled item is still stepped
    // onto. A disabled one leaves the box with no selection, index -1, and the search has to end
    // all the same.
    for (const bool enabled : { true, false })
    {
        box = std::make_unique<torvel::TorvelBox>();
        box->addItem ("Only", 1, {}, true);
        box->setItemEnabled (1, enabled);
        box->setup (nullptr, 0, 0, 80, 20);
        // Id 0 clears the selection, so the step starts from index -1 and not from an item.
        box->setSelectedId (0, juce::dontSendNotification);

        box->stepToNext();
        EXPECT_EQ (box->getSelectedItemIndex(), enabled ? 0 : -1);
    }
}

TEST_F (BoxFixture, QuickStepsReachTheListenersPacedAndTheLastOfASeriesWins)
{
    // Selecting this way opens no throttle window, so the call on the next line counts as the
    // first of its series.
    select (0);
    box->selectItemThrottled (1);
    EXPECT_EQ (box->getSelectedItemIndex(), 1) << "the first is applied at once";
    EXPECT_TRUE (box->isTimerRunning (Timer::throttleWindow));

    // Both calls fall inside the window. The second overwrites the pending index, so item 4 is
    // dropped without reaching a listener, and the ids heard at the end are 2 and 3, for indexes 1
    // and 2.
    box->selectItemThrottled (4);
    box->selectItemThrottled (2);
    EXPECT_EQ (box->getSelectedItemIndex(), 1) << "later ones wait for the window to close";
    EXPECT_EQ (box->pendingIndex, 2);
    EXPECT_TRUE (box->isTimerRunning (Timer::deferredSelect));

    // The deferred selection is made by a timer on the message loop; without pumping, the box
    // would stay on index 1.
    ASSERT_TRUE (messagepump::until ([this] { return ! box->isTimerRunning (Timer::deferredSelect); }));
    EXPECT_EQ (box->getSelectedItemIndex(), 2);
    settle();
    EXPECT_EQ (selections.ids, (std::vector<int> { 2, 3 }));
}

TEST_F (BoxFixture, SteppingByArrowsIsPacedLikeAnyThrottledSelection)
{
    // Without edge zones the whole right half steps forward, so x = 90 does. The first click
    // selects index 1 at once; the second comes inside the window and only moves pendingIndex to 2
    // until settle lets the timer apply it.
    box->setShowArrows (true, false, -1);
    select (0);
    clickAt (90.0f);
    clickAt (90.0f);
    EXPECT_EQ (box->getSelectedItemIndex(), 1);
    EXPECT_EQ (box->pendingIndex, 2);

    settle();
    EXPECT_EQ (box->getSelectedItemIndex(), 2);
    EXPECT_EQ (selections.ids, (std::vector<int> { 2, 3 }));
}

TEST_F (BoxFixture, IndexesOutsideTheItemsAreIgnored)
{
    select (2);
    // Valid indexes run from 0 to itemCount - 1. A refused index must not start the interaction
    // hold either, since that would keep refreshes from the parameter waiting for a choice nobody
    // made; -1 does not clear the selection.
    for (int index : { -1, -7, itemCount, itemCount + 3 })
        box->selectItemThrottled (index);
    EXPECT_EQ (box->getSelectedItemIndex(), 2);
    EXPECT_FALSE (box->isTimerRunning (Timer::interactionHold));
    messagepump::drain();
    EXPECT_TRUE (selections.ids.empty());
}

TEST_F (BoxFixture, RefreshesWithoutForceWaitWhileTheUserIsChoosing)
{
    // The step moves the box to id 2 and starts the hold. The parameter stays behind, because the
    // box does not write it, so an unforced refresh now would undo the user's choice.
    box->stepToNext();
    EXPECT_EQ (box->getSelectedId(), 2);

    processor.parameter->value.store (3.0f);
    box->updateFromParameter (false);
    EXPECT_EQ (box->getSelectedId(), 2) << "held after a step";

    box->updateFromParameter (true);
    EXPECT_EQ (box->getSelectedId(), 4) << "force applies";

    // The value changes while the hold still runs, and the test refreshes only after settle. The
    // new value is thus picked up by the first unforced refresh after the hold, with no force
    // needed.
    processor.parameter->value.store (4.0f);
    settle();
    box->updateFromParameter (false);
    EXPECT_EQ (box->getSelectedId(), 5) << "the hold is over";
}

TEST_F (BoxFixture, RefreshesWaitWhileThePopupIsOpenAndJustAfter)
{
    // x = 50 opens the popup because the arrows are off in a fresh box; with arrows and no edge
    // zones the same click would step forward.
    clickAt (50.0f);
    EXPECT_TRUE (box->isPopupActive());
    EXPECT_TRUE (box->isTimerRunning (Timer::popupWatch));

    processor.parameter->value.store (3.0f);
    box->updateFromParameter (false);
    EXPECT_EQ (box->getSelectedId(), 1);

    // Messages posted by the click run first, so none is left to act on the popup after it has
    // been closed.
    messagepump::drain();
    box->hidePopup();
    juce::PopupMenu::dismissAllActiveMenus();
    // The watch notices on the message loop that the popup has closed, and the hold takes over
    // from it. There is no gap between the two in which a refresh could replace an item just
    // picked.
    ASSERT_TRUE (messagepump::until ([this] { return ! box->isTimerRunning (Timer::popupWatch); }));
    EXPECT_TRUE (box->isTimerRunning (Timer::interactionHold)) << "a short hold follows the popup";
    box->updateFromParameter (false);
    EXPECT_EQ (box->getSelectedId(), 1);

    settle();
    box->updateFromParameter (false);
    EXPECT_EQ (box->getSelectedId(), 4);
}

TEST_F (BoxFixture, ClicksStepByZoneOrOpenThePopup)
{
    enum Outcome
    {
        back,
        forward,
        popup
    };
    // The box is 100 wide. With arrows alone it is split at 50: 49 steps back, 50 steps forward.
    // With edge zones of 20 the left zone still takes x = 20 and the right one begins at 100 - 20
    // = 80, so 21 to 79 open the popup. Without arrows the whole box opens it.
    struct Case
    {
        bool arrows, edgeZones;
        float x;
        int held;
        Outcome outcome;
    } const cases[] = {
        { true, false, 2.0f, Keys::leftButtonModifier, back },
        { true, false, 49.0f, Keys::leftButtonModifier, back },
        { true, false, 50.0f, Keys::leftButtonModifier, forward },
        { true, false, 98.0f, Keys::leftButtonModifier, forward },
        { true, true, 20.0f, Keys::leftButtonModifier, back },
        { true, true, 21.0f, Keys::leftButtonModifier, popup },
        { true, true, 50.0f, Keys::leftButtonModifier, popup },
        { true, true, 79.0f, Keys::leftButtonModifier, popup },
        { true, true, 80.0f, Keys::leftButtonModifier, forward },
        { false, false, 5.0f, Keys::leftButtonModifier, popup },
        { false, false, 95.0f, Keys::leftButtonModifier, popup },
        // With lock and learn off, a popup click is a plain click.
        { true, false, 10.0f, Keys::rightButtonModifier, back },
        { true, false, 90.0f, Keys::leftButtonModifier | Keys::ctrlModifier, forward },
    };
    for (const auto& c : cases)
    {
        makeBox();
        // Setup has switched the lock on for a box with a parameter, and then a right click or
        // Ctrl-click would open the context menu. This has to come after makeBox, which would
        // switch it on again.
        box->setLockEnabled (false);
        box->setShowArrows (c.arrows, c.edgeZones, 20);
        select (2);
        clickAt (c.x, c.held);
        // Each case starts at index 2, so a step back gives 1, a step forward 3, and an opened
        // popup leaves 2.
        const int expected = c.outcome == back ? 1 : (c.outcome == forward ? 3 : 2);
        EXPECT_EQ (box->getSelectedItemIndex(), expected) << "x " << c.x << ", arrows " << c.arrows << ", edges " << c.edgeZones;
        EXPECT_EQ (box->isPopupActive(), c.outcome == popup) << "x " << c.x << ", arrows " << c.arrows << ", edges " << c.edgeZones;
        EXPECT_EQ (box->isTimerRunning (Timer::popupWatch), c.outcome == popup);

        // Clears the popup away completely, with its callbacks, before the next turn of the loop
        // deletes this box.
        messagepump::drain();
        box->hidePopup();
        juce::PopupMenu::dismissAllActiveMenus();
        messagepump::drain();
    }
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (BoxFixture, TheWheelMovesOneItemWithoutWrappingAndTheImageFollows)
{
    // A positive deltaY, the wheel turned up, goes to the item before and a negative one to the
    // item after. At either end the selection stays put, unlike an arrow step, which wraps. A turn
    // of 0.1 is too small to move.
    struct Case
    {
        int from;
        float deltaY;
        int to;
    } const cases[] = { { 2, 0.25f, 1 }, { 2, -0.25f, 3 }, { 0, 0.25f, 0 }, { 4, -0.25f, 4 }, { 2, 0.1f, 2 } };
    for (const auto& c : cases)
    {
        makeBox (true);
        select (c.from);
        // The selection was made silently, so the picture is brought to the starting item by hand.
        // In the cases that do not move, the colour check would otherwise look at a picture left
        // from setup.
        box->updateItemImage();
        // The recorder is shared by all cases; only ids heard from this wheel move may count.
        selections.ids.clear();

        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        box->mouseWheelMove (controlstest::mouseAt (*box, { 50.0f, 15.0f }), wheel);
        EXPECT_EQ (box->getSelectedItemIndex(), c.to) << "from " << c.from << " by " << c.deltaY;
        EXPECT_EQ (colourInTheMiddle(), itemColours[c.to]) << "from " << c.from << " by " << c.deltaY;

        messagepump::drain();
        EXPECT_EQ (selections.ids, c.to == c.from ? std::vector<int>() : std::vector<int> { c.to + 1 });
    }
    EXPECT_TRUE (processor.writes.empty());
}

TEST_F (BoxFixture, TheSelectedItemsImageCoversTheBox)
{
    processor.parameter->value.store (1.0f);
    makeBox (true);
    EXPECT_TRUE (box->showItemImages);
    EXPECT_EQ (box->itemImages.size(), itemCount);
    EXPECT_EQ (box->itemImage.getParentComponent(), box.get());
    EXPECT_TRUE (box->itemImage.isVisible());
    EXPECT_EQ (box->itemImage.getBounds(), box->getLocalBounds());
    EXPECT_EQ (colourInTheMiddle(), itemColours[1]);

    box->stepToNext();
    EXPECT_EQ (colourInTheMiddle(), itemColours[2]);

    box->setSize (140, 40);
    EXPECT_EQ (box->itemImage.getBounds(), juce::Rectangle<int> (0, 0, 140, 40));

    processor.parameter->value.store (4.0f);
    box->updateFromParameter (true);
    EXPECT_EQ (colourInTheMiddle(), itemColours[4]);

    // An item beyond the images keeps the last picture.
    box->juce::ComboBox::addItem ("Extra", 6);
    // Id 6 is at index 5, while the pictures end at index 4. The lookup must cope with an index
    // past the end, and the picture already shown stays.
    box->setSelectedId (6, juce::dontSendNotification);
    box->updateItemImage();
    EXPECT_EQ (colourInTheMiddle(), itemColours[4]);

    // Clearing removes the pictures along with the items. Pictures left behind would be matched by
    // index to whatever items are added next.
    box->clear (juce::dontSendNotification);
    EXPECT_FALSE (box->showItemImages || box->itemImage.isVisible());
    EXPECT_TRUE (box->itemImages.isEmpty());
    EXPECT_EQ (box->getNumItems(), 0);
}

TEST_F (BoxFixture, ThePictureStaysOverTheTextWhenTheBoxIsAddedAfterSetup)
{
    // Joining a parent (or any change of look-and-feel) makes the combo box a new text label.
    box = std::make_unique<torvel::TorvelBox>();
    // makeBox adds the box to the panel before setup; this test needs the opposite order, so it
    // builds the box itself.
    for (int i = 0; i < itemCount; ++i)
        box->addItem (processor.parameter->choices[i], i + 1, controlstest::solidImage (100, 30, itemColours[i]), false);
    box->setup (processor.parameter, 20, 10, 100, 30);
    panel.addAndMakeVisible (*box);
    // Forces the text label to be made once more, so the picture has to stay in front after a
    // second replacement as well.
    box->sendLookAndFeelChange();

    // The picture is one flat colour and covers the box, so a single pixel of text or frame drawn
    // over it is counted as different. The parameter is at 0, hence the first item's colour.
    const auto drawn = box->createComponentSnapshot (box->getLocalBounds());
    int different = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            if (drawn.getPixelAt (x, y) != itemColours[0])
                ++different;
    EXPECT_EQ (different, 0);
}

TEST_F (BoxFixture, InvalidImagesAreNotKeptAndTheLastAddItemDecidesSkipLast)
{
    box = std::make_unique<torvel::TorvelBox>();
    box->addItem ("A", 1, controlstest::solidImage (4, 4, itemColours[0]), true);
    box->addItem ("B", 2, {}, true);
    // The first two calls ask to skip the last item and this one does not. The flag belongs to the
    // box and not to the item, so the value of this final call stands.
    box->addItem ("C", 3, {}, false);
    EXPECT_EQ (box->itemImages.size(), 1);
    EXPECT_FALSE (box->skipLastWhenStepping);

    box->setup (nullptr, 0, 0, 60, 20);
    // One valid picture among three items is enough to switch the box to showing pictures.
    EXPECT_TRUE (box->showItemImages);
}

TEST_F (BoxFixture, ArrowsAreFittedIntoTheirSquaresAndStartHidden)
{
    // Squares are centred in the height of 30 and set in from the sides by the margin. Size 12
    // with margin 6 gives y = (30 - 12) / 2 = 9, left x = 6 and right x = 100 - 12 - 6 = 82. Size
    // -1 lets the box choose, which comes to 22 here.
    struct Case
    {
        int size, margin;
        juce::Rectangle<int> left, right;
    } const cases[] = {
        { -1, 0, { 0, 4, 22, 22 }, { 78, 4, 22, 22 } },
        { 20, 0, { 0, 5, 20, 20 }, { 80, 5, 20, 20 } },
        { 12, 6, { 6, 9, 12, 12 }, { 82, 9, 12, 12 } },
    };
    for (const auto& c : cases)
    {
        box->setShowArrows (true, false, c.size);
        box->setArrowMargin (c.margin);
        ASSERT_NE (box->leftArrow, nullptr);
        ASSERT_NE (box->rightArrow, nullptr);
        EXPECT_TRUE (box->arrowsEnabled);
        for (auto [arrow, square] : { std::pair { box->leftArrow.get(), c.left }, std::pair { box->rightArrow.get(), c.right } })
        {
            EXPECT_EQ (arrow->getParentComponent(), box.get());
            EXPECT_FALSE (arrow->isVisible());
            EXPECT_EQ (arrow->getAlpha(), 0.0f);
            // The arrow is placed by a transform, so its bounds are taken in the parent, after
            // scaling. Rounding outwards may add a pixel, which the expanded square allows for.
            // The height fills the square; the width may be less.
            const auto drawn = arrow->getBoundsInParent();
            EXPECT_TRUE (square.expanded (1).contains (drawn)) << drawn.toString() << " in " << square.toString();
            EXPECT_GE (drawn.getHeight(), square.getHeight() - 1);
        }
    }

    // Visibility goes with the alpha: above 0 the arrows are shown, at 0 they are hidden outright.
    // The small tolerance is there because JUCE keeps a component's alpha in 8 bits.
    box->setArrowsAlpha (0.6f);
    EXPECT_TRUE (box->leftArrow->isVisible() && box->rightArrow->isVisible());
    EXPECT_NEAR (box->rightArrow->getAlpha(), 0.6f, 0.01f);
    box->setArrowsAlpha (0.0f);
    EXPECT_FALSE (box->leftArrow->isVisible() || box->rightArrow->isVisible());

    // Switching the arrows off deletes them, so code that uses leftArrow or rightArrow must check
    // for null or first know that they are on.
    box->setShowArrows (false, false, 20);
    EXPECT_FALSE (box->arrowsEnabled);
    EXPECT_EQ (box->leftArrow, nullptr);
    EXPECT_EQ (box->rightArrow, nullptr);
}

TEST_F (BoxFixture, ArrowsMadeBeforeTheBoxHasASizeStayUsable)
{
    box = std::make_unique<torvel::TorvelBox>();
    box->setShowArrows (true, false, -1);
    ASSERT_NE (box->leftArrow, nullptr);
    // Fitting an arrow into a square of no size would scale it by zero. Such a transform has no
    // inverse, and JUCE needs the inverse to map points into the component.
    EXPECT_FALSE (box->leftArrow->getTransform().isSingularity());
    EXPECT_FALSE (box->rightArrow->getTransform().isSingularity());
}

TEST_F (BoxFixture, AStepFlashesItsArrowThenBothRestVisible)
{
    box->setShowArrows (true, false, 20);
    box->stepToPrevious();
    // The arrow of the step's direction jumps to 0.9 at once while the other stays hidden. After
    // the flash both fade to the resting 0.42, the same level that hovering gives, although the
    // pointer never entered the box.
    EXPECT_NEAR (box->leftArrow->getAlpha(), 0.9f, 0.01f);
    EXPECT_EQ (box->rightArrow->getAlpha(), 0.0f);
    EXPECT_TRUE (box->isTimerRunning (Timer::arrowFlash));

    settle();
    for (auto* arrow : { box->leftArrow.get(), box->rightArrow.get() })
    {
        EXPECT_TRUE (arrow->isVisible());
        EXPECT_NEAR (arrow->getAlpha(), 0.42f, 0.01f);
    }
}

TEST_F (BoxFixture, HoveringFadesTheArrowsInAndLeavingFadesThemOut)
{
    box->setShowArrows (true, true, 20);
    box->mouseEnter (controlstest::mouseAt (*box, { 50.0f, 15.0f }));
    // The fade runs on the message loop, so at this point it has only begun; the alpha is final
    // after settle.
    EXPECT_TRUE (box->arrowAnimator.isAnimating());
    settle();
    for (auto* arrow : { box->leftArrow.get(), box->rightArrow.get() })
    {
        EXPECT_TRUE (arrow->isVisible());
        EXPECT_NEAR (arrow->getAlpha(), 0.42f, 0.01f);
    }

    // Already shown: moving over the box starts nothing.
    box->mouseMove (controlstest::mouseAt (*box, { 60.0f, 15.0f }));
    EXPECT_FALSE (box->arrowAnimator.isAnimating());

    // x = 150 is outside the box, which is 100 wide.
    box->mouseExit (controlstest::mouseAt (*box, { 150.0f, 15.0f }));
    settle();
    for (auto* arrow : { box->leftArrow.get(), box->rightArrow.get() })
    {
        EXPECT_FALSE (arrow->isVisible());
        EXPECT_EQ (arrow->getAlpha(), 0.0f);
    }

    // A move with no enter before it fades the arrows in again, so they come back even if the box
    // got no enter event.
    box->mouseMove (controlstest::mouseAt (*box, { 60.0f, 15.0f }));
    settle();
    EXPECT_TRUE (box->leftArrow->isVisible());
}

TEST_F (BoxFixture, TheBadgeShowsWhileTheVisibleBoxIsLockedWithTheLockOn)
{
    EXPECT_EQ (box->lockBadge.getParentComponent(), box.get());
    EXPECT_EQ (box->lockBadge.getBounds(), juce::Rectangle<int> (2, 2, 13, 13));
    EXPECT_TRUE (box->lockBadge.isAlwaysOnTop());
    // Both start as true, so the check fails if the query leaves them untouched. The badge lies
    // over the box's corner and must let clicks through to it, for stepping and for the popup.
    bool clicks = true, childClicks = true;
    box->lockBadge.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    EXPECT_EQ (box->badgeImage.getBounds(), juce::Rectangle<int> (0, 0, 64, 64));

    // The badge needs all three conditions at once, and the three failing cases each drop one of
    // them. The locked flag itself follows setLocked in every case, shown or not.
    struct Case
    {
        bool visible, lockEnabled, locked, badge;
    } const cases[] = {
        { true, true, true, true },
        { true, true, false, false },
        { true, false, true, false },
        { false, true, true, false },
    };
    for (const auto& c : cases)
    {
        box->setVisible (c.visible);
        box->setLockEnabled (c.lockEnabled);
        box->setLocked (c.locked);
        EXPECT_EQ (box->commands.locked, c.locked);
        EXPECT_EQ (box->lockBadge.isVisible(), c.badge) << c.visible << c.lockEnabled << c.locked;
    }

    // Locked while hidden: the badge comes with the box.
    box->setVisible (true);
    box->setLockEnabled (true);
    EXPECT_TRUE (box->lockBadge.isVisible());
    box->setLockEnabled (false);
    EXPECT_FALSE (box->lockBadge.isVisible());

    box->setLockIconPosition (30, 4);
    EXPECT_EQ (box->lockBadge.getBounds(), juce::Rectangle<int> (30, 4, 13, 13));
    // Puts the badge back in its default corner, so a position set earlier is lost; call
    // setLockIconPosition after it, not before.
    box->initLockBadge();
    EXPECT_EQ (box->lockBadge.getBounds(), juce::Rectangle<int> (2, 2, 13, 13));
    box->setLockIconStyle (4);
    EXPECT_EQ (box->lockBadge.getImage().getBounds(), juce::Rectangle<int> (0, 0, 64, 64));
}

TEST_F (BoxFixture, TheRandomLockFollowsTheParameterLockWhileEnabled)
{
    box->setLocked (true);
    EXPECT_TRUE (box->randomLocked);
    box->setLocked (false);
    EXPECT_FALSE (box->randomLocked);

    box->setRandomLocked (true);
    EXPECT_TRUE (box->randomLocked);
    // Switching the feature off clears the random lock. While it is off, neither setRandomLocked
    // nor the parameter lock sets it again, but the parameter lock still works by itself.
    box->setRandomLockEnabled (false);
    EXPECT_FALSE (box->randomLocked);
    box->setRandomLocked (true);
    box->setLocked (true);
    EXPECT_FALSE (box->randomLocked);
    EXPECT_TRUE (box->commands.locked);
}

TEST_F (BoxFixture, TheMenuForEachFeatureAndStateUsesTheBoxIds)
{
    using torvel::LearnState;
    // In the expected text a number is an item's id, -- a separator, name>{ } a submenu, and
    // [icon] and [off] mark an item with an icon or a disabled one. The lock items stand at the
    // top level while learning is off and move into a submenu when it is on. With both features
    // off the menu is empty.
    struct Case
    {
        bool learn, lock, locked;
        int learnState, cc;
        const char* menu;
    } const cases[] = {
        { false, false, false, LearnState::none, -1, "" },
        { false, true, false, LearnState::none, -1, "5:Lock[icon] -- 7:Lock All 8:Unlock All" },
        { false, true, true, LearnState::none, -1, "6:Unlock[icon] -- 7:Lock All 8:Unlock All" },
        { true, false, false, LearnState::none, -1, "MIDI Learn>{9:Learn...} --" },
        { true, true, false, LearnState::learning, -1, "Parameter Lock>{5:Lock[icon] -- 7:Lock All 8:Unlock All} -- MIDI Learn>{9:Learning...[off] 10:Stop Learning} --" },
        { true, true, true, LearnState::learned, 74, "Parameter Lock>{6:Unlock[icon] -- 7:Lock All 8:Unlock All} -- MIDI Learn>{11:Remove CC(74)} --" },
    };
    for (const auto& c : cases)
    {
        box->commands.learnEnabled = c.learn;
        box->setLockEnabled (c.lock);
        box->setLocked (c.locked);
        box->commands.learnState = c.learnState;
        box->commands.learnedCC = c.cc;
        // The learn fields above are assigned directly, which does not rebuild the menu, so it has
        // to be asked for before the menu is read.
        box->updateControlMenu();
        EXPECT_EQ (controlstest::describeMenu (box->controlMenu), c.menu);
    }
}

TEST_F (BoxFixture, EachMenuIdChangesItsStateAndSendsItsMessage)
{
    // The "all" commands, ids 3, 4, 7 and 8, only send their message and leave this box's own
    // flags alone; acting on them is up to the owner. Id 5 locks the parameter and the random lock
    // with it, or the parameter alone when the random lock is disabled. Ids 0, 12 and -1 belong to
    // no item and do nothing.
    struct Case
    {
        int id;
        bool randomLockEnabled;
        const char* message;
        bool locked, randomLocked;
        int learnState;
        bool removeRequested;
    } const cases[] = {
        { 1, true, "LockRandomUpdate", false, true, 0, false },
        { 1, false, "LockRandomUpdate", false, false, 0, false },
        { 2, true, "LockRandomUpdate", false, false, 0, false },
        { 3, true, "LockRandomAll", false, false, 0, false },
        { 4, true, "unLockRandomAll", false, false, 0, false },
        { 5, true, "LockParameterUpdate", true, true, 0, false },
        { 5, false, "LockParameterUpdate", true, false, 0, false },
        { 6, true, "LockParameterUpdate", false, false, 0, false },
        { 7, true, "LockParameterAll", false, false, 0, false },
        { 8, true, "unLockParameterAll", false, false, 0, false },
        { 9, true, "midiLearning", false, false, 1, false },
        { 10, true, "midiLearnCancel", false, false, 0, false },
        { 11, true, "removeMidiLearned", false, false, 0, true },
        { 0, true, "", false, false, 0, false },
        { 12, true, "", false, false, 0, false },
        { -1, true, "", false, false, 0, false },
    };
    for (const auto& c : cases)
    {
        makeBox();
        box->setRandomLockEnabled (c.randomLockEnabled);
        // Cancelling and removing both end in the state none, so they start from learning; from
        // none the change would not show.
        box->commands.learnState = c.id == 10 || c.id == 11 ? torvel::LearnState::learning : torvel::LearnState::none;
        box->popupMenuCallback (c.id);

        const auto sent = recorder.takeDelivered();
        EXPECT_EQ (sent, juce::String (c.message).isEmpty() ? juce::StringArray() : juce::StringArray (c.message)) << "id " << c.id;
        EXPECT_EQ (box->commands.locked, c.locked) << "id " << c.id;
        EXPECT_EQ (box->lockBadge.isVisible(), c.locked) << "id " << c.id;
        EXPECT_EQ (box->randomLocked, c.randomLocked) << "id " << c.id;
        EXPECT_EQ (box->commands.learnState, c.learnState) << "id " << c.id;
        EXPECT_EQ (box->commands.removeCCRequested.load(), c.removeRequested) << "id " << c.id;
        // Asking for removal only raises removeCCRequested. The controller number changes when the
        // owner reports back through setLearnedCC.
        EXPECT_EQ (box->commands.learnedCC, -1) << "id " << c.id;
    }
}

TEST_F (BoxFixture, TheLearnedControllerComesBackThroughTheBackChannel)
{
    box->commands.learnEnabled = true;
    box->popupMenuCallback (torvel::BoxMenuId::learn);
    // The number is already -1, so this is a repeat. An owner can report the same number over and
    // over while the user is still learning without ending the learning.
    box->setLearnedCC (-1);
    EXPECT_EQ (box->commands.learnState, torvel::LearnState::learning) << "an unchanged number keeps the state";

    // A new number ends the learning and rebuilds the menu as well: the item reads CC(7) with no
    // call to updateControlMenu.
    box->setLearnedCC (7);
    EXPECT_EQ (box->commands.learnState, torvel::LearnState::learned);
    EXPECT_EQ (controlstest::describeMenu (box->controlMenu), "Parameter Lock>{5:Lock[icon] -- 7:Lock All 8:Unlock All} -- MIDI Learn>{11:Remove CC(7)} --");

    box->setLearnedCC (-1);
    EXPECT_EQ (box->commands.learnState, torvel::LearnState::none);
    EXPECT_EQ (controlstest::describeMenu (box->controlMenu), "Parameter Lock>{5:Lock[icon] -- 7:Lock All 8:Unlock All} -- MIDI Learn>{9:Learn...} --");

    box->commands.learnState = torvel::LearnState::learning;
    box->setLearnActive (true);
    EXPECT_TRUE (box->learnActive);
    EXPECT_EQ (box->commands.learnState, torvel::LearnState::learning);
    // Switching learning off drops an unfinished learn; switching it on, above, left the state as
    // it was.
    box->setLearnActive (false);
    EXPECT_EQ (box->commands.learnState, torvel::LearnState::none);
}

TEST_F (BoxFixture, TheBoxNeverWritesItsParameterTheOwnerDoesInAGesture)
{
    // An owner as a window would be: writes the box's value inside a change gesture.
    struct Owner : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox* changed) override
        {
            // The cast gives null for any other combo box, and the result is used unchecked, so
            // this listener may be added to a TorvelBox only, and only to one bound to a
            // parameter.
            auto* source = dynamic_cast<torvel::TorvelBox*> (changed);
            source->parameter->beginChangeGesture();
            source->parameter->setValueNotifyingHost (source->getNormalisedValue());
            source->parameter->endChangeGesture();
        }
    } owner;

    // First with no owner listening: the click at 80 steps from index 0 to 1 and the wheel goes on
    // to 2, yet the parameter stays at 0 and nothing is recorded as a write.
    box->setShowArrows (true, false, 20);
    clickAt (80.0f);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.25f;
    box->mouseWheelMove (controlstest::mouseAt (*box, { 50.0f, 15.0f }), wheel);
    settle();
    EXPECT_TRUE (processor.writes.empty());
    EXPECT_EQ (processor.parameter->value.load(), 0.0f);

    box->addListener (&owner);
    // x = 10 is in the left half, so the box steps back from index 2 to 1. The owner writes 1 / 4
    // = 0.25 inside its gesture, which the parameter holds as choice 1, and the refresh further
    // down finds id 2 already selected.
    clickAt (10.0f);
    settle();
    // The owner is a local of this test while the box lives on into the fixture's destructor, so
    // it has to be taken off before it goes out of scope.
    box->removeListener (&owner);
    EXPECT_EQ (processor.writes, (std::vector<juce::String> { "begin", "value 0.25", "end" }));
    EXPECT_EQ (processor.parameter->value.load(), 1.0f);
    box->updateFromParameter (false);
    EXPECT_EQ (box->getSelectedId(), 2);
}

TEST_F (BoxFixture, FontHeightIsStoredAndTheLookAndFeelIsTheOneInEffect)
{
    EXPECT_EQ (box->getFontHeight(), 14.0f);
    box->setFontHeight (18.5f);
    EXPECT_EQ (box->getFontHeight(), 18.5f);

    // The box takes the look-and-feel it currently inherits as its own, so clearing the panel's no
    // longer affects it. From then on lookAndFeel must outlive the box, which the fixture's
    // destructor sees to by deleting the box first.
    box->refreshLookAndFeel();
    EXPECT_EQ (&box->getLookAndFeel(), &lookAndFeel);
    panel.setLookAndFeel (nullptr);
    EXPECT_EQ (&box->getLookAndFeel(), &lookAndFeel) << "kept as the box's own";
}

TEST_F (BoxFixture, TheBoxesAsTheyDraw)
{
    // For a person to look at: a box with its arrows shown, one with item pictures, one locked.
    panel.setSize (380, 60);
    // The fixture's own box sits where the first of the three goes and would appear in the
    // picture.
    box->setVisible (false);
    struct Case
    {
        bool images, arrows, locked;
        int x;
    } const cases[] = { { false, true, false, 10 }, { true, false, false, 130 }, { false, false, true, 250 } };
    // Local, so the boxes are destroyed at the end of the test, while the panel and its
    // look-and-feel still exist.
    std::vector<std::unique_ptr<torvel::TorvelBox>> boxes;
    for (const auto& c : cases)
    {
        auto& added = boxes.emplace_back (std::make_unique<torvel::TorvelBox>());
        panel.addAndMakeVisible (*added);
        for (int i = 0; i < itemCount; ++i)
        {
            juce::Image picture;
            if (c.images)
            {
                // Darkened so that the white text can be read; the pixel check at the end must
                // darken the colour by the same amount.
                picture = controlstest::solidImage (120, 36, itemColours[i].darker (0.4f));
                juce::Graphics g (picture);
                g.setColour (juce::Colours::white);
                g.setFont (18.0f);
                g.drawText (juce::String (i + 1) + ": " + processor.parameter->choices[i], picture.getBounds(), juce::Justification::centred);
            }
            added->addItem (processor.parameter->choices[i], i + 1, picture, false);
        }
        // Stored before setup, which reads it, so every box shows item index 2.
        processor.parameter->value.store (2.0f);
        added->setup (processor.parameter, c.x, 12, 120, 36);
        added->setShowArrows (c.arrows, false, -1);
        // Arrows start hidden and show only on hover or after a step, so they are set to their
        // resting level by hand for the picture.
        added->setArrowsAlpha (c.arrows ? 0.42f : 0.0f);
        added->setLocked (c.locked);
        EXPECT_EQ (added->lockBadge.isVisible(), c.locked);
    }
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 2.0f);
    // The snapshot is at double scale, hence the factors of 2. The point (136, 16) of the panel is
    // (6, 4) inside the second box, which starts at (130, 12): on its picture, but away from the
    // centred text.
    EXPECT_EQ (image.getPixelAt (2 * 136, 2 * 16), itemColours[2].darker (0.4f)) << "the picture of the selected item";
    controlstest::saveSnapshot (panel, "torvel-boxes.png", 2.0f);
}
} // namespace
