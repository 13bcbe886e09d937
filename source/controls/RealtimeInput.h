#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The controls' one way to ask for the live state of the mouse buttons, the modifier keys and
    the computer keys, rather than what an event carried: the desktop's state by default
    (juce::ModifierKeys::getCurrentModifiersRealtime, juce::KeyPress::isKeyCurrentlyDown). Tests
    put a source of their own in force to play a right click, Ctrl or a held key without a
    display. Message thread. */
class RealtimeInput
{
public:
    /** Where the live state comes from. */
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual juce::ModifierKeys modifiers() = 0;
        virtual bool isKeyCodeDown (int keyCode) = 0;
    };

    RealtimeInput() = delete;

    /** The mouse buttons and modifier keys held now. */
    static juce::ModifierKeys currentModifiers();

    /** True while key's key code is held with exactly key's modifier keys (mouse buttons aside). */
    static bool isKeyDown (const juce::KeyPress& key);

    /** modifiers with the mouse buttons swapped for a left-handed user: a right button becomes the
        left one; otherwise the left one becomes the right one. */
    static juce::ModifierKeys swappedForLeftHand (juce::ModifierKeys modifiers);

    /** Puts source in force for the object's life; restores the previous one after. */
    class ScopedSource
    {
    public:
        explicit ScopedSource (Source& source);
        ~ScopedSource();

    private:
        Source* previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedSource)
    };
};
} // namespace torvel
