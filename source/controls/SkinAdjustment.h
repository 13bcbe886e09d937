#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** The skin's brightness and contrast transform of one re-render pass. Each colour channel v
    (0 .. 255, not premultiplied) becomes ((v - 128) x F + 128) + B, clipped to 0 .. 255 and
    truncated, with B = brightness x 128 and, for C = contrast x 100, F = ((C + 255) x 259) /
    ((259 - C) x 255), all in 32-bit floats; alpha never changes. A setting that is not a number
    counts as 0; settings are limited to -1 .. 1, which keeps F finite (the options give -0.5 ..
    0.5). Any thread. */
class SkinAdjustment
{
public:
    SkinAdjustment (float brightness, float contrast) noexcept;

    /** True when the transform changes nothing (brightness and contrast both 0). */
    bool isIdentity() const noexcept { return identity; }

    /** The new value of one 8-bit colour channel. */
    juce::uint8 operator() (juce::uint8 value) const noexcept { return table[value]; }

    /** Transforms every pixel of image in place, row by row on its bitmap data; the result equals
        reading each pixel's colour, transforming its channels and writing the colour back.
        Single-channel images have no colour and stay as they are. */
    void apply (juce::Image& image) const;

private:
    static float limitSetting (float value) noexcept;

    /** The transform of each channel value. */
    std::array<juce::uint8, 256> table {};
    /** The transform of each premultiplied channel value under each alpha, at alpha x 256 + value:
        unpremultiplied, transformed and premultiplied again as juce::PixelARGB does it. */
    std::vector<juce::uint8> premultipliedTable;
    bool identity = true;
};
