/*
 * Creates and maps a black top-level window on a connection opened for that object alone, and
 * closes both when the object goes. Unless the caller declines, Xlib is first set up for the whole
 * process, before the connection is opened. A window id of zero marks a window that was never made
 * or is already destroyed, and resize, destroyWindow and the destructor all test it.
 */
#include "X11ParentWindow.h"

#include <X11/Xlib.h>

namespace hosttest
{
namespace
{
/** Hosts keep X errors from ending the process: a plug-in's request for an atom that no window
    manager has created yet (as under a bare Xvfb) must not abort the host. */
int recordXError (Display*, XErrorEvent*)
{
    // Xlib ignores this value. What counts is that the handler returns, since Xlib's default one
    // exits the process.
    return 0;
}

void prepareXlibOnce()
{
    // The static makes this run once even with several threads. Running it again for each window
    // would put this handler back over one that a plug-in had installed since.
    static const bool prepared = [] {
        XInitThreads();
        XSetErrorHandler (recordXError);
        return true;
    }();
    (void)prepared;
}
} // namespace

void X11ParentWindow::prepareXlib()
{
    prepareXlibOnce();
}

X11ParentWindow::X11ParentWindow (int width, int height, bool preparesXlib)
{
    if (preparesXlib)
        prepareXlibOnce();
    auto* connection = XOpenDisplay (nullptr);
    if (connection == nullptr)
        return;

    display = connection;
    const int screen = DefaultScreen (connection);
    window = XCreateSimpleWindow (connection,
                                  RootWindow (connection, screen),
                                  0,
                                  0,
                                  static_cast<unsigned> (width),
                                  static_cast<unsigned> (height),
                                  0,
                                  BlackPixel (connection, screen),
                                  BlackPixel (connection, screen));
    XMapWindow (connection, window);
    XFlush (connection);
}

X11ParentWindow::~X11ParentWindow()
{
    if (display == nullptr)
        return;

    auto* connection = static_cast<Display*> (display);
    if (window != 0)
        XDestroyWindow (connection, window);
    XCloseDisplay (connection);
}

void X11ParentWindow::destroyWindow()
{
    if (display == nullptr || window == 0)
        return;

    auto* connection = static_cast<Display*> (display);
    XDestroyWindow (connection, window);
    // Waits until the server has carried out the destruction, so that the window is really gone
    // for other connections when this returns.
    XSync (connection, False);
    window = 0;
}

void X11ParentWindow::resize (int width, int height)
{
    // X does not allow a window of zero width or height, and a negative value would turn into a
    // huge one in the unsigned casts below.
    if (display == nullptr || window == 0 || width <= 0 || height <= 0)
        return;

    auto* connection = static_cast<Display*> (display);
    XResizeWindow (connection, window, static_cast<unsigned> (width), static_cast<unsigned> (height));
    XFlush (connection);
}

void X11ParentWindow::pumpEvents()
{
    if (display == nullptr)
        return;

    auto* connection = static_cast<Display*> (display);
    // The events are read and dropped, which keeps the queue from growing; XPending also sends any
    // requests still buffered.
    while (XPending (connection) > 0)
    {
        XEvent event;
        XNextEvent (connection, &event);
    }
}
} // namespace hosttest
