#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace controlstest
{
/** Writes component as a PNG named fileName into the folder that CANTIFLORA_SNAPSHOT_DIR names,
    for a person to look at, at scale (2 for a doubled display); does nothing when the variable is
    not set. */
inline void saveSnapshot (juce::Component& component, const juce::String& fileName, float scale = 1.0f)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("CANTIFLORA_SNAPSHOT_DIR", {});
    if (folder.isEmpty())
        return;

    juce::FileOutputStream stream (juce::File (folder).getChildFile (fileName));
    stream.setPosition (0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream (component.createComponentSnapshot (component.getLocalBounds(), true, scale), stream);
}
} // namespace controlstest
