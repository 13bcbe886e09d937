/*
 * Plays pointer moves and button presses through the XTest extension, each object on its own
 * connection. Buttons act wherever the pointer is, so moveTo comes first and then button or tap.
 * Calls that send input end with a round trip to the server, which does not wait for the receiving
 * window to handle it.
 */
#include "XTestHand.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace hosttest
{
namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}
} // namespace

XTestHand::XTestHand()
    : display (XOpenDisplay (nullptr))
{
}

XTestHand::~XTestHand()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

bool XTestHand::isViewable (unsigned long window)
{
    XWindowAttributes attributes {};
    return display != nullptr && XGetWindowAttributes (asDisplay (display), window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool XTestHand::moveTo (unsigned long window, int x, int y)
{
    if (display == nullptr)
        return false;

    auto* connection = asDisplay (display);
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    // XTest takes screen positions, so the point is converted first: (10, 20) in a window at (100,
    // 50) becomes (110, 70).
    if (! XTranslateCoordinates (connection, window, DefaultRootWindow (connection), x, y, &rootX, &rootY, &child))
        return false;
    // Screen -1 means the one the pointer is on now.
    XTestFakeMotionEvent (connection, -1, rootX, rootY, CurrentTime);
    XSync (connection, False);
    return true;
}

void XTestHand::button (int button, bool down)
{
    if (display == nullptr)
        return;

    // A press stays in force until a matching release, so callers pair the two.
    XTestFakeButtonEvent (asDisplay (display), static_cast<unsigned> (button), down ? True : False, CurrentTime);
    XSync (asDisplay (display), False);
}

void XTestHand::tap (int button)
{
    if (display == nullptr)
        return;

    auto* connection = asDisplay (display);
    XTestFakeButtonEvent (connection, static_cast<unsigned> (button), True, CurrentTime);
    XTestFakeButtonEvent (connection, static_cast<unsigned> (button), False, CurrentTime);
    // One flush sends both; the round trip returns once the server has sent both on.
    XSync (connection, False);
}
} // namespace hosttest
