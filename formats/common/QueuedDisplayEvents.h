#pragma once

namespace cantiflora
{
/** Handles the display events that Xlib already holds in its own queue.

    JUCE reads its X connection only when the socket turns readable. Its own round trips to the
    server (a repaint that waits for the server to finish, a window move, a size query) read the
    events that came before the reply into Xlib's queue and leave the socket empty, so a press, a
    release or a pointer move would wait there until some later event arrived. Whatever runs JUCE's
    message loop calls this after each round. Cheap when nothing waits: it asks Xlib without a
    system call. JUCE's message thread only; true when it handled anything. */
bool handleQueuedDisplayEvents();
} // namespace cantiflora
