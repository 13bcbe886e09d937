// The image button without menus on screen: its layout from the skin images, the image it shows
// in each state, the lock badge, the commands of its context menu and the messages they send, the
// wheel, the plain button's flash and the momentary option, in either hand.
#include "controls/TorvelButton.h"

#include "ButtonTestSupport.h"
#include "KeyboardTestSupport.h"
#include "MenuCommandCheck.h"
#include "MessagePump.h"
#include "SkinImages.h"
#include "Snapshot.h"
#include "controls/SharedData.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The two test images are solid and differ in colour, so one sampled pixel is enough to tell which
// of them the button has painted.
const juce::Colour offColour (0xffc03020);
const juce::Colour onColour (0xff2040c0);
const juce::Colour panelColour (0xff303030);

// The members are destroyed in reverse order. The button goes first, while the panel it sits in
// and the recorders that listen to it still exist, and JUCE itself is shut down last.
struct ButtonFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::OneSwitchProcessor processor;
    controlstest::MessageRecorder recorder;
    controlstest::ClickCounter counter;
    controlstest::SolidPanel panel { panelColour };
    torvel::TorvelButton button;

    ButtonFixture()
    {
        panel.setBounds (0, 0, 200, 100);
        panel.setVisible (true);
        // The button gets its parent before any setup call, because a bound setup is expected to
        // leave the lock badge in that same parent.
        panel.addAndMakeVisible (button);
    }

    /** A bound button of two solid 80 by 60 images at image scale 2 (40 by 30), heard by the
        recorders. */
    void setUpBound()
    {
        // The scale has to be set before setup, which reads it to size the button: 80 / 2 = 40 and
        // 60 / 2 = 30.
        button.imageScale = 2;
        button.setup (processor.parameter, controlstest::solidImage (80, 60, offColour), controlstest::solidImage (80, 60, onColour), 20, 10);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (20, 10, 40, 30));
        // The listeners join after setup, so the first setup cannot reach the counter. When a test
        // calls this again, the earlier listeners are still attached and would count a click sent
        // by setup.
        button.addListeners (&counter, &recorder);
    }

    /** The colour in the middle of the button as it paints itself at scale 2. */
    juce::Colour shownColour()
    {
        // A 40 by 30 button gives an 80 by 60 snapshot at scale 2, so the sampled pixel is (40,
        // 30), well away from the edges.
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 2.0f);
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    }

    /** A press and a release whose events carry mods. */
    void press (int mods = juce::ModifierKeys::leftButtonModifier) { button.mouseDown (controlstest::clickAt (button, { 5.0f, 5.0f }, mods)); }
    // Both helpers call the mouse handlers directly, without a window. The release carries the
    // same modifiers as the press, because the button judges each of the two events by what is
    // held.
    void release (int mods = juce::ModifierKeys::leftButtonModifier) { button.mouseUp (controlstest::clickAt (button, { 5.0f, 5.0f }, mods)); }
};

TEST_F (ButtonFixture, SetupSizesTheButtonToItsImageDividedByTheImageScale)
{
    struct Case
    {
        // The odd image size shows that the division truncates: 91 / 2 = 45 and 61 / 3 = 20.
        // Scales outside 1 to 3 are treated as 1, so 0, 4 and -2 keep the full 91 by 61.
        int scale, width, height;
    } const cases[] = { { 1, 91, 61 }, { 2, 45, 30 }, { 3, 30, 20 }, { 0, 91, 61 }, { 4, 91, 61 }, { -2, 91, 61 } };
    for (const auto& c : cases)
    {
        // Each case needs a fresh button, since setup overwrites an invalid imageScale with 1.
        torvel::TorvelButton sized;
        panel.addAndMakeVisible (sized);
        sized.imageScale = c.scale;
        sized.setup (nullptr, controlstest::solidImage (91, 61, offColour), {}, 7, 9);
        EXPECT_EQ (sized.getBounds(), juce::Rectangle<int> (7, 9, c.width, c.height)) << "scale " << c.scale;
        EXPECT_EQ (sized.naturalWidth, 91);
        EXPECT_EQ (sized.naturalHeight, 61);
        EXPECT_EQ (sized.imageScale, c.scale >= 1 && c.scale <= 3 ? c.scale : 1);
    }
}

