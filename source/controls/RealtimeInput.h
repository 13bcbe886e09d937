#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The controls' one way to ask which computer keys are held now, for the one thing no event
    says: a key's release reaches a component only as "a key went up" (keyStateChanged), without
    the key. Everything else a control decides from the event it handles (ClickModifiers, the key
    press). The desktop's key state by default (juce::KeyPress::isKeyCurrentlyDown); tests put a
    source of their own in force to hold and release keys without a display. Message thread. */
class RealtimeInput
{
public:
    /** Where the key state comes from. */
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual bool isKeyCodeDown (int keyCode) = 0;
    };

    RealtimeInput() = delete;

    /** True while the key of keyCode (a juce::KeyPress key code) is held, whatever modifier keys
        are held with it. */
    static bool isKeyCodeDown (int keyCode);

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
