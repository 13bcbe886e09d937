#pragma once

// What the editor benchmarks that drive a deliverable's window from outside share: a temporary
// data folder, a user at the X display (XTest input, screen grabs), and a look for the skin's
// pass among the process's threads. Header-only: the programs that include it link no JUCE.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace editorbench
{
/** A temporary data folder (XDG_DATA_HOME) for the product's settings while it exists. */
class DataFolder
{
public:
    DataFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "cantiflora-bench-XXXXXX").string();
        if (mkdtemp (pattern.data()) != nullptr)
            folder = pattern;
        setenv ("XDG_DATA_HOME", folder.c_str(), 1);
    }

    ~DataFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    DataFolder (const DataFolder&) = delete;
    DataFolder& operator= (const DataFolder&) = delete;

private:
    std::filesystem::path folder;
};

/** The user: a connection of its own to the display, input through XTest, screen grabs. */
class User
{
public:
    User()
        : display (XOpenDisplay (nullptr))
    {
    }

    ~User()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    User (const User&) = delete;
    User& operator= (const User&) = delete;

    bool isValid() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor);
    }

    /** Root coordinates of a point in window. */
    bool locate (unsigned long window, int x, int y, int& rootX, int& rootY)
    {
        Window child = 0;
        return XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child) != 0;
    }

    void moveTo (int rootX, int rootY)
    {
        XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
        XSync (display, False);
    }

    /** A press and a release of the left button; returns once the server has them. */
    void click()
    {
        press();
        release();
    }

    /** The left button down, or up; returns once the server has it. */
    void press() { button (True); }
    void release() { button (False); }

    /** A tap of a key named as XStringToKeysym names it ("Escape"). */
    void tap (const char* key)
    {
        const auto code = XKeysymToKeycode (display, XStringToKeysym (key));
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XSync (display, False);
    }

    /** The screen's pixels in the square of half-width half around (rootX, rootY). */
    std::vector<unsigned long> grab (int rootX, int rootY, int half)
    {
        const int size = 2 * half;
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage (display, DefaultRootWindow (display), rootX - half, rootY - half, static_cast<unsigned> (size), static_cast<unsigned> (size), AllPlanes, ZPixmap);
        if (image == nullptr)
            return pixels;
        pixels.reserve (static_cast<size_t> (size * size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                pixels.push_back (XGetPixel (image, x, y));
        XDestroyImage (image);
        return pixels;
    }

    /** Writes the screen over window as a binary PPM, to find a control's position. */
    void savePpm (unsigned long window, int width, int height, const std::string& path)
    {
        int rootX = 0, rootY = 0;
        if (! locate (window, 0, 0, rootX, rootY))
            return;
        XImage* image = XGetImage (display, DefaultRootWindow (display), rootX, rootY, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return;
        if (FILE* file = std::fopen (path.c_str(), "wb"))
        {
            std::fprintf (file, "P6\n%d %d\n255\n", width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto pixel = XGetPixel (image, x, y);
                    const unsigned char rgb[3] = { static_cast<unsigned char> (pixel >> 16), static_cast<unsigned char> (pixel >> 8), static_cast<unsigned char> (pixel) };
                    std::fwrite (rgb, 1, 3, file);
                }
            std::fclose (file);
        }
        XDestroyImage (image);
    }

private:
    void button (Bool isDown)
    {
        XTestFakeButtonEvent (display, 1, isDown, CurrentTime);
        XSync (display, False);
    }

    Display* display;
};

/** The q-quantile (0 to 1) of values, the nearest of them; 0 for none. */
inline double quantile (std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto index = static_cast<size_t> (q * static_cast<double> (values.size() - 1) + 0.5);
    return values[index];
}

/** True while a thread of the skin's pass ("CantifloraSkin") lives in this process. */
inline bool isSkinDecoding()
{
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::ifstream comm (task.path() / "comm");
        std::string name;
        std::getline (comm, name);
        if (name == "CantifloraSkin")
            return true;
    }
    return false;
}

} // namespace editorbench
