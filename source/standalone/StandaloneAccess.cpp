/*
 * Detects a standalone run by JUCE's application factory being set, and opens the settings through
 * the holder of a standalone window on the desktop.
 */
#include "StandaloneAccess.h"

#include "TorvelStandaloneFilterWindow.h"

#include <juce_events/juce_events.h>

namespace torvel
{
bool isStandaloneApplication()
{
    return juce::JUCEApplicationBase::createInstance != nullptr;
}

bool showStandaloneAudioSettings()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        if (auto* window = dynamic_cast<TorvelStandaloneFilterWindow*> (desktop.getComponent (i)))
        {
            // The first standalone window decides; without a holder the search ends.
            if (auto* holder = window->getPluginHolder())
            {
                holder->showAudioSettings();
                return true;
            }
            return false;
        }
    }
    return false;
}
} // namespace torvel
