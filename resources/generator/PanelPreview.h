#pragma once

#include <juce_graphics/juce_graphics.h>

/** A picture of the whole window at 2x for looking at the skin: the generated images decoded from
    a folder and composited at the positions the plug-in window gives its controls, with the labels
    it draws. Page 0 shows the keyboard page, page 1 the tuning page, page 2 the pedal page. */
namespace skin
{
juce::Image renderPanelPreview (const juce::File& assetFolder, int page);

/** Every icon and small image of the folder side by side, icons recoloured as the code does, on
    a light and on a dark ground. */
juce::Image renderContactSheet (const juce::File& assetFolder);
} // namespace skin
