#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torvel
{
/** The product's message and confirmation boxes. Both put the box up through the desktop services
    and return at once, before the user answers; the callback runs later on the message thread, and
    only while the component that asked for the box still exists. The callback (and whatever it
    captured) is released as soon as the box is gone, whether it ran or not. A callback must check
    the rest of the world (a file still there) itself before it acts. Message thread. */
class Dialogs
{
public:
    Dialogs() = delete;

    /** A box with the warning icon and the one button "OK"; callback (may be empty) runs however
        the box is closed. */
    static void message (juce::Component& parent,
                         const juce::String& title,
                         const juce::String& text,
                         std::function<void()> callback);

    /** A box with the question icon and the buttons "OK" and "Cancel"; callback (may be empty)
        runs only for "OK". */
    static void confirm (juce::Component& parent,
                         const juce::String& title,
                         const juce::String& text,
                         std::function<void()> callback);
};
} // namespace torvel
