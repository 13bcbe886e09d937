#pragma once

namespace hosttest
{
/** The display as a desktop's window manager leaves it for the programs that start later: the
    atoms of the window-manager conventions made. A bare X server (Xvfb) lacks them, and a plug-in
    window that names one (JUCE's, for the window protocols and states) makes an X error there,
    which ends a host that keeps Xlib's own error handler. Holds a connection of its own while it
    lives, so that the server keeps them. */
class X11WindowManagerAtoms
{
public:
    X11WindowManagerAtoms();
    ~X11WindowManagerAtoms();

    X11WindowManagerAtoms (const X11WindowManagerAtoms&) = delete;
    X11WindowManagerAtoms& operator= (const X11WindowManagerAtoms&) = delete;

private:
    void* display = nullptr;
};
} // namespace hosttest
