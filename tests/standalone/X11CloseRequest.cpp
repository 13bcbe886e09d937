// Xlib apart from JUCE and GoogleTest, whose names its macros would clash with.
#include "X11CloseRequest.h"

#include <X11/Xlib.h>

namespace standalonetest
{
bool sendCloseRequest (unsigned long windowId)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = windowId;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, windowId, False, NoEventMask, &event);
    XFlush (display);
    XCloseDisplay (display);
    return true;
}
} // namespace standalonetest
