#include "ConvolverBackgroundThread.h"

#include "Convolver.h"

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

    while (! threadShouldExit())
    {
        wake.waitFor (-1);

        if (threadShouldExit())
            break;

        owner.runPendingStep();
    }
}
} // namespace torvel
