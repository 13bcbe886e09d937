#include "ConvolverBackgroundThread.h"

#include "Convolver.h"

#include <pthread.h>
#include <sched.h>

namespace torvel
{
namespace
{
constexpr int stopTimeoutMs = 1000;
}

ConvolverBackgroundThread::ConvolverBackgroundThread (Convolver& ownerToServe)
    : juce::Thread ("ConvolutionBackground")
    , owner (ownerToServe)
{
}

ConvolverBackgroundThread::~ConvolverBackgroundThread()
{
    signalThreadShouldExit();
    wakeUp();
    stopThread (stopTimeoutMs);
}

void ConvolverBackgroundThread::run()
{
    // Linux keeps at most 15 characters of a thread name and refuses longer ones outright, so
    // the full name never reaches debuggers or top; give it the part that fits.
    setCurrentThreadName (getThreadName().substring (0, 15));

    // The step has a whole tail block (170 ms at 48 kHz) to finish, the audio thread only its own
    // block: as a batch thread, this one never preempts the audio thread when it is woken on the
    // same core (where the audio thread is not real-time itself), it runs when that thread sleeps
    // or at the next tick, with its full fair share of the processor. Left as it is if refused.
    const sched_param batch {};
    pthread_setschedparam (pthread_self(), SCHED_BATCH, &batch);

    while (! threadShouldExit())
    {
        wake.waitFor (-1);

        if (threadShouldExit())
            break;

        owner.runPendingStep();
    }
}
} // namespace torvel
