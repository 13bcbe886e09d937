#pragma once

#include <juce_core/juce_core.h>

class CantifloraProcessor;

/** Watches, for as long as it lives, what the host's saved state holds beyond the parameters and
    a user can change from the window: the current preset, the locked parameters and the pedal
    order. When it goes and any of them changed, the processor tells the host (savedStateChanged),
    so that the host knows its project changed. The page shown is not watched: it is where the user
    looked, not what the project holds, and a host would ask to save after a mere look.
    Made on the stack around a user's action, never around a state the host restores itself.
    Message thread. */
class SavedStateWatch
{
public:
    explicit SavedStateWatch (CantifloraProcessor& processorToWatch);
    ~SavedStateWatch();

    SavedStateWatch (const SavedStateWatch&) = delete;
    SavedStateWatch& operator= (const SavedStateWatch&) = delete;

private:
    /** The watched part of the state, as one text. */
    juce::String watchedState() const;

    CantifloraProcessor& processor;
    const juce::String before;
};
