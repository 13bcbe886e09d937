#pragma once

#include <juce_graphics/juce_graphics.h>

/** The top bar's button images at twice their shown size: a grey glyph when off, a lit one when on. */
namespace skin
{
enum class TopBarGlyph
{
    previous,
    next,
    save,
    remove,
    randomise,
    bell,
    more,
    bypass
};

/** Pixel size of a glyph's image: 42 x 24, 62 x 50 or 40 x 40. */
juce::Point<int> topBarImageSize (TopBarGlyph glyph);

juce::Image renderTopBarImage (TopBarGlyph glyph, bool isOn);
} // namespace skin
