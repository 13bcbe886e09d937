#pragma once

#include <juce_graphics/juce_graphics.h>

/** The product's vector icons as SVG text: one black path each (no fill attribute, so the code can
    recolour pure black), generic glyphs of our own drawing. */
namespace skin
{
/** SVG text of the icon with this file name ("lock-solid.svg" ...), or an empty string. */
juce::String svgIcon (const juce::String& fileName);

/** File names of all icons, in table order. */
juce::StringArray svgIconFileNames();

/** Path data ("M .. L .. C .. Z") of a path, numbers to one decimal. */
juce::String toSvgPathData (const juce::Path& path);
} // namespace skin
