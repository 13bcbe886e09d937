#pragma once

#include <string>
#include <utility>
#include <vector>

/** What a person would see of an editor on the (virtual) X display, looked at from outside the
    plug-in over a connection of the test's own: the plug-in's window inside the host's, the paints
    that reach the screen (X Damage), and the picture (written as a PNG). */
namespace hosttest
{
class X11EditorProbe
{
public:
    X11EditorProbe();
    ~X11EditorProbe();

    X11EditorProbe (const X11EditorProbe&) = delete;
    X11EditorProbe& operator= (const X11EditorProbe&) = delete;

    bool isValid() const { return display != nullptr && damageEventBase >= 0; }

    /** The first child window of hostWindow (the plug-in's own window); 0 when there is none. */
    unsigned long childOf (unsigned long hostWindow);

    /** The windows shown on the screen's top level now (mapped children of the root window), in
        stacking order: the hosts' windows and any window of its own that a plug-in put up. */
    std::vector<unsigned long> shownTopLevelWindows();

    /** True when window and all its ancestors are mapped, so it is on the screen. */
    bool isViewable (unsigned long window);

    /** The width and height of window as the X server has it; (0, 0) when it could not be read. */
    std::pair<int, int> sizeOf (unsigned long window);

    /** An area of a window, in its pixels from its top-left corner. */
    struct Area
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;

        bool operator== (const Area& other) const { return x == other.x && y == other.y && width == other.width && height == other.height; }
        bool contains (const Area& other) const { return x <= other.x && y <= other.y && other.x + other.width <= x + width && other.y + other.height <= y + height; }
    };

    /** Starts counting the drawing done to window from now on (again when called again). */
    void watchPaints (unsigned long window);
    /** Drawing operations that reached the watched window since watchPaints or the last take. */
    int takePaintCount();
    /** The areas those drawing operations covered, in the order they reached the window. */
    std::vector<Area> takePaints();

    /** Tells window's owner that area of it has come into view and must be drawn again, as the X
        server does when it uncovers part of a window (an Expose event); the window's pixels stay
        as they are until the owner draws them. */
    void exposeArea (unsigned long window, const Area& area);

    /** What a window shows: width by height pixels of three bytes (red, green, blue), row by row. */
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgb;

        /** Pixels that differ (every pixel of both when the sizes differ). */
        int pixelsDifferentFrom (const Picture& other) const;
    };

    /** What window shows now; an empty picture when it could not be taken. onScreen as for savePng. */
    Picture grab (unsigned long window, bool onScreen = false);

    /** Writes what window shows as an RGB PNG file; false when it could not. With onScreen, the
        screen over the window's area is written, windows above it included (a question the editor
        opens in a window of its own). */
    bool savePng (unsigned long window, const std::string& path, bool onScreen = false);

private:
    void stopWatching();

    void* display = nullptr;
    int damageEventBase = -1;
    unsigned long damage = 0;
};
} // namespace hosttest
