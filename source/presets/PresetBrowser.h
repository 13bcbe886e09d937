#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The preset library browser over the whole plug-in window; hidden until shown. Message thread. */
class PresetBrowser final : public juce::Component
{
public:
    PresetBrowser() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace torvel