TEST_F (ButtonFixture, ABoundButtonTakesItsStateNameAndLockFeatureFromTheParameter)
{
    // The threshold is strict: exactly 0.5 still reads as off and 0.51 is on.
    struct Case
    {
        float value;
        bool isOn;
    } const cases[] = { { 0.0f, false }, { 0.5f, false }, { 0.51f, true }, { 1.0f, true } };
    for (const auto& c : cases)
    {
        // The value is written before the setup, so the first expectation covers the state that
        // setup reads from the parameter, not a later poll.
        processor.parameter->setValue (c.value);
        setUpBound();
        EXPECT_EQ (button.getToggleState(), c.isOn) << c.value;

        // The state is turned the wrong way without a notification, so that updateFromParameter
        // has something to correct.
        button.setToggleState (! c.isOn, juce::dontSendNotification);
        button.updateFromParameter();
        EXPECT_EQ (button.getToggleState(), c.isOn) << c.value;
    }
    EXPECT_EQ (button.getTitle(), "Percussion");
    EXPECT_TRUE (button.commands.lockEnabled);
    EXPECT_FALSE (button.commands.learnEnabled);
    // Neither setup nor the poll may notify. From the second case on the counter is already
    // attached, so a click sent by either would show up here.
    EXPECT_EQ (counter.clicks, 0);
}

TEST_F (ButtonFixture, APlainButtonHasNoParameterNoBadgeAndIgnoresTheParameterPoll)
{
    button.setupImages (controlstest::solidImage (40, 20, offColour), controlstest::solidImage (40, 20, onColour), 3, 4, &counter);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (3, 4, 40, 20));
    EXPECT_EQ (button.parameter, nullptr);
    EXPECT_FALSE (button.commands.lockEnabled);
    EXPECT_EQ (button.lockBadge.getParentComponent(), nullptr);
    EXPECT_TRUE (button.getTitle().isEmpty());

    button.updateFromParameter();
    // With locking disabled on a plain button, setLocked must leave the flag as it is. The poll
    // before it must also cope with a null parameter.
    button.setLocked (true);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (button.commands.locked);
}

TEST_F (ButtonFixture, TheImageFollowsTheToggleStateAloneNotHoverOrPress)
{
    setUpBound();
    struct Case
    {
        // The table crosses both toggle states with the three button states. The expected colour
        // changes with isOn and stays the same across the hover and pressed rows.
        bool isOn;
        juce::Button::ButtonState state;
        juce::Colour shown;
    } const cases[] = {
        { false, juce::Button::buttonNormal, offColour },
        { false, juce::Button::buttonOver, offColour },
        { false, juce::Button::buttonDown, offColour },
        { true, juce::Button::buttonNormal, onColour },
        { true, juce::Button::buttonOver, onColour },
        { true, juce::Button::buttonDown, onColour },
    };
    for (const auto& c : cases)
    {
        button.setToggleState (c.isOn, juce::dontSendNotification);
        // Setting the state directly stands in for a real hover or press, which would need a mouse
        // over a window and could toggle the button as well.
        button.setState (c.state);
        EXPECT_EQ (shownColour(), c.shown) << "on " << c.isOn << ", state " << c.state;
    }
}

TEST_F (ButtonFixture, WithoutADownImageTheOnStateShowsTheNormalImage)
{
    // The down image is an empty juce::Image, which has no pixels to draw, so the on state has to
    // fall back to the normal image.
    button.setup (processor.parameter, controlstest::solidImage (40, 20, offColour), {}, 0, 0);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (shownColour(), offColour);
}

TEST_F (ButtonFixture, TheSkinIsDrawnPixelForPixelAtWindowScaleTwo)
{
    const auto cache = SharedData::acquire();
    const auto off = cache->getPanelImage (SharedData::switchOff);
    const auto on = cache->getPanelImage (SharedData::switchOn);
    // Halving an odd size would lose a pixel: 41 / 2 = 20, which is 40 again at scale 2. The
    // comparison below only makes sense if the skin images have even sides.
    ASSERT_EQ (off.getWidth() % 2, 0);
    ASSERT_EQ (off.getHeight() % 2, 0);

    button.imageScale = 2;
    button.setup (processor.parameter, off, on, 10, 10);
    EXPECT_EQ (button.getWidth() * 2, off.getWidth());

    for (const bool isOn : { false, true })
    {
        button.setToggleState (isOn, juce::dontSendNotification);
        const auto drawn = button.createComponentSnapshot (button.getLocalBounds(), true, 2.0f);
        const auto& expected = isOn ? on : off;
        // This must stop the test on a mismatch, because the loops below use the same coordinates
        // in both images.
        ASSERT_EQ (drawn.getBounds(), expected.getBounds());
        // Counting the differing pixels gives one failure per state instead of one for every wrong
        // pixel.
        int different = 0;
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                if (drawn.getPixelAt (x, y) != expected.getPixelAt (x, y))
                    ++different;
        EXPECT_EQ (different, 0) << "on " << isOn;
    }
}

