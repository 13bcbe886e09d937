#pragma once

namespace hosttest
{
/** A user's hand on the (virtual) X display's pointer, played through XTest over a connection of
    the test's own: the server takes its moves and buttons as the real device's, with the live
    button state that goes with them. */
class XTestHand
{
public:
    XTestHand();
    ~XTestHand();

    XTestHand (const XTestHand&) = delete;
    XTestHand& operator= (const XTestHand&) = delete;

    bool isValid() const { return display != nullptr; }

    /** True when window is mapped and on the screen, so that the pointer's events reach it. */
    bool isViewable (unsigned long window);

    /** Moves the pointer to x, y of window; returns once the server has done it. */
    bool moveTo (unsigned long window, int x, int y);

    /** Presses or releases button (1 left, 3 right); returns once the server has sent the event on. */
    void button (int button, bool down);

    /** A tap, as a touchpad plays one: button pressed and released in one go, both sent by one
        flush, so that the release is on the server before a window can handle the press. Returns
        once the server has sent both events on. */
    void tap (int button);

private:
    void* display = nullptr;
};
} // namespace hosttest
