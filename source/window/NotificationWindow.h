#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The list of the maker's notifications over the plug-in window; hidden until shown.
    Message thread. */
class NotificationWindow final : public juce::Component
{
public:
    /** listWidth: width of the notification list in pixels. */
    explicit NotificationWindow (int listWidth)
        : width (listWidth)
    {
    }

    const int width;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
};
} // namespace torvel
