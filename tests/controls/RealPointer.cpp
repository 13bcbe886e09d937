/*
 * Drives the X server's pointer and waits for the effects while JUCE messages keep being
 * dispatched. Moves and timed clicks run xdotool as a child process; single button events and taps
 * go through XTest on a short-lived connection, with no dispatching in between. The button
 * functions take no position, so the pointer has to be moved into place first. The window waits
 * poll the server over a connection of their own, and failures come back as false.
 */
#include "RealPointer.h"

#include "MessagePump.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <initializer_list>

namespace realpointer
{
bool xdotool (juce::StringArray arguments)
{
    arguments.insert (0, "xdotool");
    juce::ChildProcess process;
    // No stream flags: xdotool's output is not wanted, so there is no pipe to read.
    if (! process.start (arguments, 0))
        return false;
    messagepump::until ([&process] { return ! process.isRunning(); });
    return process.getExitCode() == 0;
}

bool moveTo (juce::Point<int> screenPosition)
{
    // The wait starts only if xdotool succeeded, and ends when JUCE reads the pointer at the
    // requested point.
    return xdotool ({ "mousemove", juce::String (screenPosition.x), juce::String (screenPosition.y) }) && messagepump::until ([screenPosition] { return juce::Desktop::getMousePosition() == screenPosition; });
}

bool click (int button)
{
    const juce::String name (button);
    // One xdotool process runs the whole chain, holding the button for 0.05 s, while this thread
    // dispatches messages; the window can therefore handle the press before the release.
    return xdotool ({ "mousedown", name, "sleep", "0.05", "mouseup", name });
}

namespace
{
/** Plays the button events (true for a press) in one flush on a connection of its own: nothing of
    the test's thread runs until the server has them all. */
bool playButton (int button, std::initializer_list<bool> presses)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the events follow each
    // other at once.
    for (const bool isPress : presses)
        XTestFakeButtonEvent (display, static_cast<unsigned> (button), isPress ? True : False, CurrentTime);
    // Xlib only buffers the requests above; this sends them and waits until the server has
    // processed them.
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}
} // namespace

bool tap (int button)
{
    return playButton (button, { true, false });
}

bool press (int button)
{
    return playButton (button, { true });
}

bool release (int button)
{
    return playButton (button, { false });
}

namespace
{
/** Pumps messages until windowHolds (display, window, peer) holds for the window that holds
    component, asked over a display connection of its own, which sees the server as it is. */
template <typename Condition>
bool waitForWindow (juce::Component& component, Condition windowHolds)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return false;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    // JUCE hands out the X window id as a pointer, so it goes through an integer of pointer size
    // first.
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    const bool held = messagepump::until ([&] { return windowHolds (display, window, *peer); });
    XCloseDisplay (display);
    return held;
}

bool isViewable (Display* display, ::Window window)
{
    XWindowAttributes attributes {};
    // IsViewable also requires the window's ancestors to be mapped; a mapped window under an
    // unmapped parent does not pass.
    return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}
} // namespace

bool waitUntilViewable (juce::Component& component)
{
    return waitForWindow (component, [] (Display* display, ::Window window, juce::ComponentPeer&) { return isViewable (display, window); });
}

bool waitUntilPlaced (juce::Component& component)
{
    return waitForWindow (component, [] (Display* display, ::Window window, juce::ComponentPeer& peer) {
        int x = 0, y = 0;
        ::Window child {};
        // Translates the window's own origin to root coordinates, because a window manager may
        // have put it inside a frame, where its x and y would be relative to that frame.
        return isViewable (display, window) && XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) != 0 && juce::Point<int> (x, y) == peer.getBounds().getPosition();
    });
}

void pause (int ms)
{
    const auto until = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (ms);
    messagepump::until ([until] { return juce::Time::getMillisecondCounter() >= until; });
}
juce::String windowIdOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return {};
    return juce::String (static_cast<juce::uint64> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle())));
}
} // namespace realpointer
