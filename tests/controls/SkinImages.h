#pragma once

#include "core/EmbeddedResources.h"

#include <juce_graphics/juce_graphics.h>

#include <cstring>

/** The skin images straight from the embedded data, and byte comparison, for the cache's tests. */
namespace skinimages
{
inline juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}

inline juce::Image switchOn()
{
    return decode (EmbeddedResources::switch_on_png, EmbeddedResources::switch_on_pngSize);
}
inline juce::Image buttonOff()
{
    return decode (EmbeddedResources::button_off_png, EmbeddedResources::button_off_pngSize);
}
inline juce::Image screw1()
{
    return decode (EmbeddedResources::screw1_png, EmbeddedResources::screw1_pngSize);
}

inline bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), static_cast<size_t> (da.width * da.pixelStride)) != 0)
            return false;
    return true;
}
} // namespace skinimages
