// Xlib apart from JUCE and GoogleTest, whose names its macros would clash with.
#include "X11CloseRequest.h"

#include <X11/Xlib.h>

namespace standalonetest
{
namespace
{
// Xlib's own handler ends the process on any error; a window gone meanwhile is no error here.
bool requestFailed = false;

int noteError (Display*, XErrorEvent*)
{
    requestFailed = true;
    return 0;
}
} // namespace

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
    requestFailed = false;
    const auto previousHandler = XSetErrorHandler (noteError);
    XSendEvent (display, windowId, False, NoEventMask, &event);
    XSync (display, False); // the server's answer, while the handler above is set
    XSetErrorHandler (previousHandler);
    XCloseDisplay (display);
    return ! requestFailed;
}
} // namespace standalonetest
