#include "OpenGLAvailability.h"

#include <juce_core/juce_core.h>

#include <GL/glx.h>
#include <GL/glxext.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace OpenGLAvailability
{
namespace
{
/** Xlib's converter of an error from the wire; the last argument is the wire's xError. */
using WireToError = Bool (*) (Display*, XErrorEvent*, void*);

/** Tells Xlib, for an error of the probe's connection, that it goes to no handler. */
Bool dropsTheError (Display*, XErrorEvent*, void*)
{
    return False;
}

/** The Xlib functions the probe calls: the X client library is loaded at run time, as the
    framework does it. */
struct Xlib
{
    Xlib()
    {
        if (! library.open ("libX11.so.6"))
            return;
        openDisplay = reinterpret_cast<Display* (*)(const char*)> (library.getFunction ("XOpenDisplay"));
        closeDisplay = reinterpret_cast<int (*) (Display*)> (library.getFunction ("XCloseDisplay"));
        defaultScreen = reinterpret_cast<int (*) (Display*)> (library.getFunction ("XDefaultScreen"));
        freeData = reinterpret_cast<int (*) (void*)> (library.getFunction ("XFree"));
        queryExtension = reinterpret_cast<Bool (*) (Display*, const char*, int*, int*, int*)> (library.getFunction ("XQueryExtension"));
        setWireToError = reinterpret_cast<WireToError (*) (Display*, int, WireToError)> (library.getFunction ("XESetWireToError"));
    }

    bool isComplete() const
    {
        return openDisplay != nullptr && closeDisplay != nullptr && defaultScreen != nullptr && freeData != nullptr && queryExtension != nullptr && setWireToError != nullptr;
    }

    bool hasExtension (Display* display, const char* name) const
    {
        int opcode = 0, eventBase = 0, errorBase = 0;
        return queryExtension (display, name, &opcode, &eventBase, &errorBase) != 0;
    }

    juce::DynamicLibrary library;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    int (*defaultScreen) (Display*) = nullptr;
    int (*freeData) (void*) = nullptr;
    Bool (*queryExtension) (Display*, const char*, int*, int*, int*) = nullptr;
    WireToError (*setWireToError) (Display*, int, WireToError) = nullptr;
};

/** True when Mesa, asked about this display, would draw on the processor without loading a
    driver to say so: Mesa renders through a graphics device only over DRI3 or DRI2, and NVIDIA's
    own GLX goes without them. A driver named in the environment is left to be asked. */
bool isSoftwareWithoutAsking (const Xlib& xlib, Display* display)
{
    if (std::getenv ("MESA_LOADER_DRIVER_OVERRIDE") != nullptr || std::getenv ("GALLIUM_DRIVER") != nullptr)
        return false;
    return ! xlib.hasExtension (display, "DRI3") && ! xlib.hasExtension (display, "DRI2") && ! xlib.hasExtension (display, "NV-GLX");
}

bool hasFrameBufferConfig (const Xlib& xlib, Display* display)
{
    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
    int count = 0;
    auto* configs = glXChooseFBConfig (display, xlib.defaultScreen (display), attributes, &count);
    if (configs != nullptr)
        xlib.freeData (configs);
    return configs != nullptr && count > 0;
}

/** Mesa's answer for the display's renderer, which needs no context. */
DisplayRenderer askMesa (const Xlib& xlib, Display* display)
{
    const int screen = xlib.defaultScreen (display);
    const char* extensions = glXQueryExtensionsString (display, screen);
    using QueryString = const char* (*)(Display*, int, int, int);
    using QueryInteger = Bool (*) (Display*, int, int, int, unsigned int*);
    const auto queryString = reinterpret_cast<QueryString> (glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXQueryRendererStringMESA")));
    const auto queryInteger = reinterpret_cast<QueryInteger> (glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXQueryRendererIntegerMESA")));
    if (extensions == nullptr || std::strstr (extensions, "GLX_MESA_query_renderer") == nullptr || queryString == nullptr || queryInteger == nullptr)
        return { Renderer::hardware, {} };

    DisplayRenderer answer { Renderer::hardware, {} };
    if (const char* device = queryString (display, screen, 0, GLX_RENDERER_DEVICE_ID_MESA))
        answer.name = device;
    unsigned int isAccelerated = 1;
    const bool saysAccelerated = queryInteger (display, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &isAccelerated) == 0 || isAccelerated != 0;
    if (! saysAccelerated || isSoftwareRendererName (answer.name))
        answer.renderer = Renderer::software;
    return answer;
}
} // namespace

DisplayRenderer askDisplay()
{
    const Xlib xlib;
    if (! xlib.isComplete())
        return {};
    auto* display = xlib.openDisplay (nullptr);
    if (display == nullptr)
        return {};
    // The connection is the probe's alone: none of its errors may reach the host's handler, or
    // Xlib's, which ends the process. The hooks go with the connection.
    for (int code = 1; code <= 255; ++code)
        xlib.setWireToError (display, code, dropsTheError);

    DisplayRenderer answer;
    int errorBase = 0, eventBase = 0;
    if (glXQueryExtension (display, &errorBase, &eventBase) == 0)
        answer = {};
    else if (isSoftwareWithoutAsking (xlib, display))
        answer = { Renderer::software, {} };
    else if (hasFrameBufferConfig (xlib, display))
        answer = askMesa (xlib, display);
    xlib.closeDisplay (display);
    return answer;
}

Renderer displayRenderer()
{
    static const Renderer renderer = askDisplay().renderer;
    return renderer;
}

bool canPaintInHardware()
{
    return displayRenderer() == Renderer::hardware;
}

bool isSoftwareRendererName (std::string_view name)
{
    static constexpr std::array<std::string_view, 7> softwareNames { "llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe", "swiftshader", "basic render driver" };
    std::string lower (name);
    std::transform (lower.begin(), lower.end(), lower.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return std::any_of (softwareNames.begin(), softwareNames.end(), [&lower] (std::string_view software) { return lower.find (software) != std::string::npos; });
}
} // namespace OpenGLAvailability
