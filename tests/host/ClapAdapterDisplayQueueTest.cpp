// Display events that a round trip on JUCE's own X connection has already read into Xlib's queue,
// with the connection's socket empty: the adapter handles them at the host's next timer call,
// without waiting for another event to arrive (under a virtual X server).
// GoogleTest first: the X11 declarations that JUCE's window system brings define None and Bool.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ClapAdapterFixture.h"
#include "XTestHand.h"

namespace
{
/** Counts the presses that reach the editor or any of its children. */
class PressCounter final : public juce::MouseListener
{
public:
    void mouseDown (const juce::MouseEvent&) override { ++presses; }

    int presses = 0;
};

TEST_F (ClapAdapterFixture, APressAlreadyInXlibsQueueIsHandledAtTheNextTimerCall)
{
    hosttest::XTestHand hand;
    ASSERT_TRUE (hand.isValid());
    ASSERT_TRUE (instance->openEditor());

    auto* editor = probe->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    for (int i = 0; i < 1000 && ! hand.isViewable (window); ++i)
        instance->idle (10);
    ASSERT_TRUE (hand.isViewable (window));
    ASSERT_TRUE (hand.moveTo (window, peer->getBounds().getWidth() / 2, peer->getBounds().getHeight() / 2));
    instance->idle (200);

    PressCounter counter;
    editor->addMouseListener (&counter, true);

    // The press reaches JUCE's connection; a round trip on that connection (as JUCE's own drawing
    // makes) reads it into Xlib's queue and leaves the socket empty.
    hand.button (1, true);
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        juce::X11Symbols::getInstance()->xSync (display, False);
    }
    ASSERT_EQ (counter.presses, 0);

    // No further event comes: only the host's timer calls (and its watch on a socket that stays
    // empty) run the adapter.
    for (int i = 0; i < 500 && counter.presses == 0; ++i)
        instance->idle (20);
    EXPECT_EQ (counter.presses, 1);

    editor->removeMouseListener (&counter);
    hand.button (1, false);
    instance->idle (100);
    instance->closeEditor();
}
} // namespace
