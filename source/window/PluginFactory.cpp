#include "../core/CantifloraProcessor.h"
#include "CantifloraWindowHalf.h"

/** The factory both format adapters call, once per plug-in instance; the caller owns the result.
    It joins the two halves: the processor, then the window half plugged into it. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto processor = std::make_unique<CantifloraProcessor>();
    processor->windowHalf = std::make_unique<CantifloraWindowHalf> (*processor);
    return processor.release();
}