TEST_F (ButtonFixture, TheBadgeSitsOverTheTopLeftCornerWhileTheVisibleButtonIsLocked)
{
    setUpBound();
    EXPECT_EQ (button.lockBadge.getParentComponent(), &panel);
    // The badge is a sibling of the button, so its bounds are in panel coordinates: the button's
    // corner (20, 10) moved by 2 each way, 13 by 13 in size.
    EXPECT_EQ (button.lockBadge.getBounds(), juce::Rectangle<int> (22, 12, 13, 13));
    EXPECT_TRUE (button.lockBadge.isAlwaysOnTop());
    // Both flags start as true, so the check passes only if the call itself reports false for
    // each. Clicks on the badge then go through to the button beneath it.
    bool clicks = true, childClicks = true;
    button.lockBadge.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    EXPECT_EQ (button.badgeImage.getBounds(), juce::Rectangle<int> (0, 0, 64, 64));

    // The steps build on one another and must run in this order. Showing the button again brings
    // the badge back because the lock outlasts the hiding, and the last step shows that visibility
    // alone does not bring it up.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool badgeShown;
    } const steps[] = {
        { "created", [] {}, false },
        { "locked", [this] { button.setLocked (true); }, true },
        { "hidden", [this] { button.setVisible (false); }, false },
        { "shown", [this] { button.setVisible (true); }, true },
        { "unlocked", [this] { button.setLocked (false); }, false },
        { "shown unlocked", [this] { button.setVisible (false), button.setVisible (true); }, false },
    };
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (button.lockBadge.isVisible(), step.badgeShown) << step.what;
    }
}

TEST_F (ButtonFixture, TheBadgeDrawsThePadlockAboveTheButton)
{
    setUpBound();
    const auto badgeArea = button.lockBadge.getBounds();
    const auto countButtonPixels = [&] {
        // The snapshot is taken from the panel because the badge is not a child of the button and
        // would be absent from the button's own snapshot.
        const auto image = panel.createComponentSnapshot (badgeArea, true, 2.0f);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) == offColour ? 1 : 0;
        return count;
    };
    // At scale 2 each unit of area covers 2 by 2 pixels, so the total is 13 * 13 * 4 = 676. Before
    // locking, all of them show the button.
    const int all = badgeArea.getWidth() * badgeArea.getHeight() * 4;
    EXPECT_EQ (countButtonPixels(), all);

    button.setLocked (true);
    const int left = countButtonPixels();
    // Three quarters of 676 is 507, so the padlock has to cover more than 169 pixels. The exact
    // number is left open, since it depends on how the drawing is scaled and smoothed.
    EXPECT_LT (left, all * 3 / 4) << "the padlock covers a good part of the badge";
    EXPECT_GT (left, 0) << "the padlock is drawn scaled into the badge, not over everything";
    controlstest::saveSnapshot (panel, "button-locked.png");
}

TEST_F (ButtonFixture, TheMenuIsBuiltFromTheButtonsStateWithIconsInItsTextColour)
{
    setUpBound();
    // A bound setup leaves learning off, so it is switched on here before the calls that lock the
    // button and give it a controller number.
    button.commands.learnEnabled = true;
    button.setLocked (true);
    button.setLearnedCC (74);

    juce::StringArray items;
    // The iterator is told to go into submenus. Separators and the entries that open a submenu are
    // skipped, which leaves the commands themselves as id and text.
    for (juce::PopupMenu::MenuItemIterator it (button.controlMenu, true); it.next();)
        if (! it.getItem().isSeparator && it.getItem().subMenu == nullptr)
            items.add (juce::String (it.getItem().itemID) + ":" + it.getItem().text);
    // The ids depend on the state: a locked button offers 2 (Unlock) in place of 1, and a learned
    // controller offers 7 in place of the learning commands 5 and 6.
    EXPECT_EQ (items.joinIntoString (" "), "2:Unlock 3:Lock All 4:Unlock All 7:Remove CC(74)");
    EXPECT_EQ (button.commands.learnState, torvel::LearnState::learned);
}

