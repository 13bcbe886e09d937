#include "CantifloraProcessor.h"

/** The factory both format adapters call, once per plug-in instance; the caller owns the result. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CantifloraProcessor();
}
