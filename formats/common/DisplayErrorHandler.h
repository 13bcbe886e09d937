#pragma once

struct _XDisplay;

namespace cantiflora
{
/** Keeps an X error on JUCE's own display connection from ending the host.

    Xlib reports a failed request to one error handler for the whole process, and one of Xlib's
    own ends the process when the host has set none. JUCE's windows make such requests in the
    normal run of things: a host that destroys its window while the editor is still open leaves
    JUCE's events and calls naming windows that are gone. This handler ignores the errors of JUCE's
    connection and hands every other on to the handler it replaced, so that the host's own
    connections fare as before.

    Above all, install has Xlib itself drop every error of JUCE's connection before it reads the
    process's handler (a hook of that connection's own, XESetWireToError, which goes with it when
    JUCE closes it). Those errors therefore reach no handler at all, whoever is in front of the
    chain: a host's error trap around the plug-in's making that puts its old handler back, or two
    copies of the library whose organs take turns until this handler's places run out, leave the
    editor's errors as harmless as before. The chain below keeps the errors of every other
    connection going where they went, as it did before the hook.

    Handlers form a chain by convention only: each hands on to the one it replaced, and whoever
    set one later may still hand errors to this one after it was removed. So this handler takes a
    place in the chain at each install, and each place is a function of its own that always hands
    on to the same handler, the one it replaced when it first came in front: whoever still holds a
    place gets from it what it got when it took it. A place leaves the chain only when it is in
    front at its removal, the front going back to what it replaced; otherwise it stays in the
    chain, passing every error on, and the library stays loaded for the rest of the process. An
    install that replaces a handler some place already hands on to takes that place again, so
    however often the host sets and puts back handlers around the organs' lifetimes, the places
    are as many as the different handlers this one ever replaced (at most 32 can be left in the
    chain at once). A handler put back out of turn reaches what it reached when it was set: an
    older copy's place that another copy or the host set a handler over, for one, still hands on
    to that handler, not to one set later.

    Each install and removal reads and sets the process's handler in one step, under the lock
    Xlib's own XSetErrorHandler takes: an X error that another thread gets meanwhile reaches
    either the handler being replaced or the new one, which hands on to it.

    What no chain built by convention can avoid: a handler that someone puts back out of turn
    brings back the chain as it stood when that handler was set. The handlers set after it are
    skipped, although their owners may still count on them, and the ones it hands on to are
    called, although their owners may have removed them (a place of this handler's that left the
    chain then hands on to what it replaced, which may itself be gone). A removed handler whose
    code was unloaded ends the process when reached; so this library stays loaded while a place
    of its own may still be reached.

    Each copy of the library loaded in a process has places of its own. */
class DisplayErrorHandler
{
public:
    /** Has Xlib drop every error of display (JUCE's connection) for as long as it stays open, and
        becomes the process's X error handler. Once at a time. */
    static void install (_XDisplay* display);

    /** Hands the front of the chain back to what this handler's place replaced there; when
        another handler has come in front meanwhile, leaves the chain as it is (the place then
        passes every error on) and keeps the library loaded. Nothing when not installed. */
    static void remove();
};
} // namespace cantiflora
