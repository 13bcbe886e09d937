#include "VirtualDisplay.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace controlstest
{
VirtualDisplay::VirtualDisplay()
{
    static const bool prepared = [] {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;

        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE" })
            XInternAtom (display, name, False);

        // Kept open for the process's life: a bare X server resets, forgetting its atoms, when
        // its last client leaves.
        return true;
    }();
    (void)prepared;
}
} // namespace controlstest
