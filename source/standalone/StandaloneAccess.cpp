#include "StandaloneAccess.h"

#include <juce_events/juce_events.h>

namespace torvel
{
bool isStandaloneApplication()
{
    return juce::JUCEApplicationBase::createInstance != nullptr;
}

bool showStandaloneAudioSettings()
{
    return false;
}
} // namespace torvel
