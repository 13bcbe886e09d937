/*
 * Reads window trees, sizes, pixels and drawing reports from the X server over one connection that
 * all probes in the process share. The constructor borrows that connection and asks where the
 * Damage extension's event numbers begin; watchPaints then registers one window, and takePaints
 * empties the event queue into a list of areas. Since the queue is shared and a take removes
 * everything in it, only one probe should be watching at a time. Pictures follow a separate path
 * that needs no Damage extension: grab copies the pixels, and savePng writes what grab returns.
 */
#include "X11EditorProbe.h"

#include "X11ToolErrors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <png.h>

#include <algorithm>

#include <vector>

namespace hosttest
{
namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}

/** One connection for the process's life: a bare X server resets, refusing connections for a
    moment, whenever its last client leaves, as happens between two tests. */
Display* processConnection()
{
    // Opened on the first call and never closed. A failed open is kept as null too, so every later
    // probe finds no display instead of trying again.
    static Display* const connection = [] {
        auto* opened = XOpenDisplay (nullptr);
        ignoreXErrorsOf (opened);
        return opened;
    }();
    return connection;
}

// Opened as the test program starts, so that its errors are kept apart before any plug-in sets
// an error handler of its own over this one.
[[maybe_unused]] Display* const openedAtStart = processConnection();
} // namespace

X11EditorProbe::X11EditorProbe()
{
    auto* connection = processConnection();
    if (connection == nullptr)
        return;

    // Stored before the Damage query, so that on a server without the extension isValid is false
    // while sizes and pictures can still be read.
    display = connection;
    int errorBase = 0;
    if (! XDamageQueryExtension (connection, &damageEventBase, &errorBase))
        damageEventBase = -1;
}

X11EditorProbe::~X11EditorProbe()
{
    if (display == nullptr)
        return;

    // Nothing of this probe's is left waiting on the shared connection for the next one.
    stopWatching();
    // Called for its side effect: it waits for the server and discards the reports that were sent
    // before the watch ended.
    takePaintCount();
}

unsigned long X11EditorProbe::childOf (unsigned long hostWindow)
{
    if (display == nullptr || hostWindow == 0)
        return 0;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    // A zero return means the window could not be read, for instance because it is already gone;
    // the connection's X errors are ignored, so that ends here as 0.
    if (! XQueryTree (asDisplay (display), hostWindow, &root, &parent, &children, &numChildren))
        return 0;

    // The server lists children from the bottom of the stacking order to the top, so this is the
    // lowest one.
    const unsigned long child = numChildren > 0 ? children[0] : 0;
    if (children != nullptr)
        XFree (children);
    return child;
}

void X11EditorProbe::stopWatching()
{
    if (damage != 0)
        XDamageDestroy (asDisplay (display), damage);
    // Cleared so that a second call, such as the destructor's after a new watch failed to start,
    // does not destroy the same object twice.
    damage = 0;
}

std::vector<unsigned long> X11EditorProbe::shownTopLevelWindows()
{
    std::vector<unsigned long> shown;
    if (display == nullptr)
        return shown;

    auto* connection = asDisplay (display);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    if (! XQueryTree (connection, DefaultRootWindow (connection), &root, &parent, &children, &numChildren))
        return shown;

    for (unsigned int i = 0; i < numChildren; ++i)
    {
        XWindowAttributes attributes {};
        // A window can vanish between the tree query and this call; the read then fails and the
        // window is left out.
        if (XGetWindowAttributes (connection, children[i], &attributes) && attributes.map_state == IsViewable)
            shown.push_back (children[i]);
    }
    if (children != nullptr)
        XFree (children);
    return shown;
}

bool X11EditorProbe::isViewable (unsigned long window)
{
    XWindowAttributes attributes {};
    return display != nullptr && window != 0 && XGetWindowAttributes (asDisplay (display), window, &attributes) && attributes.map_state == IsViewable;
}

std::pair<int, int> X11EditorProbe::sizeOf (unsigned long window)
{
    XWindowAttributes attributes {};
    // Callers cannot tell a missing display, a zero window and a vanished one apart: each gives
    // (0, 0).
    if (display == nullptr || window == 0 || ! XGetWindowAttributes (asDisplay (display), window, &attributes))
        return { 0, 0 };
    return { attributes.width, attributes.height };
}

void X11EditorProbe::watchPaints (unsigned long window)
{
    if (! isValid())
        return;

    stopWatching();
    // Raw rectangles make the server report each drawing operation as it happens. The other report
    // levels merge damage and wait for it to be subtracted, which this probe never does.
    damage = XDamageCreate (asDisplay (display), window, XDamageReportRawRectangles);
    XSync (asDisplay (display), False);
    // The result is dropped on purpose: this clears reports left from an earlier watch or caused
    // by starting this one, so counting begins at zero.
    takePaintCount();
}

int X11EditorProbe::takePaintCount()
{
    return static_cast<int> (takePaints().size());
}

