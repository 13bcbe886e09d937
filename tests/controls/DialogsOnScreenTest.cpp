// Real message boxes on the (virtual) display: run under xvfb-run.
#include "controls/Dialogs.h"

#include "MessagePump.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Null both when nothing is modal and when the modal component is of another kind, so the tests
// use it to see a box open and to see it gone.
juce::AlertWindow* openAlertWindow()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

// The display comes first because JUCE's GUI connects to it, and parent last because members are
// destroyed in reverse: the component must go while JUCE is still running.
struct DialogsOnScreen : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::Component> parent = std::make_unique<juce::Component>();
};

TEST_F (DialogsOnScreen, ConfirmShowsABoxWhoseOkRunsTheCallbackOnceAndReleasesIt)
{
    auto state = std::make_shared<int> (0);
    std::weak_ptr<int> watch = state;
    torvel::Dialogs::confirm (*parent, "Delete Preset", "Are you sure you want to delete Warm?", [state] { ++*state; });
    const auto runs = state;
    // From here the counter's owners are runs and the copy inside the callback, so a use count of
    // 1 at the end proves that the callback was destroyed.
    state.reset();

    auto* box = openAlertWindow();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isOnDesktop());
    EXPECT_EQ (box->getName(), "Delete Preset");
    EXPECT_EQ (box->getNumButtons(), 2);
    EXPECT_EQ (*runs, 0); // shown, not answered: the call has returned

    box->triggerButtonClick ("OK");
    // The click is handled through the message queue, so the callback and the closing are seen
    // only after pumping.
    ASSERT_TRUE (messagepump::until ([&] { return *runs == 1 && openAlertWindow() == nullptr; }));
    // Gives a wrongly repeated callback the chance to run before the count is checked again.
    messagepump::drain();
    EXPECT_EQ (*runs, 1);
    EXPECT_EQ (watch.use_count(), 1);
}

TEST_F (DialogsOnScreen, EscapeCancelsAConfirmationAndABoxGoesWithItsOwnerUnanswered)
{
    int runs = 0;
    torvel::Dialogs::confirm (*parent, "Overwrite Preset", "Overwrite it?", [&runs] { ++runs; });
    auto* box = openAlertWindow();
    ASSERT_NE (box, nullptr);
    // keyPressed is public in Component; being virtual, the call still reaches the alert window's
    // own handling.
    static_cast<juce::Component*> (box)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (messagepump::until ([] { return openAlertWindow() == nullptr; }));

    // Counted once the first box is gone, so the difference of 2 below is exactly the two boxes
    // opened next.
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    torvel::Dialogs::message (*parent, "Preset Browser", "Scan finished.", [&runs] { ++runs; });
    torvel::Dialogs::confirm (*parent, "Delete Preset", "Delete it?", [&runs] { ++runs; });
    ASSERT_NE (openAlertWindow(), nullptr);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore + 2);

    // The window that asked is closed while its boxes are open: they go with it, at once.
    parent.reset();
    // Checked before any pumping: the boxes must close within the parent's destruction, not
    // through a later message.
    EXPECT_EQ (openAlertWindow(), nullptr);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
    messagepump::drain();

    // Covers all three callbacks: the one cancelled by Escape and the two whose boxes went with
    // their owner.
    EXPECT_EQ (runs, 0);
}
} // namespace
