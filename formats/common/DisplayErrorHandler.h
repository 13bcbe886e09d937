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

    Handlers form a chain by convention only: each hands on to the one it replaced, and whoever
    set one later may still hand errors to this one after it was removed. So this handler can sit
    in the chain at more than one place: each install that finds another handler in front of it
    takes a new place, and remembers what that place hands on to (a stack, newest last). Errors
    that pass through its places nest on the calling thread, the first reaching the newest place,
    so each pass takes the next older link and an error never comes round to a link it has passed.
    A place leaves the chain only when this handler is in front at its removal; while any place may
    still be reached, the library stays loaded for the rest of the process.

    Each copy of the library loaded in a process has a handler and a stack of its own. */
class DisplayErrorHandler
{
public:
    /** Becomes the process's X error handler for the errors of display (JUCE's connection).
        Once at a time. */
    static void install (_XDisplay* display);

    /** Hands the front of the chain back to what this handler replaced there; when another handler
        has come in front meanwhile, leaves the chain as it is (this handler's place in it then
        passes every error on). Keeps the library loaded while a place of this handler's may
        still be called. Nothing when not installed. */
    static void remove();
};
} // namespace cantiflora
