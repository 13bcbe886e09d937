#pragma once

// What reaches the screen inside a window (X Damage), watched over a connection of its own: how
// much of the window has been drawn since a moment, and by how many drawings. Drawing into a
// window inside it (the OpenGL context's own window) counts for it too. Header-only, so that the
// programs that drive a deliverable from outside link no JUCE.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

namespace editorbench
{
class ScreenDamage
{
public:
    ScreenDamage()
        : display (XOpenDisplay (nullptr))
    {
        int errorBase = 0;
        if (display != nullptr && ! XDamageQueryExtension (display, &eventBase, &errorBase))
            eventBase = -1;
    }

    ~ScreenDamage()
    {
        unwatch();
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ScreenDamage (const ScreenDamage&) = delete;
    ScreenDamage& operator= (const ScreenDamage&) = delete;

    bool isValid() const { return display != nullptr && eventBase >= 0; }

    /** Watches window from now on, with nothing drawn yet. */
    void watch (unsigned long window)
    {
        unwatch();
        damage = XDamageCreate (display, window, XDamageReportRawRectangles);
        XSync (display, False);
        restart();
    }

    /** Forgets what was drawn so far: the drawings that have arrived are read and dropped. */
    void restart()
    {
        take (0);
        if (drawn != nullptr)
            XDestroyRegion (drawn);
        drawn = XCreateRegion();
        count = 0;
    }

    /** Reads the drawings that have arrived, waiting up to timeoutMs for one when none has. */
    void take (int timeoutMs)
    {
        if (XPending (display) == 0)
        {
            pollfd connection { ConnectionNumber (display), POLLIN, 0 };
            poll (&connection, 1, timeoutMs);
        }
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type != eventBase + XDamageNotify)
                continue;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&> (event);
            XRectangle area = notify.area;
            if (drawn != nullptr)
                XUnionRectWithRegion (&area, drawn, drawn);
            ++count;
        }
    }

    /** True when the drawings since the last restart cover the area at the window's origin. */
    bool covers (int width, int height) const
    {
        return drawn != nullptr && XRectInRegion (drawn, 0, 0, static_cast<unsigned> (width), static_cast<unsigned> (height)) == RectangleIn;
    }

    /** Drawings that reached the window since the last restart. */
    int drawings() const { return count; }

    /** Stops watching; called before the watched window goes, or X reports the watch gone. */
    void unwatch()
    {
        if (damage != 0)
        {
            XDamageDestroy (display, damage);
            XSync (display, False);
            damage = 0;
        }
        if (drawn != nullptr)
        {
            XDestroyRegion (drawn);
            drawn = nullptr;
        }
    }

private:
    Display* display;
    int eventBase = -1;
    Damage damage = 0;
    Region drawn = nullptr;
    int count = 0;
};
} // namespace editorbench
