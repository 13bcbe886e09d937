#pragma once

#include <chrono>
#include <thread>

/** A sound card's pace for a test's render loop: a block starts no sooner than the block before it
    has lasted its duration at the sample rate, as a host's audio thread is called. A convolver's
    background step then has the real time of a tail block to come back in, as it has in a host,
    instead of the few milliseconds a render at full speed would leave it, and a test on a busy
    machine does not find it late where a host would not. A block that starts late is not made up
    for by hurrying the next one. */
class SoundCardPace
{
public:
    explicit SoundCardPace (double sampleRate)
        : rate (sampleRate)
    {
    }

    /** Waits until the block before has lasted its duration, then starts one of numSamples. */
    void startBlock (int numSamples)
    {
        std::this_thread::sleep_until (nextStart);
        nextStart = Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (numSamples / rate));
    }

private:
    using Clock = std::chrono::steady_clock;

    double rate;
    Clock::time_point nextStart = Clock::now();
};
