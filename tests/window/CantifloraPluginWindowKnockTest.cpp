// The case knock of the plug-in window: clicks delivered through the window's peer (hit-tested as
// the desktop's are) knock on the case zones only, never through a control, and only with "Case
// Sound" on; the knocks go through five of the six samples in turn; every click closes the edit
// bubbles.
#include "WindowTestSupport.h"

#include "controls/TorvelKnobPopups.h"

namespace
{
class WindowKnockTest : public windowtest::PluginWindowTest
{
protected:
    void SetUp() override
    {
        open();
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        messagepump::drain();
    }

    /** Presses and releases the left button at a point of the window's design space, through the
        peer. Returns true when the press armed a knock (the flag is cleared again, as the audio
        thread would). */
    bool click (juce::Point<int> designPoint)
    {
        auto* peer = editor->getPeer();
        const auto at = editor->getLocalPoint (&window(), designPoint).toFloat();
        time += 1000;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f, time + 10);
        messagepump::drain();
        return organ.caseKnockPlaying.exchange (false);
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F (WindowKnockTest, OnlyTheCaseZonesKnock)
{
    const std::pair<juce::Point<int>, bool> cases[] = {
        { { 30, 300 }, true },
        { { 450, 300 }, false },
        { { 450, 440 }, true },
        { { 450, 10 }, true },
        { { 35, 300 }, true },
        { { 36, 300 }, false },
        { { 865, 300 }, false },
        { { 866, 300 }, true },
        { { 450, 23 }, true },
        { { 450, 24 }, false },
        { { 450, 433 }, false },
        { { 450, 434 }, true },
        { { 450, 460 }, true },
        { { 450, 461 }, false },
    };
    for (const auto& [point, knocks] : cases)
    {
        EXPECT_EQ (CantifloraPluginWindow::isOnCase (point), knocks) << point.toString();
        if (window().getComponentAt (point) == &window())
        {
            EXPECT_EQ (click (point), knocks) << point.toString();
        }
    }
    EXPECT_TRUE (click ({ 30, 300 }));
    EXPECT_TRUE (click ({ 450, 10 }));
}

TEST_F (WindowKnockTest, AClickOnAControlNeverKnocks)
{
    auto& w = window();
    for (juce::Component* control : { static_cast<juce::Component*> (&w.volumeKnob), static_cast<juce::Component*> (&w.rockerSwitches[0]), static_cast<juce::Component*> (&w.bypassSwitch) })
    {
        const auto centre = w.getLocalArea (control->getParentComponent(), control->getBounds()).getCentre();
        EXPECT_FALSE (click (centre)) << control->getTitle();
    }

    // Every child that takes clicks inside a case zone keeps them from the case.
    for (auto* child : w.getChildren())
    {
        bool takesClicks = false, childrenTakeClicks = false;
        child->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        const auto centre = child->getBounds().getCentre();
        if (child->isShowing() && takesClicks && CantifloraPluginWindow::isOnCase (centre) && w.getComponentAt (centre) != &w)
        {
            EXPECT_FALSE (click (centre)) << child->getName();
        }
    }
}

TEST_F (WindowKnockTest, WithCaseSoundOffNothingKnocks)
{
    organ.caseSound = false;
    EXPECT_FALSE (click ({ 30, 300 }));
    EXPECT_FALSE (click ({ 450, 440 }));
}

TEST_F (WindowKnockTest, KnocksGoThroughFiveSamplesBeforeOneRepeats)
{
    std::vector<int> played;
    for (int i = 0; i < 12; ++i)
    {
        ASSERT_TRUE (click ({ 10, 200 + i }));
        played.push_back (organ.caseKnockIndex.load());
        const double variation = organ.caseKnockSpeedOffset.load();
        EXPECT_GE (variation, 0.0);
        EXPECT_LT (variation, 0.05);
        EXPECT_EQ (organ.caseKnockPosition.load(), 0.0);
    }
    const std::vector<int> expected { 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2 };
    EXPECT_EQ (played, expected);
}

TEST_F (WindowKnockTest, AKnockAfterTheSixthSampleStartsTheTurnAgain)
{
    // A knock index the window never chooses itself (the sixth sample) still leads back to the first.
    organ.triggerCaseKnock (CantifloraProcessor::numCaseKnockSamples - 1, 0.0);
    organ.caseKnockPlaying.store (false);
    ASSERT_TRUE (click ({ 10, 200 }));
    EXPECT_EQ (organ.caseKnockIndex.load(), 0);
}

TEST_F (WindowKnockTest, EveryClickClosesTheEditBubbleWithOrWithoutCaseSound)
{
    for (const bool caseSound : { true, false })
    {
        organ.caseSound = caseSound;
        auto& knob = window().volumeKnob;
        knob.showEditBubble();
        ASSERT_NE (knob.editBubble, nullptr);
        ASSERT_TRUE (messagepump::until ([&knob] { return knob.editBubble->isVisible(); }, 5000));
        ASSERT_EQ (window().getComponentAt (juce::Point<int> { 10, 300 }), &window());
        EXPECT_EQ (click ({ 10, 300 }), caseSound);
        EXPECT_TRUE (messagepump::until ([&knob] { return ! knob.editBubble->isVisible(); }, 5000)) << caseSound;
    }
}
} // namespace
