#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** Every file the asset generator makes, by its file name in the resource table, with the
    function that renders its bytes. The fonts are not made here: they come from the system. */
namespace assets
{
struct Recipe
{
    const char* fileName;
    std::function<juce::MemoryBlock()> render;
};

/** The 78 generated files: 53 PNG, 17 SVG, 2 WAV and 6 Ogg Vorbis. */
const std::vector<Recipe>& recipes();

/** The bytes of one generated file, or an empty block for a name that is not generated. The
    typefaces must have been loaded (skin::loadTypefaces) for the images with text. */
juce::MemoryBlock renderAsset (const juce::String& fileName);
} // namespace assets
