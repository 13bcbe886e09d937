// The X11 declarations of JUCE's window system: its display and Xlib's queue.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "QueuedDisplayEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's Linux run loop: the callbacks of the descriptors it watches.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace cantiflora
{
bool handleQueuedDisplayEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr)
        return false;

    auto* display = windowSystem->getDisplay();
    if (display == nullptr)
        return false;

    auto& x11 = *juce::X11Symbols::getInstance();
    int queued = 0;
    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        queued = x11.xEventsQueued (display, QueuedAlready);
        connection = x11.xConnectionNumber (display);
    }

    if (queued <= 0)
        return false;

    // JUCE's callback for its connection reads and dispatches until Xlib holds nothing more.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
}
} // namespace cantiflora
