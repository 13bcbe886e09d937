#pragma once

#include "PresetBrowserHoverButton.h"

namespace torvel
{
/** The close control of the preset browser and the save panel: a cross drawn in the icon colour
    (the pressed icon colour while held down) over a rounded hover fill shown while the pointer is
    over it or it is held down. The owner sets the colours and wires the click. Message thread. */
class PresetBrowserCloseButton final : public PresetBrowserHoverButton
{
public:
    explicit PresetBrowserCloseButton (const juce::String& buttonName);

private:
    void paintIcon (juce::Graphics& g, juce::Rectangle<float> area) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserCloseButton)
};
} // namespace torvel
