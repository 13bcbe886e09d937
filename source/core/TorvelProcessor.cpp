#include "TorvelProcessor.h"

TorvelProcessor::TorvelProcessor (const juce::String& productName, const juce::String& companyName)
    : productInfo (productName, companyName)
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

void TorvelProcessor::savedStateChanged()
{
    // JUCE's VST2 client sends its host a display update only for a changed program or parameter
    // list, so the change goes out as a changed program as well.
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true).withProgramChanged (true));
}
