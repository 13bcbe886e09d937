#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// Defined by juce_events on Linux: runs the callbacks of every ready file descriptor once.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Dispatching the test thread's messages, for tests whose thread is the message thread. */
namespace messagepump
{
/** Dispatches messages until done() holds; gives up (returning false) after giveUpMs, by default a
    generous bound, so a broken hand-over fails the test instead of hanging it. */
inline bool until (const std::function<bool()>& done, juce::uint32 giveUpMs = 120000)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() - start > giveUpMs)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

/** Dispatches every message that is waiting, and those they post, up to a bound. */
inline void drain()
{
    constexpr int maxMessages = 1000;
    for (int i = 0; i < maxMessages; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            return;
}
} // namespace messagepump
