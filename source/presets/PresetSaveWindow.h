#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The panel that saves the current state as a preset; hidden until shown. Message thread. */
class PresetSaveWindow final : public juce::Component
{
public:
    PresetSaveWindow() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSaveWindow)
};
} // namespace torvel
