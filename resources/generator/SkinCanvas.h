#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/** Painting helpers shared by the skin renderers of the asset generator: images, PNG encoding, the
    embedded typefaces, deterministic noise and the case and panel materials.

    Everything here is a pure function of its arguments (fixed seeds, no clock), so the generator
    produces byte-identical files on every run. */
namespace skin
{
/** A transparent ARGB image of the given size in pixels. */
juce::Image newImage (int width, int height);

/** The image as PNG file bytes (JUCE's encoder writes no time stamp). */
juce::MemoryBlock encodePng (const juce::Image& image);

/** Open Sans at the given height in pixels, from the font files the generator was pointed at. */
juce::Font openSans (bool isBold, float heightPixels);

/** Loads the two Open Sans typefaces; returns false when either file is missing or unreadable. */
bool loadTypefaces (const juce::File& regularFile, const juce::File& boldFile);

/** Lets go of the typefaces, before JUCE shuts down. */
void releaseTypefaces();

/** Value noise in 0..1 on the integer lattice, smoothly interpolated; seed selects the field. */
float valueNoise (float x, float y, std::uint32_t seed) noexcept;

/** Four octaves of value noise, 0..1. */
float fractalNoise (float x, float y, std::uint32_t seed) noexcept;

/** Uniform hash of a lattice point into 0..1. */
float hashToUnit (int x, int y, std::uint32_t seed) noexcept;

/** Oiled walnut over the area (image pixels); the grain runs horizontally or vertically. */
void paintWood (juce::Image& image, juce::Rectangle<int> area, bool isGrainHorizontal, std::uint32_t seed);

/** Satin-finished lacquer with a faint horizontal brushing over the area. */
void paintBrushedPlate (juce::Image& image, juce::Rectangle<int> area, juce::Colour base, float streakDepth, std::uint32_t seed);

/** Fine fibre texture, as of felt or powder coating, over the area. */
void paintGrain (juce::Image& image, juce::Rectangle<int> area, juce::Colour base, float depth, std::uint32_t seed);

/** A soft shadow of the path: the path is filled in black at the given opacity and blurred. */
void paintSoftShadow (juce::Graphics& g, const juce::Path& path, float radius, juce::Point<float> offset, float opacity);

/** A recessed rounded slot: dark floor with an inner shadow along its top and a light lip below. */
void paintRecess (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour floor);

/** A cross-head screw of the given diameter, its slots turned by angleRadians. */
void paintScrew (juce::Graphics& g, juce::Point<float> centre, float diameter, float angleRadians);

/** The outline of a line of text placed in the area. Glyph outlines come from FreeType, which is
    not thread-safe, so every text shape of the generator is built here under one lock. */
juce::Path textPath (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, juce::Justification justification);

/** Width in pixels of the text in the font (under the same lock). */
float textWidth (const juce::Font& font, const juce::String& text);

/** Text with a one-pixel light emboss below it, as if printed on a satin plate. */
void paintPrintedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font, juce::Colour colour, juce::Justification justification);

/** Light direction used by every renderer: from the upper left. */
inline constexpr float lightAngleRadians = -2.356194490f;
} // namespace skin
