/*
 * Creates a fixed set of atoms on the X server and then holds its connection open. Atoms last
 * until the server resets, which a bare server does when its last client leaves, so the object
 * must outlive the programs that rely on them.
 */
#include "X11WindowManagerAtoms.h"

#include <X11/Xlib.h>

namespace hosttest
{
namespace
{
const char* const windowManagerAtoms[] = { "WM_PROTOCOLS",
                                           "WM_TAKE_FOCUS",
                                           "WM_DELETE_WINDOW",
                                           "WM_CHANGE_STATE",
                                           "WM_STATE",
                                           "_NET_WM_PING",
                                           "_NET_WM_WINDOW_TYPE",
                                           "_NET_WM_WINDOW_TYPE_NORMAL",
                                           "_NET_WM_WINDOW_TYPE_COMBO",
                                           "_NET_WM_STATE",
                                           "_NET_WM_STATE_HIDDEN",
                                           "_NET_WM_STATE_SKIP_TASKBAR",
                                           "_NET_WM_STATE_ABOVE",
                                           "_NET_WM_STATE_FULLSCREEN",
                                           "_NET_FRAME_EXTENTS",
                                           "_NET_WORKAREA",
                                           "_NET_WM_ALLOWED_ACTIONS",
                                           "_MOTIF_WM_HINTS" };
} // namespace

X11WindowManagerAtoms::X11WindowManagerAtoms()
{
    auto* connection = XOpenDisplay (nullptr);
    if (connection == nullptr)
        return;

    // False means the atom is created when it does not exist yet; True would only look it up.
    // Names that are already known keep their atoms, so several of these objects can exist
    // together.
    for (const auto* name : windowManagerAtoms)
        XInternAtom (connection, name, False);
    XSync (connection, False);
    display = connection;
}

X11WindowManagerAtoms::~X11WindowManagerAtoms()
{
    // Null when the display could not be opened; in that case no atoms were made either.
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}
} // namespace hosttest
