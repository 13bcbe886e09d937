#include "DisplayErrorHandler.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <atomic>

namespace cantiflora
{
namespace
{
using ErrorHandler = int (*) (Display*, XErrorEvent*);

std::atomic<Display*> ownDisplay { nullptr };
std::atomic<ErrorHandler> replacedHandler { nullptr };
std::atomic<bool> isInstalled { false };

int handleError (Display* display, XErrorEvent* event)
{
    if (display == ownDisplay.load())
        return 0;

    const auto replaced = replacedHandler.load();
    return replaced != nullptr ? replaced (display, event) : 0;
}

/** Keeps this library in the process until it ends, whatever the host unloads. */
void keepLibraryLoaded()
{
    Dl_info library {};
    if (dladdr (reinterpret_cast<void*> (&handleError), &library) != 0 && library.dli_fname != nullptr)
        dlopen (library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace

void DisplayErrorHandler::install (_XDisplay* display)
{
    if (display == nullptr || isInstalled.exchange (true))
        return;

    ownDisplay.store (display);
    replacedHandler.store (XSetErrorHandler (handleError));
}

void DisplayErrorHandler::remove()
{
    if (! isInstalled.exchange (false))
        return;

    const auto current = XSetErrorHandler (replacedHandler.load());
    if (current != handleError)
    {
        XSetErrorHandler (current);
        keepLibraryLoaded();
    }
    ownDisplay.store (nullptr);
}
} // namespace cantiflora
