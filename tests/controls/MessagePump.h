#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own step of its Linux message loop (the plug-in clients call it the same way).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace controlstest
{
/** Runs the message loop until done() holds or a generous number of idle rounds has passed;
    returns done(). Message thread. */
inline bool pumpUntil (const std::function<bool()>& done)
{
    constexpr int maxIdleRounds = 4000; // about 20 s of 5 ms naps: never reached by a passing test
    for (int round = 0; round < maxIdleRounds && ! done(); ++round)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
    return done();
}

/** Delivers every message already waiting. Message thread. */
inline void pumpPending()
{
    for (int round = 0; round < 1000; ++round)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            return;
}
} // namespace controlstest
