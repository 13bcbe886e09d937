#pragma once

/** A plain X11 top-level window that a test host hands to a plug-in editor as its parent. */
namespace hosttest
{
class X11ParentWindow
{
public:
    /** With preparesXlib, first calls prepareXlib; a host that leaves Xlib as it is passes
        false. */
    X11ParentWindow (int width, int height, bool preparesXlib = true);
    ~X11ParentWindow();

    X11ParentWindow (const X11ParentWindow&) = delete;
    X11ParentWindow& operator= (const X11ParentWindow&) = delete;

    /** Prepares Xlib for threads and keeps X errors from ending the process, once per process,
        as most hosts do before they load any plug-in. */
    static void prepareXlib();

    bool isValid() const { return window != 0; }
    unsigned long handle() const { return window; }
    /** Destroys the X11 window now; the connection stays until the object goes. */
    void destroyWindow();
    /** Gives the window a new size. */
    void resize (int width, int height);
    /** Handles pending X events of this connection. */
    void pumpEvents();

private:
    void* display = nullptr;
    unsigned long window = 0;
};
} // namespace hosttest
