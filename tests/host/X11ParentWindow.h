#pragma once

/** A plain X11 top-level window that a test host hands to a plug-in editor as its parent. */
namespace hosttest
{
class X11ParentWindow
{
public:
    X11ParentWindow (int width, int height);
    ~X11ParentWindow();

    X11ParentWindow (const X11ParentWindow&) = delete;
    X11ParentWindow& operator= (const X11ParentWindow&) = delete;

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
