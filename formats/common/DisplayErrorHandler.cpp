#include "DisplayErrorHandler.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <array>
#include <atomic>

namespace cantiflora
{
namespace
{
using ErrorHandler = int (*) (Display*, XErrorEvent*);

/** More places than a process makes in practice; an install beyond them leaves the chain alone. */
constexpr int maxPlaces = 16;

std::atomic<Display*> ownDisplay { nullptr };
std::atomic<bool> isInstalled { false };

/** What each of this handler's places in the chain hands on to, oldest first. Entries are written
    before the count that shows them and stay valid after it shrinks, so an error on another thread
    always finds a handler there. */
std::array<std::atomic<ErrorHandler>, maxPlaces> handedOnTo {};
std::atomic<int> numPlaces { 0 };

/** How many of this handler's places the error now being reported on this thread has passed. */
thread_local int placesPassed = 0;

int handleError (Display* display, XErrorEvent* event)
{
    if (display == ownDisplay.load())
        return 0;

    const int place = numPlaces.load() - 1 - placesPassed;
    if (place < 0)
        return 0;
    const auto next = handedOnTo[static_cast<size_t> (place)].load();
    if (next == nullptr)
        return 0;

    ++placesPassed;
    const int result = next (display, event);
    --placesPassed;
    return result;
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
    const auto replaced = XSetErrorHandler (handleError);
    if (replaced == handleError)
        return; // Already in front, at a place left from before: it hands on as it did.

    const int places = numPlaces.load();
    if (places == maxPlaces)
    {
        XSetErrorHandler (replaced);
        return;
    }
    handedOnTo[static_cast<size_t> (places)].store (replaced);
    numPlaces.store (places + 1);
}

void DisplayErrorHandler::remove()
{
    if (! isInstalled.exchange (false))
        return;

    const int places = numPlaces.load();
    if (places > 0)
    {
        const auto front = XSetErrorHandler (handedOnTo[static_cast<size_t> (places - 1)].load());
        if (front == handleError)
            numPlaces.store (places - 1);
        else
            XSetErrorHandler (front); // Another handler came in front and may hand on to this one.
    }

    if (numPlaces.load() > 0)
        keepLibraryLoaded();
    ownDisplay.store (nullptr);
}
} // namespace cantiflora
