// In the test programs that open JUCE's windows in their own process, the test process is the host
// of those windows and, like a host, sets an X error handler. Several test programs share one
// virtual display, and a window of another program (which JUCE meets as the input focus, say) can
// go between JUCE's learning of it and its asking after it (XQueryTree). Xlib's own handler would
// end the test program for that BadWindow; this one passes over it and hands every other error on
// to the handler it replaced.
#include <X11/Xlib.h>

namespace
{
XErrorHandler replacedHandler = nullptr;

int passOverGoneWindows (Display* display, XErrorEvent* event)
{
    if (event->error_code == BadWindow)
        return 0;
    return replacedHandler != nullptr ? replacedHandler (display, event) : 0;
}

const bool isInstalled = [] {
    replacedHandler = XSetErrorHandler (passOverGoneWindows);
    return true;
}();
} // namespace