std::vector<X11EditorProbe::Area> X11EditorProbe::takePaints()
{
    std::vector<Area> paints;
    if (! isValid())
        return paints;

    auto* connection = asDisplay (display);
    // The round trip brings in the reports the server has already sent. Drawing that the window's
    // owner has not yet passed to the server is not waited for.
    XSync (connection, False);
    while (XPending (connection) > 0)
    {
        XEvent event;
        XNextEvent (connection, &event);
        // Extension events are numbered from a base the server assigns at run time, hence the sum.
        // Events of any other type are removed from the queue and lost.
        if (event.type != damageEventBase + XDamageNotify)
            continue;
        const auto& area = reinterpret_cast<const XDamageNotifyEvent&> (event).area;
        paints.push_back ({ area.x, area.y, area.width, area.height });
    }
    return paints;
}

void X11EditorProbe::exposeArea (unsigned long window, const Area& area)
{
    if (display == nullptr || window == 0)
        return;

    auto* connection = asDisplay (display);
    XEvent event {};
    event.xexpose.type = Expose;
    event.xexpose.display = connection;
    event.xexpose.window = window;
    event.xexpose.x = area.x;
    event.xexpose.y = area.y;
    event.xexpose.width = area.width;
    event.xexpose.height = area.height;
    // Zero tells the owner that no further Expose events follow in this group; many toolkits hold
    // back drawing until they see it.
    event.xexpose.count = 0;
    // With ExposureMask the event goes to the clients that selected Expose on this window. The
    // flush after it only sends the request, so the owner may not have drawn yet when this
    // returns.
    XSendEvent (connection, window, False, ExposureMask, &event);
    XFlush (connection);
}

X11EditorProbe::Picture X11EditorProbe::grab (unsigned long window, bool onScreen)
{
    if (display == nullptr || window == 0)
        return {};

    auto* connection = asDisplay (display);
    XWindowAttributes attributes {};
    // An empty size is turned away here because an image of zero width or height is not a valid
    // request.
    if (! XGetWindowAttributes (connection, window, &attributes) || attributes.width <= 0 || attributes.height <= 0)
        return {};

    // A window's own contents leave what lies above it undefined; the root window holds the screen.
    Window source = window;
    int left = 0;
    int top = 0;
    if (onScreen)
    {
        Window child = 0;
        source = DefaultRootWindow (connection);
        // Finds where the window's top-left corner lies on the root window. A 640 by 480 window at
        // (100, 50) gives left 100 and top 50, so columns 100 to 739 and rows 50 to 529 are read
        // from the screen.
        if (! XTranslateCoordinates (connection, window, source, 0, 0, &left, &top, &child))
            return {};
    }

    // The server refuses an area that is not wholly on the screen, or a window that is not
    // viewable. The error is ignored on this connection, the image comes back null and the picture
    // stays empty.
    XImage* image = XGetImage (connection, source, left, top, static_cast<unsigned> (attributes.width), static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    Picture picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    const auto width = static_cast<std::size_t> (attributes.width);
    const auto height = static_cast<std::size_t> (attributes.height);
    picture.rgb.resize (width * height * 3);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
        {
            // The shifts expect red, green and blue in bits 16 to 23, 8 to 15 and 0 to 7: a pixel
            // of 0x336699 is stored as the bytes 0x33, 0x66, 0x99.
            const auto pixel = XGetPixel (image, static_cast<int> (x), static_cast<int> (y));
            auto* out = &picture.rgb[(y * width + x) * 3];
            out[0] = static_cast<unsigned char> ((pixel & image->red_mask) >> 16);
            out[1] = static_cast<unsigned char> ((pixel & image->green_mask) >> 8);
            out[2] = static_cast<unsigned char> (pixel & image->blue_mask);
        }
    XDestroyImage (image);
    return picture;
}

int X11EditorProbe::Picture::pixelsDifferentFrom (const Picture& other) const
{
    // Pixels of different sizes cannot be paired, so both pictures count in full: 10 by 10 against
    // 20 by 5 gives 200, although each holds 100 pixels.
    if (width != other.width || height != other.height)
        return width * height + other.width * other.height;

    int count = 0;
    // Steps by whole pixels, so one that differs in all three bytes still counts once. Equal sizes
    // keep the reads of other.rgb in range, provided rgb holds width * height * 3 bytes in both.
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        count += std::equal (rgb.begin() + static_cast<std::ptrdiff_t> (i), rgb.begin() + static_cast<std::ptrdiff_t> (i + 3), other.rgb.begin() + static_cast<std::ptrdiff_t> (i)) ? 0 : 1;
    return count;
}

bool X11EditorProbe::savePng (unsigned long window, const std::string& path, bool onScreen)
{
    const auto picture = grab (window, onScreen);
    // An empty picture is grab's sign of failure; returning here leaves any file already at path
    // untouched.
    if (picture.rgb.empty())
        return false;

    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32> (picture.width);
    png.height = static_cast<png_uint_32> (picture.height);
    png.format = PNG_FORMAT_RGB;
    // The row stride matches grab's packed rows, without padding: a width of 640 gives 1920. The
    // zero before the data asks for no conversion to 8 bits, as the samples already are.
    return png_image_write_to_file (&png, path.c_str(), 0, picture.rgb.data(), static_cast<png_int_32> (picture.width * 3), nullptr) != 0;
}
} // namespace hosttest
