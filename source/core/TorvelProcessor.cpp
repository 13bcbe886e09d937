#include "TorvelProcessor.h"

TorvelProcessor::TorvelProcessor (const juce::String& productName, const juce::String& companyName)
    : hostType (juce::PluginHostType().type)
    , productInfo (productName, companyName)
    , productDisplayName (productName)
{
}

bool TorvelProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;

    const auto inputs = layout.getMainInputChannels();
    const auto outputs = layout.getMainOutputChannels();
    return (inputs == 1 && (outputs == 1 || outputs == 2)) || (inputs == 2 && outputs == 2);
}

const juce::String TorvelProcessor::getName() const
{
    return productDisplayName;
}
