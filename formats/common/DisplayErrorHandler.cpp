#include "DisplayErrorHandler.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

#include <dlfcn.h>

#include <X11/Xlib.h>
// Xlib's process-wide error handler and the lock XSetErrorHandler swaps it under. The header
// defines min and max as macros, so it comes after the standard headers.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace cantiflora
{
namespace
{
using ErrorHandler = int (*) (Display*, XErrorEvent*);

/** Where a place stands. Read and changed only under Xlib's global lock. */
enum class PlaceState
{
    unused,
    /** In the chain for the install now in force. */
    installed,
    /** Removed while another handler was in front of it: it may still be reached. */
    leftInTheChain,
    /** Removed from the front: only a handler put back out of turn reaches it. */
    removed
};

/** More places than can be left in the chain at once in practice; an install that finds none
    free leaves the chain alone. */
constexpr std::size_t maxPlaces = 32;

std::atomic<Display*> ownDisplay { nullptr };
std::atomic<bool> isInstalled { false };

/** What each place hands on to. Written before the place first comes in front and then only
    while nothing can reach it. */
std::array<std::atomic<ErrorHandler>, maxPlaces> handedOnTo {};
std::array<PlaceState, maxPlaces> placeStates {};
/** The place of the install now in force. */
std::size_t installedPlace = 0;

template <std::size_t place>
int handleErrorAt (Display* display, XErrorEvent* event)
{
    if (display == ownDisplay.load())
        return 0;

    const auto next = handedOnTo[place].load();
    return next != nullptr ? next (display, event) : 0;
}

template <std::size_t... place>
constexpr std::array<ErrorHandler, maxPlaces> makePlaces (std::index_sequence<place...>)
{
    return { &handleErrorAt<place>... };
}

/** Xlib's answer, for an error of the connection it is set on, to whether the error goes on to the
    process's handler: never. Runs on the thread that reads the connection, under its lock. */
Bool dropsTheError (Display*, XErrorEvent*, xError*)
{
    return False;
}

/** Has Xlib drop every error of display before it reads the process's handler: the core
    protocol's codes and every extension's (1 to 255). The hook belongs to the connection and goes
    when it closes, so no handler the host sets or puts back, in any order, comes between. */
void dropEveryErrorOf (Display* display)
{
    for (int code = 1; code <= 255; ++code)
        XESetWireToError (display, code, dropsTheError);
}

/** The function of each place. */
constexpr std::array<ErrorHandler, maxPlaces> places = makePlaces (std::make_index_sequence<maxPlaces>());

/** Runs change while holding the lock under which XSetErrorHandler reads and sets the process's
    handler, so that no other thread sets one meanwhile. Xlib reports an error by calling the
    handler it reads, without that lock. */
template <typename Change>
void withTheHandlerHeld (Change&& change)
{
    if (_XLockMutex_fn != nullptr)
        _XLockMutex_fn (_Xglobal_lock);
    change();
    if (_XUnlockMutex_fn != nullptr)
        _XUnlockMutex_fn (_Xglobal_lock);
}

/** The process's handler now, as XSetErrorHandler would return it. Under the lock. */
ErrorHandler currentHandler()
{
    return _XErrorFunction != nullptr ? _XErrorFunction : _XDefaultError;
}

/** Makes handler the process's handler, after everything written before. Under the lock. */
void setCurrentHandler (ErrorHandler handler)
{
    __atomic_store_n (&_XErrorFunction, handler, __ATOMIC_RELEASE);
}

/** The place whose function handler is; maxPlaces when none. */
std::size_t placeOf (ErrorHandler handler)
{
    for (std::size_t place = 0; place < maxPlaces; ++place)
        if (places[place] == handler)
            return place;
    return maxPlaces;
}

/** The place to put in front of replaced: one that already hands on to it, or else one unused,
    or else one removed; maxPlaces when every place is left in the chain. Under the lock. */
std::size_t placeInFrontOf (ErrorHandler replaced)
{
    for (std::size_t place = 0; place < maxPlaces; ++place)
        if (placeStates[place] != PlaceState::unused && handedOnTo[place].load() == replaced)
            return place;
    for (const auto wanted : { PlaceState::unused, PlaceState::removed })
        for (std::size_t place = 0; place < maxPlaces; ++place)
            if (placeStates[place] == wanted)
                return place;
    return maxPlaces;
}

/** Keeps this library in the process until it ends, whatever the host unloads. */
void keepLibraryLoaded()
{
    Dl_info library {};
    if (dladdr (reinterpret_cast<void*> (places[0]), &library) != 0 && library.dli_fname != nullptr)
        dlopen (library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace

void DisplayErrorHandler::install (_XDisplay* display)
{
    if (display == nullptr || isInstalled.exchange (true))
        return;

    dropEveryErrorOf (display);
    ownDisplay.store (display);
    bool isInChain = false;
    withTheHandlerHeld ([&isInChain] {
        const auto replaced = currentHandler();
        if (const auto inFront = placeOf (replaced); inFront < maxPlaces)
        {
            // A place of this handler's that was put back in front: it hands on as it did.
            installedPlace = inFront;
        }
        else
        {
            installedPlace = placeInFrontOf (replaced);
            if (installedPlace == maxPlaces)
                return;
            handedOnTo[installedPlace].store (replaced);
            setCurrentHandler (places[installedPlace]);
        }
        placeStates[installedPlace] = PlaceState::installed;
        isInChain = true;
    });

    if (! isInChain)
    {
        ownDisplay.store (nullptr);
        isInstalled.store (false);
    }
}

void DisplayErrorHandler::remove()
{
    if (! isInstalled.exchange (false))
        return;

    bool isLeftInTheChain = false;
    withTheHandlerHeld ([&isLeftInTheChain] {
        if (currentHandler() == places[installedPlace])
        {
            setCurrentHandler (handedOnTo[installedPlace].load());
            placeStates[installedPlace] = PlaceState::removed;
        }
        else
        {
            // Another handler came in front and may hand on to this place.
            placeStates[installedPlace] = PlaceState::leftInTheChain;
            isLeftInTheChain = true;
        }
    });

    if (isLeftInTheChain)
        keepLibraryLoaded();
    ownDisplay.store (nullptr);
}
} // namespace cantiflora
