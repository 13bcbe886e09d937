#include "OpenGLAvailability.h"

#include <juce_core/juce_core.h>

#include <GL/glx.h>

namespace OpenGLAvailability
{
bool canCreateContext()
{
    // The X client library is loaded at run time, as the framework does it.
    juce::DynamicLibrary x11;
    if (! x11.open ("libX11.so.6"))
        return false;
    const auto openDisplay = reinterpret_cast<Display* (*)(const char*)> (x11.getFunction ("XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<int (*) (Display*)> (x11.getFunction ("XCloseDisplay"));
    const auto defaultScreen = reinterpret_cast<int (*) (Display*)> (x11.getFunction ("XDefaultScreen"));
    const auto freeData = reinterpret_cast<int (*) (void*)> (x11.getFunction ("XFree"));
    if (openDisplay == nullptr || closeDisplay == nullptr || defaultScreen == nullptr || freeData == nullptr)
        return false;

    auto* display = openDisplay (nullptr);
    if (display == nullptr)
        return false;

    int errorBase = 0, eventBase = 0;
    bool available = glXQueryExtension (display, &errorBase, &eventBase) != 0;
    if (available)
    {
        const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
        int count = 0;
        auto* configs = glXChooseFBConfig (display, defaultScreen (display), attributes, &count);
        available = configs != nullptr && count > 0;
        if (configs != nullptr)
            freeData (configs);
    }
    closeDisplay (display);
    return available;
}
} // namespace OpenGLAvailability
