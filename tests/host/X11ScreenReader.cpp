/*
 * Copies a rectangle of a window from the X server and packs each pixel into one number. All
 * readers share a connection that is opened once and never closed, so a reader owns nothing and
 * needs no destructor.
 */
#include "X11ScreenReader.h"

#include "X11ToolErrors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace hosttest
{
namespace
{
/** One connection for the process's life, as the editor probe keeps one: a bare X server resets
    whenever its last client leaves. */
Display* processConnection()
{
    static Display* const connection = [] {
        auto* opened = XOpenDisplay (nullptr);
        ignoreXErrorsOf (opened);
        return opened;
    }();
    return connection;
}
} // namespace

X11ScreenReader::X11ScreenReader()
    : display (processConnection())
{
}

std::vector<std::uint32_t> X11ScreenReader::pixels (unsigned long window, int x, int y, int width, int height)
{
    auto* connection = static_cast<Display*> (display);
    if (connection == nullptr || window == 0 || width <= 0 || height <= 0)
        return {};

    // The rectangle must lie wholly inside the window's visible extent on the screen; otherwise
    // the server reports an error, which is ignored here, and the null image gives an empty
    // result.
    XImage* image = XGetImage (connection, window, x, y, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    std::vector<std::uint32_t> result;
    result.reserve (static_cast<std::size_t> (width * height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const auto pixel = XGetPixel (image, column, row);
            // Red is moved down to a plain byte and up again below, so 0x336699 yields 0x33, 0x66
            // and 0x99 and is packed as 0x336699.
            const auto red = (pixel & image->red_mask) >> 16;
            const auto green = (pixel & image->green_mask) >> 8;
            const auto blue = pixel & image->blue_mask;
            result.push_back (static_cast<std::uint32_t> ((red << 16) | (green << 8) | blue));
        }
    XDestroyImage (image);
    return result;
}
} // namespace hosttest
