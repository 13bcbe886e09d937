#pragma once

#include <juce_events/juce_events.h>

// JUCE's Linux run loop: its registered descriptors and their callbacks.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <functional>

namespace juce
{
// Defined by juce_events on Linux: runs the callbacks of every ready file descriptor once.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Dispatching the test thread's messages, for tests whose thread is the message thread. */
namespace messagepump
{
/** Runs the callback of each descriptor JUCE watches, ready or not. JUCE reads its X connection
    only when the socket turns readable, but its own round trips to the server (a repaint waiting
    for the server to finish, a window move) read the events that came before the reply into Xlib's
    queue and leave the socket empty: a press, release or pointer move from the display would wait
    there until the next event arrived. Each callback returns at once when it has nothing. */
inline void runWatchedDescriptors()
{
    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

/** Dispatches messages until done() holds; gives up (returning false) after giveUpMs, by default a
    generous bound, so a broken hand-over fails the test instead of hanging it. The watched
    descriptors run on every turn, not only when no message waits: on a busy machine the timers
    keep the message queue from ever running dry, and an event left in Xlib's queue would wait for
    good. */
inline bool until (const std::function<bool()>& done, juce::uint32 giveUpMs = 120000)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() - start > giveUpMs)
            return false;
        const bool dispatched = juce::dispatchNextMessageOnSystemQueue (true);
        runWatchedDescriptors();
        if (! dispatched)
            juce::Thread::sleep (1);
    }
    return true;
}

/** Dispatches every message that is waiting, and those they post, up to a bound. */
inline void drain()
{
    constexpr int maxMessages = 1000;
    for (int i = 0; i < maxMessages; ++i)
    {
        const bool dispatched = juce::dispatchNextMessageOnSystemQueue (true);
        runWatchedDescriptors();
        if (! dispatched)
            return;
    }
}
} // namespace messagepump