TEST_F (ButtonFixture, EachCommandChangesTheButtonAndSendsItsMessage)
{
    using torvel::LearnState;
    // Each row gives the command id, the message it sends, and the lock, learn state and removal
    // request it leaves. Id 0 is what JUCE reports for a menu closed without a choice; 8 and 99
    // show that other ids change and send nothing.
    const controlstest::MenuCommandCase cases[] = {
        { 0, nullptr, false, LearnState::learned, false },
        { 1, "LockParameterUpdate", true, LearnState::learned, false },
        { 2, "LockParameterUpdate", false, LearnState::learned, false },
        { 3, "LockParameterAll", false, LearnState::learned, false },
        { 4, "unLockParameterAll", false, LearnState::learned, false },
        { 5, "midiLearning", false, LearnState::learning, false },
        { 6, "midiLearnCancel", false, LearnState::none, false },
        { 7, "removeMidiLearned", false, LearnState::none, true },
        { 8, nullptr, false, LearnState::learned, false },
        { 99, nullptr, false, LearnState::learned, false },
    };
    setUpBound();
    button.commands.learnEnabled = true;
    for (const auto& c : cases)
    {
        // The fields are put back before every row, because commands leave their changes behind: 5
        // would otherwise hand the state learning on to 6.
        button.commands.locked = false;
        button.commands.learnState = LearnState::learned;
        button.commands.learnedCC = 12;
        button.commands.removeCCRequested = false;

        controlstest::checkMenuCommand (button, recorder, c);
        EXPECT_EQ (button.commands.learnedCC, 12) << "the window clears it, not the button";
    }
    EXPECT_EQ (counter.clicks, 0);
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (ButtonFixture, ANormalPressTogglesAndNotifiesOnceWhileTheParameterIsLeftToTheWindow)
{
    setUpBound();
    press();
    EXPECT_TRUE (button.getToggleState());
    // The click is counted at the press. The release that follows must neither toggle the button
    // back nor notify a second time, which the count of 2 after two full clicks confirms.
    EXPECT_EQ (counter.clicks, 1);
    release();
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FALSE (button.isTimerRunning());
    press();
    release();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (counter.clicks, 2);
    // The button has changed its own state and told its listeners, but has not touched the
    // parameter. Only the momentary option makes the button write by itself.
    EXPECT_TRUE (processor.writes.empty());
    EXPECT_TRUE (recorder.takeDelivered().isEmpty());
}

TEST_F (ButtonFixture, APopupClickWithNeitherLockNorLearnIsIgnored)
{
    button.setup (nullptr, controlstest::solidImage (40, 20, offColour), controlstest::solidImage (40, 20, onColour), 0, 0);
    button.addListeners (&counter, &recorder);
    // The cast to int gives both entries one type. Without it the list would mix an enum value
    // with the int that the | produces, and its element type could not be deduced.
    for (const int held : { int (juce::ModifierKeys::rightButtonModifier), juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier })
    {
        press (held);
        // An open popup menu would count as a modal component, so null here means that the press
        // brought up no menu.
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        release (held);
    }
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (counter.clicks, 0);
}

TEST_F (ButtonFixture, APlainButtonLightsFromThePressUntilAfterTheRelease)
{
    button.setupImages (controlstest::solidImage (40, 20, offColour), controlstest::solidImage (40, 20, onColour), 0, 0, &counter);
    press();
    EXPECT_EQ (counter.clicks, 1) << "the click goes out at the press";
    EXPECT_EQ (shownColour(), onColour);

    release();
    EXPECT_EQ (shownColour(), onColour);
    EXPECT_TRUE (button.isTimerRunning());
    // The flash ends in a timer callback, which JUCE delivers through the message loop, so
    // messages have to be pumped for the image to go dark.
    ASSERT_TRUE (messagepump::until ([this] { return ! button.isTimerRunning(); }));
    EXPECT_EQ (shownColour(), offColour);
    EXPECT_EQ (counter.clicks, 1) << "the flash ends without a notification";
}

TEST_F (ButtonFixture, AReleaseWithTheRightButtonOrCtrlHeldDoesNotFlash)
{
    button.setupImages (controlstest::solidImage (40, 20, offColour), controlstest::solidImage (40, 20, onColour), 0, 0, &counter);
    for (const int held : { juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::ctrlModifier })
    {
        // No press comes first, so the release handler has to recognise a menu click from its own
        // event alone.
        release (held);
        EXPECT_FALSE (button.isTimerRunning()) << held;
    }
}

/** A click with the buttons and keys held, in either hand, and whether it is an ordinary click for
    that hand (a menu click is the right button, the left one in left-handed mode, or Ctrl). */
struct HandedClick
{
    bool leftHanded;
    int held;
    bool ordinary;
};

// The middle button is an ordinary click in either hand. Adding Ctrl turns the ordinary button of
// that hand into a menu click.
const HandedClick handedClicks[] = {
    { false, juce::ModifierKeys::leftButtonModifier, true },
    { false, juce::ModifierKeys::rightButtonModifier, false },
    { false, juce::ModifierKeys::middleButtonModifier, true },
    { false, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, false },
    { true, juce::ModifierKeys::rightButtonModifier, true },
    { true, juce::ModifierKeys::leftButtonModifier, false },
    { true, juce::ModifierKeys::middleButtonModifier, true },
    { true, juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier, false },
};

TEST_F (ButtonFixture, APlainButtonJudgesTheReleaseAsThePressInEitherHand)
{
    // An ordinary click lights the button from the press and darkens it after the release; a menu
    // click (no menu on a plain button) does neither.
    button.setupImages (controlstest::solidImage (40, 20, offColour), controlstest::solidImage (40, 20, onColour), 0, 0, &counter);
    for (const auto& c : handedClicks)
    {
        button.leftHandedMouse = c.leftHanded;
        counter.clicks = 0;
        press (c.held);
        EXPECT_EQ (shownColour(), c.ordinary ? onColour : offColour) << "left-handed " << c.leftHanded << ", held " << c.held;
        release (c.held);
        EXPECT_EQ (button.isTimerRunning(), c.ordinary) << "left-handed " << c.leftHanded << ", held " << c.held << ": the flash";
        // The next row must start dark, so a running flash is waited out. After a menu click no
        // timer runs and the condition holds at once.
        ASSERT_TRUE (messagepump::until ([this] { return ! button.isTimerRunning(); }));
        EXPECT_EQ (shownColour(), offColour) << "left-handed " << c.leftHanded << ", held " << c.held << ": drawn pressed after the release";
        EXPECT_EQ (counter.clicks, c.ordinary ? 1 : 0) << "left-handed " << c.leftHanded << ", held " << c.held;
    }
}

TEST_F (ButtonFixture, AMomentaryButtonWritesZeroAfterTheReleaseOfAnOrdinaryClickInEitherHand)
{
    setUpBound();
    button.momentaryParameter = true;
    for (const auto& c : handedClicks)
    {
        if (! c.ordinary)
            continue; // a menu click opens the lock menu and writes nothing
        button.leftHandedMouse = c.leftHanded;
        press (c.held);
        release (c.held);
        // The zero follows 100 ms after the release.
        EXPECT_TRUE (messagepump::until ([this] { return processor.writes.size() >= 6; }, 10000)) << "left-handed " << c.leftHanded << ", held " << c.held;
        // Each value is wrapped in its own begin and end, so one click leaves six entries: three
        // from the press and three from the delayed zero.
        EXPECT_EQ (processor.writes, (std::vector<juce::String> { "begin", "value 1.0", "end", "begin", "value 0.0", "end" })) << "left-handed " << c.leftHanded << ", held " << c.held;
        EXPECT_FALSE (button.getToggleState()) << "left-handed " << c.leftHanded << ", held " << c.held;
        EXPECT_EQ (processor.parameter->getValue(), 0.0f);
        // Without this the next row would find six old entries, stop waiting at once and compare
        // the wrong click.
        processor.writes.clear();
    }
}

TEST_F (ButtonFixture, TheMomentaryOptionWritesOneAtThePressAndZeroAfterTheRelease)
{
    setUpBound();
    button.momentaryParameter = true;
    press();
    EXPECT_EQ (processor.writes, (std::vector<juce::String> { "begin", "value 1.0", "end" }));
    processor.writes.clear();

    release();
    // The release itself writes nothing; the zero arrives from a later callback. That is why the
    // press entries were cleared first and messages are pumped next.
    EXPECT_TRUE (processor.writes.empty()) << "the zero follows later";
    ASSERT_TRUE (messagepump::until ([this] { return ! processor.writes.empty(); }));
    EXPECT_EQ (processor.writes, (std::vector<juce::String> { "begin", "value 0.0", "end" }));
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (processor.parameter->getValue(), 0.0f);
}

TEST_F (ButtonFixture, TheMomentaryReleaseOfADeletedButtonDoesNothing)
{
    // The button lives on the heap so that it can be deleted between the release and the delayed
    // zero that the release has scheduled.
    auto momentary = std::make_unique<torvel::TorvelButton>();
    panel.addAndMakeVisible (*momentary);
    momentary->setup (processor.parameter, controlstest::solidImage (40, 20, offColour), {}, 0, 0);
    momentary->momentaryParameter = true;
    momentary->mouseDown (controlstest::mouseAt (*momentary, { 1.0f, 1.0f }));
    momentary->mouseUp (controlstest::mouseAt (*momentary, { 1.0f, 1.0f }));
    momentary.reset();
    // The press has already written its 1.0, so the list is emptied after the deletion. Anything
    // found at the end must then come from the delayed call.
    processor.writes.clear();

    // Long enough for the release call to have come due.
    const auto until = juce::Time::getMillisecondCounter() + 300;
    // The condition looks at the clock alone, so messages are pumped for the full 300 ms, three
    // times the delay of the zero. A call that still used the deleted button would run in this
    // time.
    messagepump::until ([until] { return juce::Time::getMillisecondCounter() > until; });
    EXPECT_TRUE (processor.writes.empty());
}

TEST_F (ButtonFixture, TheWheelTurnsTheButtonOnUpOrLeftAndOffDownOrRight)
{
    struct Case
    {
        bool wasOn;
        float deltaX, deltaY;
        bool isOn;
        // A movement of 0.01 on either axis is ignored and 0.02 acts. When the axes disagree, on
        // wins: (0.5, 0.5) is up and right and turns the button on, and (-0.5, -0.5) is down and
        // left and keeps it on. A click is counted only where the state changes.
        int clicks;
    } const cases[] = {
        { false, 0.0f, 0.02f, true, 1 },
        { false, -0.02f, 0.0f, true, 1 },
        { true, 0.0f, 0.5f, true, 0 },
        { true, 0.0f, -0.02f, false, 1 },
        { true, 0.02f, 0.0f, false, 1 },
        { false, 0.0f, -0.5f, false, 0 },
        { false, 0.0f, 0.01f, false, 0 },
        { true, 0.0f, -0.01f, true, 0 },
        { false, -0.01f, 0.0f, false, 0 },
        { true, 0.01f, 0.0f, true, 0 },
        { false, 0.5f, 0.5f, true, 1 },
        { true, -0.5f, -0.5f, true, 0 },
    };
    setUpBound();
    for (const auto& c : cases)
    {
        // The starting state is set silently and the counter cleared after it, so the count
        // belongs to the wheel movement alone.
        button.setToggleState (c.wasOn, juce::dontSendNotification);
        counter.clicks = 0;
        juce::MouseWheelDetails wheel {};
        wheel.deltaX = c.deltaX;
        wheel.deltaY = c.deltaY;
        button.mouseWheelMove (controlstest::mouseAt (button, { 1.0f, 1.0f }), wheel);
        EXPECT_EQ (button.getToggleState(), c.isOn) << c.wasOn << " " << c.deltaX << " " << c.deltaY;
        EXPECT_EQ (counter.clicks, c.clicks) << c.wasOn << " " << c.deltaX << " " << c.deltaY;
    }
}

TEST_F (ButtonFixture, KeysDoNotClickTheButton)
{
    setUpBound();
    // Returning false tells JUCE that the key was not used, so it can travel on to the parent
    // component.
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    // A JUCE button can trigger its click through a posted message, so the queue is emptied before
    // the count is checked.
    messagepump::drain();
    EXPECT_EQ (counter.clicks, 0);
    EXPECT_FALSE (button.getToggleState());
}
} // namespace
