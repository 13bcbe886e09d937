#include "PluginNotifications.h"

namespace torvel
{
PluginNotifications::PluginNotifications (const juce::String& requestText)
    : juce::Thread ("QuillmoorePN")
    , request (requestText)
    , productInfo ("Cantiflora", "Quillmoore")
{
}

PluginNotifications::~PluginNotifications()
{
    stopThread (-1);
}

juce::String PluginNotifications::serverAddress() const
{
    return {};
}

void PluginNotifications::start()
{
    if (isThreadRunning())
        return;

    {
        const juce::ScopedLock scope (entriesLock);
        entries.clear();
    }

    if (serverAddress().isNotEmpty())
        startThread();
}

void PluginNotifications::run()
{
}
} // namespace torvel
