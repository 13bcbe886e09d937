#include "SavedStateWatch.h"

#include "../core/CantifloraProcessor.h"

SavedStateWatch::SavedStateWatch (CantifloraProcessor& processorToWatch)
    : processor (processorToWatch)
    , before (watchedState())
{
}

SavedStateWatch::~SavedStateWatch()
{
    if (watchedState() != before)
        processor.savedStateChanged();
}

juce::String SavedStateWatch::watchedState() const
{
    const auto order = processor.effectOrder.load();
    // A line feed never appears in a path the window sets nor in a parameter's name.
    return processor.currentPreset + "\n" + processor.lockedParametersText + "\n" + juce::String (order[0]) + " " + juce::String (order[1]) + " " + juce::String (order[2]);
}
