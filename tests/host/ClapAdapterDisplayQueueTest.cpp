// Display events that a round trip on JUCE's own X connection has already read into Xlib's queue,
// with the connection's socket empty: the adapter handles them at the host's next timer call,
// without waiting for another event to arrive (under a virtual X server).
// GoogleTest first: the X11 declarations that JUCE's window system brings define None and Bool.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ClapAdapterFixture.h"

#include <X11/extensions/XTest.h>

namespace
{
/** Counts the presses that reach the editor or any of its children. */
class PressCounter final : public juce::MouseListener
{
public:
    void mouseDown (const juce::MouseEvent&) override { ++presses; }

    int presses = 0;
};

/** The test's own connection to the display, playing the user's hand through XTest. */
class Hand
{
public:
    Hand()
        : display (XOpenDisplay (nullptr))
    {
    }

    ~Hand()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Hand (const Hand&) = delete;
    Hand& operator= (const Hand&) = delete;

    bool isValid() const { return display != nullptr; }

    /** True when window is mapped and on the screen, so that the pointer's events reach it. */
    bool isViewable (::Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    /** Moves the pointer to the middle of window; returns once the server has done it. */
    bool moveToMiddleOf (::Window window, int width, int height)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        if (! XTranslateCoordinates (display, window, DefaultRootWindow (display), width / 2, height / 2, &rootX, &rootY, &child))
            return false;
        XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
        XSync (display, False);
        return true;
    }

    /** Presses or releases the left button; returns once the server has sent the event on. */
    void button (bool down)
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XSync (display, False);
    }

private:
    Display* display;
};

TEST_F (ClapAdapterFixture, APressAlreadyInXlibsQueueIsHandledAtTheNextTimerCall)
{
    Hand hand;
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
    ASSERT_TRUE (hand.moveToMiddleOf (window, peer->getBounds().getWidth(), peer->getBounds().getHeight()));
    instance->idle (200);

    PressCounter counter;
    editor->addMouseListener (&counter, true);

    // The press reaches JUCE's connection; a round trip on that connection (as JUCE's own drawing
    // makes) reads it into Xlib's queue and leaves the socket empty.
    hand.button (true);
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
    hand.button (false);
    instance->idle (100);
    instance->closeEditor();
}
} // namespace
