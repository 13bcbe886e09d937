#pragma once

#include <juce_graphics/juce_graphics.h>

/** The instrument behind every control: walnut case, satin panel with recessed switch banks and
    section titles, the dark envelope plate with its screws, the front rail and the keyboard well.
    1800 x 1252 pixels, twice the window's design size. */
namespace skin
{
juce::Image renderPanelBackground();
} // namespace skin
