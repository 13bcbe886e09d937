#pragma once

struct _XDisplay;

namespace cantiflora
{
/** Keeps an X error on JUCE's own display connection from ending the host.

    Xlib reports a failed request to one error handler for the whole process, and one of Xlib's
    own ends the process when the host has set none. JUCE's windows make such requests in the
    normal run of things: a host that destroys its window while the editor is still open leaves
    JUCE's events and calls naming windows that are gone. This handler ignores the errors of JUCE's
    connection and hands every other to the handler it replaced, so that the host's own
    connections fare as before.

    A handler that the host sets later may go on handing errors to this one. So when this one is
    no longer the current handler at its removal, the library stays loaded for the rest of the
    process instead of leaving a handler that calls into unloaded code. */
class DisplayErrorHandler
{
public:
    /** Becomes the process's X error handler for the errors of display (JUCE's connection).
        Once at a time. */
    static void install (_XDisplay* display);

    /** Puts back the handler it replaced; when another has replaced it meanwhile, leaves that
        one and keeps this library loaded. Nothing when not installed. */
    static void remove();
};
} // namespace cantiflora
