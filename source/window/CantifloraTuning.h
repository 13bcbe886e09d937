#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CantifloraProcessor;

/** The per-note tuning page of the plug-in window; shown while the TUNE page is selected.
    Message thread. */
class CantifloraTuning final : public juce::Component
{
public:
    explicit CantifloraTuning (CantifloraProcessor& owner)
        : processor (owner)
    {
    }

    CantifloraProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CantifloraTuning)
};
